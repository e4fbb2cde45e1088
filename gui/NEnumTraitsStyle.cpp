#include "gui/NEnumTraitsStyle.h"

namespace {

const char* const ControlTypeNames[] = {
    "empty",       "nobackground", "window",      "panel",  "control",    "static",     "button", "captionbutton",
    "checkbox",    "tracker",      "rotator",     "knob",   "hscrollbar", "vscrollbar", "edit",   "switcher",
    "progressbar", "listbox",      "treecontrol", "tabset", "menu",       "menubar"};
const char* const CaptionTypeNames[] = {"none", "small", "normal", "large"};
const char* const StdColorNames[] = {"text", "shape", "highlight", "light", "dark", "red", "green", "blue"};
const char* const StdFontNames[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
const char* const StdFontDisplayNames[] = {"Normal",  "Bold",    "Italic",  "Small",
                                           "Large 1", "Large 2", "Large 3", "Large 4"};
const char* const StdCursorNames[] = {"arrow",  "wait",      "cross", "ibeam", "link",    "no",      "pen",
                                      "eraser", "selection", "move",  "size",  "arrowud", "arrowlr", "hollow"};
const char* const StdBitmapNames[] = {"yes", "no", "notice", "question", "exclamation"};
const char* const StdIconNames[] = {
    "left",          "right",          "up",          "down",        "add",     "delete",
    "moveup",        "movedown",       "duplicate",   "report",      "list",    "eye",
    "plus",          "minus",          "mul",         "div",         "close",   "maximize",
    "unmaximize",    "minimize",       "help",        "collapse",    "load",    "save",
    "saveas",        "deletefile",     "directory",   "directoryup", "cancel",  "ok",
    "default",       "enable",         "pencil",      "selector",    "eraser",  "arrow",
    "clipboardcopy", "clipboardpaste", "process",     "play",        "pause",   "zoomin",
    "zoomout",       "zoomdefault",    "bullet1",     "bullet2",     "bullet3", "checkboxoff",
    "checkboxon",    "checkboxgrayed", "www",         "mail",        "phone",   "control",
    "text",          "shape",          "highlight",   "light",       "dark",    "red",
    "green",         "blue",           "controlitem", "info",        "shortcut"};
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
constexpr int32_t CountOf(const char* const (&)[N]) {
    return int32_t(N);
}

static_assert(CountOf(ControlTypeNames) == NEnumTraits<NControlType>::Count);
static_assert(CountOf(CaptionTypeNames) == NEnumTraits<NCaptionType>::Count);
static_assert(CountOf(StdColorNames) == NEnumTraits<NStdColor>::Count);
static_assert(CountOf(StdFontNames) == NEnumTraits<NStdFont>::Count);
static_assert(CountOf(StdFontDisplayNames) == NEnumTraits<NStdFont>::Count);
static_assert(CountOf(StdCursorNames) == NEnumTraits<NStdCursor>::Count);
static_assert(CountOf(StdBitmapNames) == NEnumTraits<NStdBitmap>::Count);
static_assert(CountOf(StdIconNames) == NEnumTraits<NStdIcon>::Count);
static_assert(CountOf(StyleMetricNames) == NEnumTraits<NStyleMetric>::Count);

const NEnumNameTable ControlTypeTable(ControlTypeNames, CountOf(ControlTypeNames));
const NEnumNameTable CaptionTypeTable(CaptionTypeNames, CountOf(CaptionTypeNames));
const NEnumNameTable StdColorTable(StdColorNames, CountOf(StdColorNames));
const NEnumNameTable StdFontTable(StdFontNames, CountOf(StdFontNames));
const NEnumNameTable StdFontDisplayTable(StdFontDisplayNames, CountOf(StdFontDisplayNames));
const NEnumNameTable StdCursorTable(StdCursorNames, CountOf(StdCursorNames));
const NEnumNameTable StdBitmapTable(StdBitmapNames, CountOf(StdBitmapNames));
const NEnumNameTable StdIconTable(StdIconNames, CountOf(StdIconNames));
const NEnumNameTable StyleMetricTable(StyleMetricNames, CountOf(StyleMetricNames));

}  // namespace

NString NEnumTraits<NControlType>::GetName(int32_t value) { return ControlTypeTable.GetName(value); }
int32_t NEnumTraits<NControlType>::Parse(const NString& text) { return ControlTypeTable.Parse(text); }

NString NEnumTraits<NCaptionType>::GetName(int32_t value) { return CaptionTypeTable.GetName(value); }
int32_t NEnumTraits<NCaptionType>::Parse(const NString& text) { return CaptionTypeTable.Parse(text); }

NString NEnumTraits<NStdColor>::GetName(int32_t value) { return StdColorTable.GetName(value); }
int32_t NEnumTraits<NStdColor>::Parse(const NString& text) { return StdColorTable.Parse(text); }

NString NEnumTraits<NStdFont>::GetName(int32_t value) { return StdFontTable.GetName(value); }
NString NEnumTraits<NStdFont>::GetDisplayName(int32_t value) { return StdFontDisplayTable.GetName(value); }
int32_t NEnumTraits<NStdFont>::Parse(const NString& text) {
    int32_t found = StdFontTable.Find(text);
    return found >= 0 ? found : StdFontDisplayTable.Parse(text);
}

NString NEnumTraits<NStdCursor>::GetName(int32_t value) { return StdCursorTable.GetName(value); }
int32_t NEnumTraits<NStdCursor>::Parse(const NString& text) { return StdCursorTable.Parse(text); }

NString NEnumTraits<NStdBitmap>::GetName(int32_t value) { return StdBitmapTable.GetName(value); }
int32_t NEnumTraits<NStdBitmap>::Parse(const NString& text) { return StdBitmapTable.Parse(text); }

NString NEnumTraits<NStdIcon>::GetName(int32_t value) { return StdIconTable.GetName(value); }
int32_t NEnumTraits<NStdIcon>::Parse(const NString& text) { return StdIconTable.Parse(text); }

NString NEnumTraits<NStyleMetric>::GetName(int32_t value) { return StyleMetricTable.GetName(value); }
int32_t NEnumTraits<NStyleMetric>::Parse(const NString& text) { return StyleMetricTable.Parse(text); }
