#pragma once
// NEdit: the text entry control, a single-line field or (MultiLine) a multi-line text area with a vertical
// scroll bar and, when it does not wrap, a horizontal one. The text is UTF-16 with line feeds between lines;
// the caret is an index into it, the selection an anchor (selectionStart) and its other end (selectionEnd,
// -1 when nothing is selected). A single-line edit scrolls by characters (horizontalScroll is the first
// visible character); a multi-line edit keeps display lines and scrolls by lines and pixels.
//
// Typing and pasting obey the maximum length and the character filter; SetText, Ctrl+Tab and Enter do not.
// Copy and Paste go through the system clipboard as UTF-16 text. There is no undo.
//
// Every operation runs on the GUI thread under the window lock (shared to read, exclusive to change). Edits
// made on the user's behalf post the change event; the setters do not. Internal redraws only invalidate:
// Redraw itself is the caret's blink tick.

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "core/text/NCharFilter.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/NRect.h"
#include "gui/control/NControl.h"

class NButton;
class NFont;
class NKeyboardControl;
class NMenu;
class NScrollBar;

class NEdit : public NControl {
public:
    // Option bits (options).
    static constexpr uint8_t WrapLines = 0x01;         // "wraplines": multi-line text breaks at the area's width
    static constexpr uint8_t ReadOnly = 0x02;          // "readonly": no typing, deleting, pasting or clearing
    static constexpr uint8_t MultiLine = 0x04;         // "multiline"
    static constexpr uint8_t CenterText = 0x08;        // "centertext": centred; a click leaves the caret
    static constexpr uint8_t ClipboardEnabled = 0x10;  // Copy and Paste are allowed
    // The blink interval of the caret while the edit holds the focus.
    static constexpr int32_t CaretBlinkMs = 200;

    // One display line: its first character and its length (without the line feed that ends it).
    struct Line {
        int32_t start = 0;
        int32_t length = 0;
    };

    // Control type "edit", options WrapLines and ClipboardEnabled, both scroll bars ("VScrollBar" on the
    // right, outermost, and "HScrollBar" at the bottom) hidden, vertical layout ratio 0, hover look, the
    // style's default size. withKeyboardButton adds the "Key" button (inside the vertical bar) that opens the
    // on-screen keyboard window for the edit.
    NEdit(NControl* parent, const NString& id, const NString& text = NString(), bool withKeyboardButton = false);
    ~NEdit() override;

    // The rectangle text is laid out in, for the given client rectangle. Base: unchanged.
    virtual NRect GetTextRect(const NRect& client);

    // ---- Text, caret and selection ---------------------------------------------------------------------

    NString GetText() const;
    // The text as shown: every character replaced by passwordChar in a single-line edit that has one.
    NString GetDisplayText() const;
    // Does nothing for a text equal to the current one (an exact comparison: one that differs only in case or
    // accents is taken); otherwise replaces it, clamps the caret, breaks the lines again and removes the
    // selection.
    void SetText(const NString& text);
    // A new limit for typing and pasting; a text longer than a non-negative limit is cut to it.
    void SetMaxLength(int32_t n);
    // The filter is the caller's and must outlive the edit.
    void SetCharFilter(const NCharFilter::Interface* filter);
    // Clamped to 0 .. text length. The caret is also called the cursor: SetCursorPos, EnsureCursorVisible
    // and GetSelection are SetCaretPosition, EnsureCaretVisible and GetSelectionRange.
    void SetCaretPosition(int32_t position);
    // Stored as given (the readers clamp); under the shared lock.
    void SetSelection(int32_t start, int32_t end);
    // The first and last selected index (min and max - 1), each capped at text length - 1.
    void GetSelectionRange(int32_t& first, int32_t& last) const;
    bool HasSelection() const;
    // No selection; the anchor moves to the caret.
    void ClearSelection();
    // The selection's other end follows the caret.
    void ExtendSelection();
    // Removes the selected characters and puts the caret at their place; no change event, no scrolling.
    void DeleteSelection();
    // Replaces the selection by the character at the caret (neither limit nor filter is tested), scrolls
    // the caret into view and posts the change event.
    void InsertChar(char16_t character);
    void SetMultiLine(bool on);
    void SetWrapLines(bool on);
    void SetReadOnly(bool on);
    void SetCenterText(bool on);
    bool Has(uint8_t option) const noexcept { return (options & option) != 0; }
    // Takes another edit's text (exactly, case included), caret, selection, limit, filter, password
    // character, hint, line options, clipboard option and minimal client size (the edit of a window that
    // edits on this one's behalf).
    void CopyStateFrom(const NEdit& source);

