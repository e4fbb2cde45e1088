#include "gui/stml/NSTMLValues.h"

#include <algorithm>

#include "gui/style/NEnumTraitsStyle.h"
#include "values/NValueEnum.h"

namespace NSTMLValues {

int64_t ReadDecimal(const NString& value) { return value.ToInteger(10); }

int64_t ReadHex(const NString& value) { return value.ToInteger(16); }

uint32_t ReadColor(const NString& value) {
    const uint32_t v = static_cast<uint32_t>(value.ToInteger(16));
    if (value.Length() == 8) return v >> 8 | v << 24;
    return 0xFF000000u | (v & 0xFFFFFFu);
}

void ReadSize(const NString& value, int32_t& kind, int32_t& number, int32_t& metric) {
    if (value.IsEmpty()) {
        kind = 0;
        number = 0;
        return;
    }
    const char16_t first = value.CharAt(0);
    if (first >= u'0' && first <= u'9') {
        kind = value.FindNoCase(NString("%")) >= 0 ? 1 : 0;
        number = ReadLength(value);
        return;
    }
    kind = 2;
    metric = ReadStyleMetric(value);
}

int64_t ReadSaturated(const NString& value) {
    int32_t used = 0;
    const int64_t v = value.ToInteger(10, &used);
    if (used > 18) return value.CharAt(0) == u'-' ? INT64_MIN : INT64_MAX;
    return v;
}

int16_t ReadSpace(const NString& value) {
    return static_cast<int16_t>(std::clamp<int64_t>(ReadSaturated(value), 0, INT16_MAX));
}

int32_t ReadLength(const NString& value) {
    return static_cast<int32_t>(std::clamp<int64_t>(ReadSaturated(value), 0, INT32_MAX));
}

int32_t ReadHorizontalLayout(const NString& value) { return NHorizontalObjectLayoutNames.Parse(value); }

int32_t ReadVerticalLayout(const NString& value) { return NVerticalObjectLayoutNames.Parse(value); }

// The style enumerations' own tables, so that markup names the icons, colours, bitmaps and metrics as
// style and control definitions do.
int32_t ReadStdColor(const NString& value) { return NStdColorNames.Parse(value); }
int32_t ReadStdIcon(const NString& value) { return NStdIconNames.Parse(value); }
int32_t ReadStdBitmap(const NString& value) { return NStdBitmapNames.Parse(value); }
int32_t ReadStyleMetric(const NString& value) { return NStyleMetricNames.Parse(value); }

}  // namespace NSTMLValues
