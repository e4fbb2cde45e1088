#include "audio/filters/NFIRSpectrum.h"

#include <algorithm>

#include "vector/basic/VecBasic.h"
#include "vector/windows/NSignalWindow.h"

namespace {

constexpr float spectrumFloor = 1e-15f;

// Sets the record's transform up for its size unless it already has it.
template <class Record>
bool PrepareTransform(Record& record) {
    if (record.fftSize == Record::size && record.transform.Size() == Record::size) return true;
    if (!record.transform.Setup(Record::size)) {
        record.fftSize = 0;
        return false;
    }
    record.scale = record.transform.scale;
    record.fftSize = Record::size;
    record.fftOrder = record.transform.Order();
    return true;
}

template <class Record>
void ForwardWithFloor(Record& record, float* data) {
    record.transform.Forward(data);
    VecAssertDone(VecAddConstInPlaceF32(spectrumFloor, data, Record::size));
}

template <class Record>
bool ZeroPaddedSpectrum(Record& record) {
    if (!PrepareTransform(record)) return false;
    std::copy(record.taps.begin(), record.taps.end(), record.spectrum.begin());
    std::fill(record.spectrum.begin() + Record::tapCount, record.spectrum.end(), 0.0f);
    ForwardWithFloor(record, record.spectrum.data());
    return true;
}

}  // namespace

bool ComputeZeroPaddedSpectrum(NFIRSpectrum& record) { return ZeroPaddedSpectrum(record); }

bool ComputeZeroPaddedSpectrum1024(NFIRSpectrum1024& record) { return ZeroPaddedSpectrum(record); }

bool MultiplyByComplementSpectrum(NFIRSpectrum& target, const NFIRSpectrum& source) {
    constexpr int32_t taps = NFIRSpectrum::tapCount;
    constexpr int32_t size = NFIRSpectrum::size;
    const int32_t centre = source.length / 2;
    // A centre outside the taps would put the impulse outside the buffer (a write out of bounds).
    if (source.length < 0 || centre >= taps) return false;
    if (!PrepareTransform(target)) return false;
    std::array<float, size> complement;
    DispatchScaleFloatsCopy(complement.data(), source.taps.data(), taps, -1.0f);
    complement[centre] += 1.0f;
    std::fill(complement.begin() + taps, complement.end(), 0.0f);
    ForwardWithFloor(target, complement.data());
    // The packed format's first two values are the real bins 0 and N/2; complex pairs follow.
    target.spectrum[0] *= complement[0];
    target.spectrum[1] *= complement[1];
    VecAssertDone(
        VecMulComplexCF32(target.spectrum.data() + 2, complement.data() + 2, target.spectrum.data() + 2, size / 2 - 1));
    return true;
}