    // ---- On-screen keyboard -----------------------------------------------------------------------------

    // The keyboard button's click: opens a new "Keyboard" window (the previous one of the edit destroyed)
    // holding a copy of the edit over the keys and a "Close" button, centred over the edit and kept inside
    // its monitor's work area. When the window closes, its edit's state comes back into this edit, which
    // posts its change event.
    static void ShowKeyboardWindow(NEdit* edit);
    // Where the keyboard window of an edit goes: centred horizontally on the edit (screen rectangle), its
    // top at the edit's top, then moved into the work area (right and bottom edges first, then left and top).
    static NRect PlaceKeyboardWindow(const NRect& editOnScreen, int32_t keyboardWidth, int32_t keyboardHeight,
                                     const NRect& workArea);
    // The open or last keyboard window and the edit inside it; null before the first.
    NKeyboardControl* GetKeyboardWindow() const noexcept { return keyboardWindow_.get(); }
    NEdit* GetKeyboardEdit() const noexcept { return keyboardEdit_; }

    // ---- Lines, scrolling, hit tests -----------------------------------------------------------------

    // Multi-line: the display lines, the visible line count and the scroll ranges; single-line: the bars.
    void UpdateLines();
    void UpdateScrollBars();
    // Pixels (multi-line) or characters (single-line); never below 0.
    void SetHorizontalScroll(int32_t x);
    // Multi-line: scrolls so that the caret's line and (without wrapping) its x are visible.
    void EnsureCaretVisible();
    // The display line holding the caret. An index shared by two lines (a word broken for want of room) is
    // the earlier line's end, unless Home, a line key or a click put the caret there as the later line's
    // start.
    int32_t GetCaretLine() const;
    // The caret position for a point in control coordinates.
    int32_t PositionFromPoint(int32_t px, int32_t py);
    // The style's font for the edit's font number and visual state; null without a style.
    NFont* GetTextFont();
    void StartCaretBlink();
    void StopCaretBlink();

    // ---- Clipboard and commands -------------------------------------------------------------------------

    // The selected characters of the real text onto the clipboard as UTF-16 text. A clipboard failure
    // leaves everything as it was and shows its message in the error box (NWindows::showError).
    void Copy();
    // The clipboard's text in place of the selection: control characters become blanks in a single-line
    // edit, refused characters are dropped, the rest cut to what the limit leaves. A failure to read the
    // clipboard (an empty one too) changes nothing and shows its message in the error box.
    void Paste();
    // The command of the context menu's chosen value: 0 Copy, 1 Paste, 2 Cut (removes the selection
    // without copying it), 3 Clear; anything else nothing.
    void RunContextCommand(int64_t value);
    // Builds the Copy/Paste/Cut/Clear menu (the edit owns it until the next one) with each item enabled
    // as the edit's state allows; it is shown by OnEvent.
    NMenu* BuildContextMenu();
    // The menu of the last right click, or null.
    NMenu* GetContextMenu() const noexcept { return contextMenu_.get(); }

    // ---- Overrides --------------------------------------------------------------------------------------

    // The control keys, then "wraplines", "readonly", "multiline", "centertext", "maxlength", "text",
    // "cursorpos", "showchar", "selectionstart", "selectionend" and "filter" ("int", "float", else all).
    void LoadFromXML(NXMLItem* element) override;
    // Height: one line of the edit's font.
    void GetMinimalContentSize(int32_t& w, int32_t& h) override;
    // Horizontal only, and vertical too when multi-line.
    int32_t GetGrowDirections() override;
    void UpdateLayout() override;
    void Paint(NDrawer& drawer) override;
    void GetHelpInfo(NXMLItem& info) override;
    int32_t OnEvent(NSystemEvent* event) override;
    // The I-beam.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // The caret's blink tick: toggles it and repaints at once.
    void Redraw() override;
    // The control state and "text" (the real text).
    bool SaveState(NXMLItem* element) override;
    // The control state, "text" (current text as default), then the change callbacks once.
    void LoadState(NXMLItem* element) override;

