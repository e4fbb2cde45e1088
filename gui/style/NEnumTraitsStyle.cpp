#include "gui/style/NEnumTraitsStyle.h"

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

const char* const CheckBoxStateNames[] = {"off", "on", "grayed"};
const char* const ModalValueNames[] = {"none", "ok", "cancel", "yes", "no"};
const char* const HorizontalObjectLayoutNames[] = {"Left", "Center", "Right"};
const char* const VerticalObjectLayoutNames[] = {"Top", "Center", "Bottom", "Stretch"};

template <size_t N>
constexpr int32_t CountOf(const char* const (&)[N]) {
    return int32_t(N);
}

static_assert(CountOf(ControlTypeNames) == NControlTypeCount);
static_assert(CountOf(CaptionTypeNames) == NCaptionTypeCount);
static_assert(CountOf(StdColorNames) == NStdColorCount);
static_assert(CountOf(StdFontNames) == NStdFontCount);
static_assert(CountOf(StdFontDisplayNames) == NStdFontCount);
static_assert(CountOf(StdCursorNames) == NStdCursorCount);
static_assert(CountOf(StdBitmapNames) == NStdBitmapCount);
static_assert(CountOf(StdIconNames) == NStdIconCount);
static_assert(CountOf(StyleMetricNames) == NStyleMetricCount);
static_assert(CountOf(CheckBoxStateNames) == NCheckBoxStateCount);
static_assert(CountOf(ModalValueNames) == NModalValueCount);

const NEnumNameTable StdFontDisplayTable(StdFontDisplayNames, NStdFontCount);

}  // namespace

const NEnumNameTable NControlTypeNames(ControlTypeNames, NControlTypeCount);
const NEnumNameTable NCaptionTypeNames(CaptionTypeNames, NCaptionTypeCount);
const NEnumNameTable NStdColorNames(StdColorNames, NStdColorCount);
const NEnumNameTable NStdFontNames(StdFontNames, NStdFontCount);
const NEnumNameTable NStdCursorNames(StdCursorNames, NStdCursorCount);
const NEnumNameTable NStdBitmapNames(StdBitmapNames, NStdBitmapCount);
const NEnumNameTable NStdIconNames(StdIconNames, NStdIconCount);
const NEnumNameTable NStyleMetricNames(StyleMetricNames, NStyleMetricCount);
const NEnumNameTable NCheckBoxStateNames(CheckBoxStateNames, NCheckBoxStateCount);
const NEnumNameTable NModalValueNames(ModalValueNames, NModalValueCount);
const NEnumNameTable NHorizontalObjectLayoutNames(HorizontalObjectLayoutNames, NHorizontalObjectLayoutCount);
const NEnumNameTable NVerticalObjectLayoutNames(VerticalObjectLayoutNames, NVerticalObjectLayoutCount);

NString NEnumTraits<NStdFont>::GetDisplayName(int32_t value) { return StdFontDisplayTable.GetName(value); }

int32_t NEnumTraits<NStdFont>::Parse(const NString& text) {
    int32_t found = NStdFontNames.Find(text);
    return found >= 0 ? found : StdFontDisplayTable.Parse(text);
}
