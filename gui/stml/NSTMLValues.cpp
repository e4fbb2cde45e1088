#include "gui/stml/NSTMLValues.h"

#include <algorithm>

#include "values/NValueEnum.h"

namespace NSTMLValues {

namespace {
const char* const HorizontalNames[] = {"Left", "Center", "Right"};
const char* const VerticalNames[] = {"Top", "Center", "Bottom"};
const NEnumNameTable HorizontalTable(HorizontalNames, 3);
const NEnumNameTable VerticalTable(VerticalNames, 3);

const char* const StdColorNames[] = {"text", "shape", "highlight", "light", "dark", "red", "green", "blue"};
const char* const StdIconNames[] = {
    "left",          "right",          "up",        "down",        "add",     "delete",
    "moveup",        "movedown",       "duplicate", "report",      "list",    "eye",
    "plus",          "minus",          "mul",       "div",         "close",   "maximize",
    "unmaximize",    "minimize",       "help",      "collapse",    "load",    "save",
    "saveas",        "deletefile",     "directory", "directoryup", "cancel",  "ok",
    "default",       "enable",         "pencil",    "selector",    "eraser",  "arrow",
    "clipboardcopy", "clipboardpaste", "process",   "play",        "pause",   "zoomin",
    "zoomout",       "zoomdefault",    "bullet1",   "bullet2",     "bullet3", "checkboxoff",
    "checkboxon",    "checkboxgrayed", "www",       "mail",        "phone"};
const char* const StdBitmapNames[] = {"yes", "no", "notice", "question", "exclamation"};
const char* const StyleMetricNames[] = {"deflayoutspace",
                                        "scrollerlayoutspace",
                                        "xspaceinncontent",
                                        "yspaceinncontent",
                                        "xborderinncontent",
                                        "yborderinncontent",
                                        "defaultlistboxitemheight",
                                        "listboxitemcheckboxsize",
                                        "defaulttreeitemheight",
                                        "treeitemcheckboxsize",
                                        "alphaenabled",
                                        "alphadisabled",
                                        "tabsetleftsize",
                                        "tabsetrightsize",
                                        "tabsetoverlapsize",
                                        "menubarleftsize",
                                        "menubarrightsize",
                                        "menubaroverlapsize",
                                        "checkboxiconsize",
                                        "maxstdiconsizex",
                                        "maxstdiconsizey",
                                        "maxstdbitmapsizex",
                                        "maxstdbitmapsizey",
                                        "hsplittersize",
                                        "vsplittersize",
                                        "windowbordersizex",
                                        "windowbordersizey"};
template <size_t N>
constexpr int32_t CountOf(const char* const (&)[N]) noexcept {
    return static_cast<int32_t>(N);
}
const NEnumNameTable StdColorTable(StdColorNames, CountOf(StdColorNames));
const NEnumNameTable StdIconTable(StdIconNames, CountOf(StdIconNames));
const NEnumNameTable StdBitmapTable(StdBitmapNames, CountOf(StdBitmapNames));
const NEnumNameTable StyleMetricTable(StyleMetricNames, CountOf(StyleMetricNames));
static_assert(CountOf(StdIconNames) == 53 && CountOf(StyleMetricNames) == 27);
}  // namespace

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

namespace {
// The decimal value, saturated instead of wrapped when it has more digits
// than a 64-bit number holds.
int64_t ReadSaturated(const NString& value) {
    int32_t used = 0;
    const int64_t v = value.ToInteger(10, &used);
    if (used > 18) return value.CharAt(0) == u'-' ? INT64_MIN : INT64_MAX;
    return v;
}
}  // namespace

int16_t ReadSpace(const NString& value) {
    return static_cast<int16_t>(std::clamp<int64_t>(ReadSaturated(value), 0, INT16_MAX));
}

int32_t ReadLength(const NString& value) {
    return static_cast<int32_t>(std::clamp<int64_t>(ReadSaturated(value), 0, INT32_MAX));
}

int32_t ReadHorizontalLayout(const NString& value) { return HorizontalTable.Parse(value); }

int32_t ReadVerticalLayout(const NString& value) { return VerticalTable.Parse(value); }

int32_t ReadStdColor(const NString& value) { return StdColorTable.Parse(value); }
int32_t ReadStdIcon(const NString& value) { return StdIconTable.Parse(value); }
int32_t ReadStdBitmap(const NString& value) { return StdBitmapTable.Parse(value); }
int32_t ReadStyleMetric(const NString& value) { return StyleMetricTable.Parse(value); }

}  // namespace NSTMLValues