    // ---- Fields ------------------------------------------------------------------------------------------

    uint8_t options = WrapLines | ClipboardEnabled;
    NList<Line> lines;
    int32_t caretPosition = 0;
    int32_t horizontalScroll = 0;
    int32_t firstVisibleLine = 0;
    int32_t visibleLineCount = 1;
    int32_t maxLineWidth = 0;
    int32_t caretVisible = 0;
    NString text;
    int32_t selectionStart = 0;
    int32_t selectionEnd = -1;
    NScrollBar* verticalScrollBar = nullptr;    // a child
    NScrollBar* horizontalScrollBar = nullptr;  // a child
    int32_t maxLength = Unbounded;
    const NCharFilter::Interface* charFilter = &NCharFilter::AllFilter::Instance;  // not owned
    char16_t passwordChar = 0;
    NString hintText;                   // shown while empty and unfocused; owners set it
    NAlphaMask keyIcon;                 // the keyboard button's symbol
    NButton* keyboardButton = nullptr;  // "Key", a child; null without one
    // Posted when Enter is pressed in a single-line edit.
    NEvent<NOnNotifyParams> enterEvent;

protected:
    // Key handling of OnEvent.
    int32_t OnKeyDown(NSystemEvent* event);
    int32_t OnKeyUp(NSystemEvent* event);
    // Selects the word around the point (control coordinates); the caret stays at the point.
    void SelectWordAt(int32_t px, int32_t py);
    // The width of count characters of text from start in the edit's font.
    int32_t TextWidth(const NString& source, int32_t start, int32_t count);

    // The left button went down on this edit and is held: moves extend the selection.
    bool leftPressed = false;

private:
    // The selected characters first to last of the text (GetSelectionRange, first raised to 0); false without
    // a selection. last < first when the selection covers no character. Under the caller's lock.
    bool SelectedCharacters(int32_t& first, int32_t& last) const;
    // Shows a clipboard failure's message in the root's error box, owned by the edit.
    void ShowClipboardError(const NString& message);
    // Multi-line: the display line under y (control coordinates), held to the first and last line.
    int32_t LineFromPoint(int32_t py);
    // The caret to PositionFromPoint's index for the point, on the line clicked when that line starts there;
    // a centred edit's caret stays as it is.
    void SetCaretFromPoint(int32_t px, int32_t py);
    void OnScrollBarChanged(NOnNotifyParams* params);
    void OnKeyboardButton(NOnClickParams* params);
    // The keyboard window closed: its edit's state comes back. Also known as NEdit::OnKeyboardWindowClosed.
    void OnKeyboardClosed(NOnNotifyParams* params);
    // The context menu's item event: runs the chosen value's command (RunContextCommand).
    // Also known as NEdit::OnContextMenuItem.
    void OnContextMenuClosed(NOnNotifyParams* params);
    void SetOption(uint8_t option, bool on);
    void ApplyLineOption(uint8_t option, bool on);
    // The typed-in part of Paste after the clipboard was read.
    void InsertPasted(const NString& pasted);
    void PaintMultiLine(NDrawer& drawer, NFont& font, const NRect& area, int32_t first, int32_t last);
    void PaintSingleLine(NDrawer& drawer, NFont& font, const NRect& area, int32_t first, int32_t last);
    // The move shorthand after the caret was set: Shift extends the selection, else it is cleared; then
    // the caret is scrolled into view.
    void FinishMove(bool shift);
    // After a deletion: no selection, new lines, caret in view, repaint, change event.
    void FinishEdit();

    // The caret index Home (or a line key or a click landing at a line's start) put the caret at, shown at the
    // start of the line beginning there rather than at the end of the line before, which ends at the same
    // index when a word was broken; -1 when the caret was placed any other way.
    int32_t caretAtLineStart_ = -1;
    std::unique_ptr<NMenu> contextMenu_;
    std::unique_ptr<NKeyboardControl> keyboardWindow_;
    NEdit* keyboardEdit_ = nullptr;  // a child of the keyboard window
};

// An edit created multi-line, stretching vertically (layout ratio 100).
class NMultiLineEdit : public NEdit {
public:
    NMultiLineEdit(NControl* parent, const NString& id, const NString& text = NString(),
                   bool withKeyboardButton = false);
};
