#pragma once
// The enumerations that index a style's tables, and the visual-state bits every style query carries. The
// numeric values are stored in control and style definitions: never reorder them.

#include <cstdint>

// The background kind of a control; every per-kind table of a style has one row per value.
enum class NControlType : int32_t {
    Empty = 0,
    NoBackground = 1,
    Window = 2,
    Panel = 3,
    Control = 4,
    Static = 5,
    Button = 6,
    CaptionButton = 7,
    CheckBox = 8,
    Tracker = 9,
    Rotator = 10,
    Knob = 11,
    HScrollBar = 12,
    VScrollBar = 13,
    Edit = 14,
    Switcher = 15,
    ProgressBar = 16,
    ListBox = 17,
    TreeControl = 18,
    TabSet = 19,
    Menu = 20,
    MenuBar = 21,
};
constexpr int32_t NControlTypeCount = 22;

enum class NCaptionType : int32_t { None = 0, Small = 1, Normal = 2, Large = 3 };
constexpr int32_t NCaptionTypeCount = 4;

// Values Text to Dark follow a control's inverted-colours state; Red, Green and Blue never do.
enum class NStdColor : int32_t {
    Text = 0,
    Shape = 1,
    Highlight = 2,
    Light = 3,
    Dark = 4,
    Red = 5,
    Green = 6,
    Blue = 7
};
constexpr int32_t NStdColorCount = 8;

// -1 in a drawer call means the control's own font.
enum class NStdFont : int32_t {
    Normal = 0,
    Bold = 1,
    Italic = 2,
    Small = 3,
    Large1 = 4,
    Large2 = 5,
    Large3 = 6,
    Large4 = 7,
};
constexpr int32_t NStdFontCount = 8;

enum class NStdCursor : int32_t {
    Arrow = 0,
    Wait = 1,
    Cross = 2,
    IBeam = 3,
    Link = 4,
    No = 5,
    Pen = 6,
    Eraser = 7,
    Selection = 8,
    Move = 9,
    Size = 10,
    ArrowUD = 11,
    ArrowLR = 12,
    Hollow = 13,
};
constexpr int32_t NStdCursorCount = 14;

enum class NStdBitmap : int32_t { Yes = 0, No = 1, Notice = 2, Question = 3, Exclamation = 4 };
constexpr int32_t NStdBitmapCount = 5;

enum class NStdIcon : int32_t {
    Left = 0,
    Right,
    Up,
    Down,
    Add,
    Delete,
    MoveUp,
    MoveDown,
    Duplicate,
    Report,
    List,
    Eye,
    Plus,
    Minus,
    Mul,
    Div,
    Close,
    Maximize,
    Unmaximize,
    Minimize,
    Help,
    Collapse,
    Load,
    Save,
    SaveAs,
    DeleteFile,
    Directory,
    DirectoryUp,
    Cancel,
    Ok,
    Default,
    Enable,
    Pencil,
    Selector,
    Eraser,
    Arrow,
    ClipboardCopy,
    ClipboardPaste,
    Process,
    Play,
    Pause,
    ZoomIn,
    ZoomOut,
    ZoomDefault,
    Bullet1,
    Bullet2,
    Bullet3,
    CheckBoxOff,
    CheckBoxOn,
    CheckBoxGrayed,
    Www,
    Mail,
    Phone,
    Control,
    Text,
    Shape,
    Highlight,
    Light,
    Dark,
    Red,
    Green,
    Blue,
    ControlItem,
    Info,
    Shortcut,
};
constexpr int32_t NStdIconCount = 65;

enum class NCheckBoxState : int32_t { Off = 0, On = 1, Grayed = 2 };
constexpr int32_t NCheckBoxStateCount = 3;

// The result a modal window ends with.
enum class NModalValue : int32_t { None = 0, Ok = 1, Cancel = 2, Yes = 3, No = 4 };
constexpr int32_t NModalValueCount = 5;

// Where an object sits in the width it is given (a rich-text object's "align").
enum class NHorizontalObjectLayout : int32_t { Left = 0, Center = 1, Right = 2 };
constexpr int32_t NHorizontalObjectLayoutCount = 3;
// Where an object sits in the height it is given (a rich-text object's or cell's "valign"); Stretch fills it.
enum class NVerticalObjectLayout : int32_t { Top = 0, Center = 1, Bottom = 2, Stretch = 3 };
constexpr int32_t NVerticalObjectLayoutCount = 4;

enum class NStyleMetric : int32_t {
    DefLayoutSpace = 0,
    ScrollerLayoutSpace = 1,
    XSpaceInContent = 2,
    YSpaceInContent = 3,
    XBorderInContent = 4,
    YBorderInContent = 5,
    DefaultListBoxItemHeight = 6,
    ListBoxItemCheckBoxSize = 7,
    DefaultTreeItemHeight = 8,
    TreeItemCheckBoxSize = 9,
    AlphaEnabled = 10,
    AlphaDisabled = 11,
    TabSetLeftSize = 12,
    TabSetRightSize = 13,
    TabSetOverlapSize = 14,
    MenuBarLeftSize = 15,
    MenuBarRightSize = 16,
    MenuBarOverlapSize = 17,
    CheckBoxIconSize = 18,
    MaxStdIconSizeX = 19,
    MaxStdIconSizeY = 20,
    MaxStdBitmapSizeX = 21,
    MaxStdBitmapSizeY = 22,
    HSplitterSize = 23,
    VSplitterSize = 24,
    WindowBorderSizeX = 25,
    WindowBorderSizeY = 26,
};
constexpr int32_t NStyleMetricCount = 27;

// The visual state of the control being drawn (NControl::GetVisualState).
namespace NVisualState {
constexpr uint8_t Enabled = 1;
constexpr uint8_t Focused = 2;
constexpr uint8_t Highlighted = 4;  // the mouse is over it and it shows a hover look
constexpr uint8_t Clicked = 8;      // the left button is held on it and it shows a pressed look
}  // namespace NVisualState
