#include "setup/app/NSetupLibraryServices.h"

#include "vector/basic/VecBasic.h"
#include "vector/sse/VecSseRoutines.h"
#include "vector/windows/NSignalWindow.h"

void DetectProcessorFeatures() { SetCpuFeatureFlags(GetCpuidLeaf1Ecx(), GetCpuidLeaf1Edx()); }

void DispatchScaleFloatsInPlace(float* data, int32_t count, float factor) {
    if (count <= 0) return;
    if (CpuHasSse) {
        SseMulConstInPlaceF32(data, count, factor);
        return;
    }
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        data[i] *= factor;
        data[i + 1] *= factor;
        data[i + 2] *= factor;
        data[i + 3] *= factor;
    }
    for (; i < count; ++i) data[i] *= factor;
}

// The signal windows' scaled copy is the same routine.
void DispatchScaleFloats(float* destination, const float* source, int32_t count, float factor) {
    if (count <= 0) return;
    DispatchScaleFloatsCopy(destination, source, count, factor);
}

void DispatchAddScaledFloats(float* destination, const float* source, int32_t count, float factor) {
    if (count <= 0) return;
    if (CpuHasSse) {
        SseAddScaledF32(destination, source, count, factor);
        return;
    }
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        destination[i] += source[i] * factor;
        destination[i + 1] += source[i + 1] * factor;
        destination[i + 2] += source[i + 2] * factor;
        destination[i + 3] += source[i + 3] * factor;
    }
    for (; i < count; ++i) destination[i] += source[i] * factor;
}

void CopyFloats(float* destination, const float* source, int32_t count) {
    if (count <= 0) return;
    VecAssertDone(VecCopyF32(source, destination, count));
}

void ConvertS16ToFloatsScaled(const int16_t* source, float* destination, int32_t count, float factor) {
    if (count <= 0) return;
    VecAssertDone(VecConvertS16ToF32(source, destination, count));
    VecAssertDone(VecMulConstInPlaceF32(factor, destination, count));
}

void ConvertS32ToFloatsScaled(const int32_t* source, float* destination, int32_t count, float factor) {
    ScaleIntegersToFloats(source, destination, count, factor);
}

NString FormatDate(const NDate& date) {
    NString text = NString::FormatInteger(date.day, 10);
    text.Append(u'.');
    text.Append(NString::FormatInteger(date.month, 10));
    text.Append(u'.');
    text.Append(NString::FormatInteger(date.year, 10));
    return text;
}

NString FormatTime(int32_t hour, int32_t minute, int32_t second) {
    NString text = NString::FormatInteger(hour, 10);
    text.Append(u':');
    text.Append(NString::FormatInteger(minute, 10, 2, u'0'));
    text.Append(u':');
    text.Append(NString::FormatInteger(second, 10, 2, u'0'));
    return text;
}

NString FormatDateTimeText(const NDateTime& value) {
    NString text = FormatDate(value.date);
    text.Append(u' ');
    text.Append(FormatTime(value.time.hour, value.time.minute, value.time.second));
    return text;
}
