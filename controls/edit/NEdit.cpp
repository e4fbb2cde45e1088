#include "controls/edit/NEdit.h"

#include <algorithm>
#include <cstdint>

#include "controls/buttons/NButton.h"
#include "controls/edit/NKeyboardControl.h"
#include "controls/edit/NKeyboardIcons.h"
#include "controls/menus/NMenu.h"
#include "controls/scrolling/NScrollBar.h"
#include "core/NException.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/text/NFont.h"
#include "gui/control/NKeyCodes.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

namespace {

// Text-layout flags of the edit's painting.
constexpr uint8_t editCentred = 0x01;
constexpr uint8_t editMiddle = 0x08;
constexpr uint8_t editSingleLine = 0x10;

// The shortcut letters (virtual-key codes).
constexpr uint32_t editKeyA = NKeyCode::A;
constexpr uint32_t editKeyC = 67;
constexpr uint32_t editKeyV = 86;

// Letters and digits after accent folding; other scripts are not word characters.
bool EditIsWordChar(char16_t c) {
    const char16_t b = c >= 0xC0 ? NString::FoldAccent(c) : c;
    return (b >= u'a' && b <= u'z') || (b >= u'A' && b <= u'Z') || (b >= u'0' && b <= u'9');
}

// The text with count characters from index removed.
NString EditRemove(const NString& text, int32_t index, int32_t count) {
    return text.Mid(0, index) + text.Mid(index + count, text.Length() - index - count);
}

// The text with insert placed before index.
NString EditInsert(const NString& text, int32_t index, const NString& insert) {
    return text.Mid(0, index) + insert + text.Mid(index, text.Length() - index);
}

bool EditReadFlag(NXMLItem* element, const char* name, bool& on) {
    int32_t value = 0;
    if (!NLayoutReadInteger(element, name, value)) return false;
    on = value != 0;
    return true;
}

}  // namespace

NEdit::NEdit(NControl* parent, const NString& id, const NString& initialText, bool withKeyboardButton)
    : NControl(parent, id) {
    text = initialText;
    controlType = NControlType::Edit;
    verticalScrollBar = new NScrollBar(this, NString("VScrollBar"), NScrollBar::Vertical, 0, 100, 0, 10, 1);
    horizontalScrollBar = new NScrollBar(this, NString("HScrollBar"), NScrollBar::Horizontal, 0, 100, 0, 10, 1);
    verticalScrollBar->SetVisible(false);
    horizontalScrollBar->SetVisible(false);
    NEventBase::ConnectMember(&verticalScrollBar->changed, this, &NEdit::OnScrollBarChanged);
    NEventBase::ConnectMember(&horizontalScrollBar->changed, this, &NEdit::OnScrollBarChanged);
    // Side layouts take their places from the outer edge inwards: the vertical bar lies outermost.
    (new NLayoutRight(this))->AddControl(verticalScrollBar);  // owned by the edit from here on
    (new NLayoutBottom(this))->AddControl(horizontalScrollBar);
    SetFlag(NControlFlag::ShowsHoverLook);
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
    if (withKeyboardButton) {
        keyIcon.LoadFromMemory(editKeyboardIconData, int32_t(sizeof editKeyboardIconData));
        NSharedContent face = NSharedContent::Create();
        face.Edit().SetMask(&keyIcon, 1);
        keyboardButton = new NButton(this, NString("Key"), face);  // owned by the edit
        keyboardButton->controlType = NControlType::NoBackground;
        NEventBase::ConnectMember(&keyboardButton->clickEvent, this, &NEdit::OnKeyboardButton);
        // Inside the vertical bar's layout: the button sits next to the text.
        (new NLayoutRight(this))->AddControl(keyboardButton);
    }
}

NEdit::~NEdit() {
    // A menu or keyboard window still open must not report to this half-destroyed edit.
    if (contextMenu_ != nullptr) contextMenu_->closed.RemoveTarget(this);
    if (keyboardWindow_ != nullptr) keyboardWindow_->closed.RemoveTarget(this);
    keyboardWindow_.reset();
}

NRect NEdit::GetTextRect(const NRect& client) { return client; }

// ---- Text, caret and selection ---------------------------------------------------------------------------

NString NEdit::GetText() const {
    auto hold = LockShared();
    return text;
}

NString NEdit::GetDisplayText() const {
    auto hold = LockShared();
    if (Has(MultiLine) || passwordChar == 0) return text;
    NString masked;
    masked.Reserve(text.Length() + 1);
    for (int32_t i = 0; i < text.Length(); ++i) masked.Append(passwordChar);
    return masked;
}

void NEdit::SetText(const NString& newText) {
    auto hold = LockExclusive();
    // An exact comparison: a text that differs only in letter case or accents is another text. Ignoring case
    // would drop it: "ABC" chosen in a combo edit that shows "abc", or a saved "ABC" restored over it, would
    // leave the old text shown and read back.
    if (newText == text) return;
    text = newText;
    SetCaretPosition(caretPosition);
    UpdateLines();
    ClearSelection();
    Invalidate();
}

void NEdit::SetMaxLength(int32_t n) {
    auto hold = LockExclusive();
    if (n == maxLength) return;
    maxLength = n;
    if (n >= 0 && text.Length() > n) {
        text = text.Mid(0, n);
        // A caret left beyond the cut text would have the arrow keys move it over characters that are gone.
        SetCaretPosition(caretPosition);
        UpdateLines();
    }
    Invalidate();
}

void NEdit::SetCharFilter(const NCharFilter::Interface* filter) {
    auto hold = LockExclusive();
    if (filter == charFilter) return;
    charFilter = filter;
    Refresh();
}

void NEdit::SetCaretPosition(int32_t position) {
    auto hold = LockExclusive();
    position = std::clamp(position, 0, text.Length());
    caretAtLineStart_ = -1;
    if (position == caretPosition) return;
    caretPosition = position;
    Invalidate();
}

void NEdit::SetSelection(int32_t start, int32_t end) {
    auto hold = LockShared();
    if (start == selectionStart && end == selectionEnd) return;
    selectionStart = start;
    selectionEnd = end;
    Invalidate();
}

void NEdit::GetSelectionRange(int32_t& first, int32_t& last) const {
    auto hold = LockShared();
    const int32_t cap = text.Length() - 1;
    first = std::min(std::min(selectionStart, selectionEnd), cap);
    last = std::min(std::max(selectionStart, selectionEnd) - 1, cap);
}

bool NEdit::HasSelection() const {
    auto hold = LockShared();
    return selectionEnd != -1;
}

void NEdit::ClearSelection() {
    auto hold = LockExclusive();
    if (selectionEnd != -1) Invalidate();
    selectionEnd = -1;
    selectionStart = caretPosition;
}

void NEdit::ExtendSelection() {
    auto hold = LockExclusive();
    if (selectionEnd == caretPosition) return;
    selectionEnd = caretPosition;
    Invalidate();
}

bool NEdit::SelectedCharacters(int32_t& first, int32_t& last) const {
    if (selectionEnd == -1) return false;
    GetSelectionRange(first, last);
    // A selection stored by SetSelection may start below 0. It is painted from character 0, so it is read and
    // removed from there: reading below 0 would leave the text, and removing nothing would keep the
    // characters shown selected after Delete.
    first = std::max(first, 0);
    return true;
}

void NEdit::DeleteSelection() {
    auto hold = LockExclusive();
    int32_t first = 0;
    int32_t last = 0;
    if (!SelectedCharacters(first, last)) return;
    if (first <= last) text = EditRemove(text, first, std::min(last + 1, text.Length()) - first);
    SetCaretPosition(first);
    ClearSelection();
    UpdateLines();
}

void NEdit::InsertChar(char16_t character) {
    auto hold = LockExclusive();
    DeleteSelection();
    const int32_t at = std::min(caretPosition, text.Length());
    NString one;
    one.Append(character);
    text = EditInsert(text, at, one);
    caretPosition = at + 1;
    caretAtLineStart_ = -1;
    selectionStart = caretPosition;
    UpdateLines();
    EnsureCaretVisible();
    Invalidate();
    PostChanged();
}

void NEdit::SetOption(uint8_t option, bool on) {
    options = static_cast<uint8_t>(on ? options | option : options & ~option);
}

void NEdit::ApplyLineOption(uint8_t option, bool on) {
    auto hold = LockExclusive();
    const bool changed = Has(option) != on;
    SetOption(option, on);
    if (changed && topWindow->GetFlag(NControlFlag::WindowShown)) {
        UpdateLines();
        Invalidate();
    }
}

void NEdit::SetMultiLine(bool on) {
    auto hold = LockExclusive();
    ApplyLineOption(MultiLine, on);
    UpdateScrollBars();
}

void NEdit::SetWrapLines(bool on) { ApplyLineOption(WrapLines, on); }

void NEdit::SetReadOnly(bool on) {
    auto hold = LockExclusive();
    SetOption(ReadOnly, on);
}

void NEdit::SetCenterText(bool on) {
    auto hold = LockExclusive();
    if (Has(CenterText) == on) return;
    SetOption(CenterText, on);
    Invalidate();
}

void NEdit::CopyStateFrom(const NEdit& source) {
    NString sourceText;
    int32_t caret = 0;
    int32_t start = 0;
    int32_t end = -1;
    int32_t limit = Unbounded;
    const NCharFilter::Interface* filter = nullptr;
    char16_t mask = 0;
    uint8_t sourceOptions = 0;
    NString hint;
    int32_t minimalW = 0;
    int32_t minimalH = 0;
    {
        // The source may belong to another window: it is read under its own lock first.
        auto hold = source.LockShared();
        sourceText = source.text;
        caret = source.caretPosition;
        start = source.selectionStart;
        end = source.selectionEnd;
        limit = source.maxLength;
        filter = source.charFilter;
        mask = source.passwordChar;
        sourceOptions = source.options;
        hint = source.hintText;
        minimalW = source.minimalClientWidth;
        minimalH = source.minimalClientHeight;
    }
    auto hold = LockExclusive();
    SetText(sourceText);
    // The copy takes the source's text exactly, whatever SetText made of it.
    if (!(text == sourceText)) {
        text = sourceText;
        UpdateLines();
    }
    caretPosition = std::clamp(caret, 0, text.Length());
    caretAtLineStart_ = -1;
    selectionStart = start;
    selectionEnd = end;
    maxLength = limit;
    charFilter = filter;
    passwordChar = mask;
    hintText = hint;
    SetMultiLine((sourceOptions & MultiLine) != 0);
    SetWrapLines((sourceOptions & WrapLines) != 0);
    SetCenterText((sourceOptions & CenterText) != 0);
    SetOption(ClipboardEnabled, (sourceOptions & ClipboardEnabled) != 0);
    minimalClientWidth = minimalW;
    minimalClientHeight = minimalH;
    Invalidate();
}

// ---- On-screen keyboard ---------------------------------------------------------------------------------

void NEdit::OnKeyboardButton(NOnClickParams*) { ShowKeyboardWindow(this); }

void NEdit::ShowKeyboardWindow(NEdit* edit) {
    auto keyboard =
        std::make_unique<NKeyboardControl>(nullptr, NString("Keyboard"), edit->charFilter, edit->Has(MultiLine));
    if (edit->keyboardWindow_ != nullptr) {
        edit->keyboardWindow_->closed.RemoveTarget(edit);
        edit->keyboardEdit_ = nullptr;
        edit->keyboardWindow_.reset();
    }
    NKeyboardControl* window = keyboard.get();
    auto* inner = new NEdit(window, NString("Edit"), edit->GetText());  // owned by the keyboard
    {
        auto hold = inner->LockExclusive();
        inner->font = int32_t(NStdFont::Large1);
        inner->Invalidate();
    }
    inner->CopyStateFrom(*edit);
    window->topLayout->AddControl(inner);
    window->target = inner;
    NButton* close = NButton::CreateStandard(window, NString("Close"), NStandardButton::Close);  // owned by it
    close->SetFlag(NControlFlag::TabStop, false);
    window->bottomLayout->AddControl(close);
    edit->keyboardWindow_ = std::move(keyboard);
    edit->keyboardEdit_ = inner;

    NWindow::InitializeWindow(window, edit, NString("Keyboard"), true, 0, 0, 1, 1, 0);
    {
        auto hold = window->LockExclusive();
        window->SetCaptionType(NCaptionType::None);
        window->Refresh();
        window->SetFlag(NControlFlag::SaveStateAutomatically, false);
        window->SetFlag(NControlFlag::MoveToScreenCentre, false);
        window->SetFlag(NControlFlag::ClosesOnFocusLoss);
        // A press between the keys stays unused, so that the captionless window is dragged by its free area;
        // without a caption the style offers no drag band, so the window moves wherever such a press lands.
        window->SetFlag(NControlFlag::ConsumesPresses, false);
        window->SetFlag(NControlFlag::MoveOnlyOnStyleAreas, false);
        // The keys' panels get their style sizes and the window the size they need before it is placed:
        // placed at its token 1 x 1 size the keyboard would open with its left edge at the edit's middle, and
        // the work-area check would let it run past the screen's edge.
        window->ApplyStyleDefaultSizes();
        window->UpdateMinimalSize();
        window->SetFlag(NControlFlag::DetectMinimalSize, false);
        window->SetSize(std::max(window->width, window->minimalWidth), std::max(window->height, window->minimalHeight));
    }

    NRect editOnScreen{edit->windowX, edit->windowY, edit->windowX + edit->ShownWidth() - 1,
                       edit->windowY + edit->ShownHeight() - 1};
    NRect workArea{0, 0, -1, -1};
    if (NWindowSystem* windowSystem = GetWindowSystem()) {
        NRect ownerRect;
        windowSystem->GetRect(ownerRect, edit->topWindow);
        editOnScreen.left += ownerRect.left;
        editOnScreen.right += ownerRect.left;
        editOnScreen.top += ownerRect.top;
        editOnScreen.bottom += ownerRect.top;
        const NVector2DT<int> centre{static_cast<int>((int64_t(editOnScreen.left) + editOnScreen.right) / 2),
                                     static_cast<int>((int64_t(editOnScreen.top) + editOnScreen.bottom) / 2)};
        windowSystem->GetWorkArea(workArea, &centre);
        const NRect placed = PlaceKeyboardWindow(editOnScreen, window->width, window->height, workArea);
        windowSystem->SetPosition(window, NVector2DT<int>{placed.left, placed.top});
    }
    NEventBase::ConnectMember(&window->closed, edit, &NEdit::OnKeyboardClosed);
    inner->SetFocus();
    window->Show(edit);
}

NRect NEdit::PlaceKeyboardWindow(const NRect& editOnScreen, int32_t keyboardWidth, int32_t keyboardHeight,
                                 const NRect& workArea) {
    const int64_t editWidth = int64_t(editOnScreen.right) - editOnScreen.left + 1;
    int64_t left = editOnScreen.left + editWidth / 2 - keyboardWidth / 2;
    int64_t top = editOnScreen.top;
    // The window's own pixels, right and bottom inclusive: a rectangle reaching x + width would be a pixel
    // wider than the window and leave it a pixel short of the work area's right and bottom edges.
    int64_t right = left + keyboardWidth - 1;
    int64_t bottom = top + keyboardHeight - 1;
    if (!workArea.IsEmpty()) {
        if (right > workArea.right) {
            left -= right - workArea.right;
            right = workArea.right;
        }
        if (left < workArea.left) {
            right += workArea.left - left;
            left = workArea.left;
        }
        if (bottom > workArea.bottom) {
            top -= bottom - workArea.bottom;
            bottom = workArea.bottom;
        }
        if (top < workArea.top) {
            bottom += workArea.top - top;
            top = workArea.top;
        }
    }
    auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return NRect{clamp32(left), clamp32(top), clamp32(right), clamp32(bottom)};
}

void NEdit::OnKeyboardClosed(NOnNotifyParams*) {
    if (keyboardEdit_ == nullptr) return;
    CopyStateFrom(*keyboardEdit_);
    PostChanged();
}

// ---- Lines, scrolling, hit tests ---------------------------------------------------------------------

NFont* NEdit::GetTextFont() {
    NStyle* s = GetStyle();
    return s != nullptr ? s->GetFont(static_cast<NStdFont>(font), this, GetVisualState()) : nullptr;
}

int32_t NEdit::TextWidth(const NString& source, int32_t start, int32_t count) {
    NFont* f = GetTextFont();
    if (f == nullptr || count <= 0) return 0;
    return f->GetTextWidth(source.Mid(start, count));
}

void NEdit::UpdateLines() {
    auto hold = LockExclusive();
    if (!Has(MultiLine)) {
        UpdateScrollBars();
        return;
    }
    lines.Clear();
    const NRect area = GetTextRect(clientRect);
    const int32_t areaWidth = area.right - area.left + 1;
    if (areaWidth <= 0) return;
    NFont* f = GetTextFont();
    const int32_t n = text.Length();
    if (n > 0 && Has(WrapLines)) {
        int32_t index = 0;
        while (index < n) {
            const NString rest = text.Mid(index, n - index);
            int32_t fit = f != nullptr ? f->FitTextWords(rest, areaWidth - 1) : n - index;
            // An area narrower than the next character still takes one, so that breaking ends.
            fit = std::max(fit, 1);
            const char16_t lastChar = text[index + fit - 1];
            if (index + fit >= n) {
                if (lastChar == u'\n') {
                    lines.Add(Line{index, fit - 1});
                    lines.Add(Line{n, 0});
                } else {
                    lines.Add(Line{index, fit});
                }
            } else {
                // The blank or line feed the line broke at belongs to neither line; a word broken for
                // want of room keeps all its characters.
                lines.Add(Line{index, lastChar <= 32 ? fit - 1 : fit});
            }
            index += fit;
        }
    } else if (n > 0) {
        maxLineWidth = 0;
        int32_t start = 0;
        for (;;) {
            int32_t end = start;
            while (end < n && text[end] != u'\n') ++end;
            lines.Add(Line{start, end - start});
            maxLineWidth = std::max(maxLineWidth, TextWidth(text, start, end - start));
            if (end >= n) break;
            start = end + 1;
            if (start == n) {
                lines.Add(Line{n, 0});
                break;
            }
        }
    }
    if (lines.Count() == 0) lines.Add(Line{0, 0});
    firstVisibleLine = std::max(std::min(firstVisibleLine, lines.Count() - 1), 0);
    const int32_t h = f != nullptr ? std::max(f->LineHeight(), 1) : 1;
    visibleLineCount = (area.bottom - area.top + 1) / h;
    UpdateScrollBars();
}

void NEdit::UpdateScrollBars() {
    auto hold = LockExclusive();
    if (!Has(MultiLine)) {
        verticalScrollBar->SetVisible(false);
        horizontalScrollBar->SetVisible(false);
        return;
    }
    const NRect area = GetTextRect(clientRect);
    const bool horizontal = !Has(WrapLines);
    horizontalScrollBar->SetVisible(horizontal);
    if (horizontal) {
        horizontalScrollBar->SetRange(0, maxLineWidth, horizontalScroll, area.right - area.left, false);
        horizontalScroll = horizontalScrollBar->GetPosition();
    }
    verticalScrollBar->SetVisible(true);
    verticalScrollBar->SetRange(0, lines.Count() - 1, firstVisibleLine, visibleLineCount, false);
    firstVisibleLine = verticalScrollBar->GetPosition();
}

void NEdit::SetHorizontalScroll(int32_t x) {
    auto hold = LockExclusive();
    x = std::max(x, 0);
    if (x == horizontalScroll) return;
    horizontalScroll = x;
    UpdateScrollBars();
}

void NEdit::OnScrollBarChanged(NOnNotifyParams*) {
    auto hold = LockExclusive();
    firstVisibleLine = verticalScrollBar->GetPosition();
    horizontalScroll = horizontalScrollBar->GetPosition();
    Invalidate();
}

int32_t NEdit::GetCaretLine() const {
    auto hold = LockShared();
    const int32_t n = lines.Count();
    for (int32_t i = 0; i < n; ++i) {
        const Line& line = lines[i];
        if (line.start <= caretPosition && (i == n - 1 || caretPosition - line.start <= line.length)) {
            // Home (or a click) at the start of the line a broken word continues on would otherwise show the
            // caret at the end of the line above, and End, Up and Down would then measure from that line.
            if (caretAtLineStart_ == caretPosition && i + 1 < n && lines[i + 1].start == caretPosition) return i + 1;
            return i;
        }
    }
    return n - 1;
}

void NEdit::EnsureCaretVisible() {
    auto hold = LockExclusive();
    if (!Has(MultiLine) || lines.Count() == 0) return;
    const int32_t caretLine = GetCaretLine();
    if (caretLine < firstVisibleLine || caretLine >= firstVisibleLine + visibleLineCount) {
        firstVisibleLine = caretLine < firstVisibleLine ? caretLine : caretLine - visibleLineCount + 1;
        UpdateScrollBars();
        Invalidate();
    }
    if (Has(WrapLines)) return;
    const NRect area = GetTextRect(clientRect);
    const int32_t w = area.right - area.left + 1;
    const int32_t start = lines[caretLine].start;
    const int32_t x = TextWidth(text, start, caretPosition - start);
    if (x < horizontalScroll) {
        SetHorizontalScroll(x);
    } else if (x >= horizontalScroll + w) {
        SetHorizontalScroll(x - w + 1);
    }
}

int32_t NEdit::LineFromPoint(int32_t py) {
    auto hold = LockShared();
    const NRect area = GetTextRect(clientRect);
    NFont* f = GetTextFont();
    const int32_t h = f != nullptr ? std::max(f->LineHeight(), 1) : 1;
    return std::clamp((h * firstVisibleLine + py - area.top) / h, 0, lines.Count() - 1);
}

void NEdit::SetCaretFromPoint(int32_t px, int32_t py) {
    auto hold = LockExclusive();
    // A click never moves a centred edit's caret; setting it to itself would drop the line Home put it on, and
    // the caret would jump to the end of the line above.
    if (Has(CenterText)) return;
    const int32_t position = PositionFromPoint(px, py);
    SetCaretPosition(position);
    // A click at the start of a line a broken word continues on gives the index that also ends the line
    // above: the caret would show at that end, on the line the user did not click, and End, Up and Down
    // would measure from there.
    if (Has(MultiLine) && lines.Count() > 0 && lines[LineFromPoint(py)].start == position) caretAtLineStart_ = position;
}

int32_t NEdit::PositionFromPoint(int32_t px, int32_t py) {
    auto hold = LockShared();
    if (Has(CenterText)) return caretPosition;
    const NRect area = GetTextRect(clientRect);
    NFont* f = GetTextFont();
    if (Has(MultiLine)) {
        if (lines.Count() == 0) return 0;
        const Line& line = lines[LineFromPoint(py)];
        const int32_t fit =
            f != nullptr ? f->FitTextLength(text.Mid(line.start, line.length), px + horizontalScroll - area.left) : 0;
        return line.start + std::max(fit, 0);
    }
    const NString shown = GetDisplayText();
    int32_t d = px - area.left;
    if (d >= 0) {
        const NString visible = shown.Mid(horizontalScroll, shown.Length() - horizontalScroll);
        return horizontalScroll + (f != nullptr ? f->FitTextLength(visible, d) : 0);
    }
    if (horizontalScroll - 1 < 1) return horizontalScroll - 1;
    for (int32_t i = horizontalScroll - 1; i >= 1; --i) {
        d += TextWidth(shown, i, 1);
        if (d >= 0) return i;
    }
    return 0;
}

void NEdit::StartCaretBlink() {
    auto hold = LockExclusive();
    caretVisible = 1;
    Invalidate();
    SetFlag(NControlFlag::TimerRunning);
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetControlTimer(this, CaretBlinkMs);
}

void NEdit::StopCaretBlink() {
    auto hold = LockExclusive();
    caretVisible = 0;
    Invalidate();
    KillTimer();
}

void NEdit::Redraw() {
    {
        auto hold = LockExclusive();
        caretVisible ^= 1;
        // A copy: the rectangle comes back cut to the visible part.
        NRect client = clientRect;
        InvalidateRect(client);
    }
    UpdateWindow();
}

// ---- Overrides -------------------------------------------------------------------------------------------

void NEdit::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    if (element == nullptr) return;
    auto hold = LockExclusive();
    bool on = false;
    if (EditReadFlag(element, "wraplines", on)) SetWrapLines(on);
    if (EditReadFlag(element, "readonly", on)) {
        SetReadOnly(on);
        // The keyboard window edits a copy that is not read-only and hands its text back when it closes:
        // offered here, it would change the text of an edit that must not change.
        if (keyboardButton != nullptr) keyboardButton->SetVisible(!on);
    }
    if (EditReadFlag(element, "multiline", on)) SetMultiLine(on);
    if (EditReadFlag(element, "centertext", on)) SetCenterText(on);
    int32_t value = 0;
    if (NLayoutReadInteger(element, "maxlength", value)) SetMaxLength(value);
    if (element->HasAttribute(NString("text"))) SetText(element->GetAttributeOrDefault(NString("text"), NString()));
    if (NLayoutReadInteger(element, "cursorpos", value)) SetCaretPosition(value);
    const NString shown = element->GetAttributeOrDefault(NString("showchar"), NString());
    if (!shown.IsEmpty()) passwordChar = shown[0];
    // Without either key there is no selection, anchored at the caret: the defaults would be selected
    // indices, not an anchor and end, and would leave an anchor of -1 that a later Shift+arrow selects from.
    if (!element->HasAttribute(NString("selectionstart")) && !element->HasAttribute(NString("selectionend"))) {
        ClearSelection();
    } else {
        int32_t first = 0;
        int32_t last = 0;
        GetSelectionRange(first, last);
        NLayoutReadInteger(element, "selectionstart", first);
        NLayoutReadInteger(element, "selectionend", last);
        SetSelection(first, last);
    }
    if (element->HasAttribute(NString("filter"))) {
        const NString filter = element->GetAttributeOrDefault(NString("filter"), NString());
        if (filter.CompareNoCase(NString("int")) == 0) {
            SetCharFilter(&NCharFilter::IntegerFilter::Instance);
        } else if (filter.CompareNoCase(NString("float")) == 0) {
            SetCharFilter(&NCharFilter::FloatFilter::Instance);
        } else {
            SetCharFilter(&NCharFilter::AllFilter::Instance);
        }
    }
}

void NEdit::GetMinimalContentSize(int32_t&, int32_t& h) {
    NFont* f = GetTextFont();
    h = f != nullptr ? f->LineHeight() : 0;
}

int32_t NEdit::GetGrowDirections() {
    auto hold = LockShared();
    return Has(MultiLine) ? 3 : 1;
}

void NEdit::UpdateLayout() {
    auto hold = LockExclusive();
    NControl::UpdateLayout();
    UpdateLines();
}

int32_t NEdit::GetCursorAt(int32_t, int32_t, NCursor**) { return static_cast<int32_t>(NStdCursor::IBeam); }

bool NEdit::SaveState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::SaveState(element);
    if (element != nullptr) element->SetAttribute(NString("text"), text);
    return true;
}

void NEdit::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::LoadState(element);
    // Through SetText, which breaks the lines again: lines left from the old text would point past a
    // shorter new one.
    if (element != nullptr) SetText(element->GetAttributeOrDefault(NString("text"), text));
    // Every restore is reported, whether the text changed or not, while the lock is still held.
    NOnNotifyParams params;
    params.sender = this;
    changedCallbacks.Call(params);
}

void NEdit::GetHelpInfo(NXMLItem& info) {
    auto hold = LockShared();
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Edit"), NString()));
    info.SetAttribute(NString("control"),
                      TranslateText(NString("Edit control provides standard way to specify any kind of text string. "
                                            "It can have limited length or limited set of allowed characters. "),
                                    NString()));
    const char* const items[] = {
        "<control>Shift+arrows/home/end</control> modifies selection.",
        "<control>Ctrl+C</control> copies selected text to clipboard.",
        "<control>Ctrl+V</control> pastes text from clipboard replacing selected text or inserting it into current "
        "cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulator character. This combination is provided because tab key "
        "alone moves keyboard focus to the next control.",
    };
    for (const char* item : items)
        info.AddSubItem(NString("controlitem"))->text = TranslateText(NString(item), NString());
}

// ---- Painting --------------------------------------------------------------------------------------------

void NEdit::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    const NString shown = GetDisplayText();
    if (shown.IsEmpty()) ClearSelection();
    NFont& f = drawer.GetFont(-1);
    int32_t first = 0;
    int32_t last = 0;
    GetSelectionRange(first, last);
    const NRect area = GetTextRect(clientRect);
    NSavedClipRect saved(drawer);
    const NRect clip = drawer.GetClipRect();
    drawer.SetClipRect(NRect{std::max(clip.left, area.left), std::max(clip.top, area.top),
                             std::min(clip.right, area.right), std::min(clip.bottom, area.bottom)});
    // The hint stays while the focus is on the edit's own keyboard button: only the edit's own focus hides it.
    if (shown.IsEmpty() && !IsFocused() && !hintText.IsEmpty()) {
        NFont& italic = drawer.GetFont(static_cast<int32_t>(NStdFont::Italic));
        const uint8_t flags = editSingleLine | editMiddle | (Has(CenterText) ? editCentred : 0);
        drawer.AlignedTextOut(italic, area, hintText, flags, GetStateColor(NStdColor::Text), NColorOp::Alphablend);
        return;
    }
    if (Has(MultiLine)) {
        PaintMultiLine(drawer, f, area, first, last);
    } else {
        PaintSingleLine(drawer, f, area, first, last);
    }
}

void NEdit::PaintMultiLine(NDrawer& drawer, NFont& f, const NRect& area, int32_t first, int32_t last) {
    const NColor colour = GetStateColor(NStdColor::Text);
    const int32_t h = std::max(f.LineHeight(), 1);
    const int32_t x0 = area.left - horizontalScroll;
    const bool selected = selectionEnd != -1;
    const uint8_t flags = editSingleLine | (Has(CenterText) ? editCentred : 0);
    // A word broken for want of room keeps its last character, so the next line starts where this one ends:
    // a caret there belongs to both lines and would be drawn twice. It is drawn once, on the line GetCaretLine
    // gives, where the caret keys and the scrolling take it to be.
    const int32_t caretLine = GetCaretLine();
    int32_t y = area.top;
    for (int32_t i = std::max(firstVisibleLine, 0); i < lines.Count() && y <= area.bottom; ++i) {
        const Line& line = lines[i];
        const NString lineText = text.Mid(line.start, line.length);
        drawer.AlignedTextOut(f, NRect{x0, y, area.right, area.bottom}, lineText, flags, colour, NColorOp::Alphablend);
        if (selected) {
            const int32_t t = std::max(first - line.start, 0);
            const int32_t u = std::min(last - line.start, line.length - 1);
            if (u >= t) {
                const int32_t a = f.GetTextWidth(lineText.Mid(0, t));
                const int32_t b = f.GetTextWidth(lineText.Mid(t, u - t + 1));
                drawer.FillRectangle(NRect{x0 + a, y, x0 + a + b - 1, y + h - 1}, colour, NColorOp::Invert);
            }
        }
        const int32_t c = caretPosition - line.start;
        if (caretVisible == 1 && i == caretLine && c >= 0 && (i == lines.Count() - 1 || c <= line.length)) {
            const int32_t x = x0 + f.GetTextWidth(lineText.Mid(0, c));
            drawer.MoveTo(NVector2DT<int>{x, y});
            drawer.LineTo(NVector2DT<int>{x, y + h - 1}, colour, NColorOp::Invert);
        }
        y += h;
    }
}

void NEdit::PaintSingleLine(NDrawer& drawer, NFont& f, const NRect& area, int32_t first, int32_t last) {
    const NColor colour = GetStateColor(NStdColor::Text);
    const NString shown = GetDisplayText();
    if (caretPosition < horizontalScroll) {
        auto write = LockExclusive();
        SetHorizontalScroll(caretPosition);
    } else {
        auto write = LockExclusive();
        // The view follows the caret one character at a time until the text up to it fits.
        while (horizontalScroll < shown.Length() &&
               f.GetTextWidth(shown.Mid(horizontalScroll, caretPosition - horizontalScroll)) > area.right - area.left)
            SetHorizontalScroll(horizontalScroll + 1);
    }
    const NString visible = shown.Mid(horizontalScroll, shown.Length() - horizontalScroll);
    const uint8_t flags = editSingleLine | editMiddle | (Has(CenterText) ? editCentred : 0);
    drawer.AlignedTextOut(f, area, visible, flags, colour, NColorOp::Alphablend);
    if (selectionEnd != -1) {
        const int32_t m = std::max(first - horizontalScroll, 0);
        const int32_t o = std::max(last - horizontalScroll, 0);
        const int32_t a = f.GetTextWidth(visible.Mid(0, m));
        const int32_t b = f.GetTextWidth(visible.Mid(m, o - m + 1));
        if (b > 0)
            drawer.FillRectangle(NRect{area.left + a, area.top, area.left + a + b - 1, area.bottom}, colour,
                                 NColorOp::Invert);
    }
    if (caretVisible == 1) {
        const int32_t x = area.left + f.GetTextWidth(visible.Mid(0, caretPosition - horizontalScroll));
        drawer.MoveTo(NVector2DT<int>{x, area.top});
        drawer.LineTo(NVector2DT<int>{x, area.bottom}, colour, NColorOp::Invert);
    }
}

// ---- Input -------------------------------------------------------------------------------------------------

void NEdit::FinishMove(bool shift) {
    if (shift) {
        ExtendSelection();
    } else {
        ClearSelection();
    }
    EnsureCaretVisible();
}

void NEdit::FinishEdit() {
    ClearSelection();
    UpdateLines();
    EnsureCaretVisible();
    Invalidate();
    PostChanged();
}

int32_t NEdit::OnEvent(NSystemEvent* event) {
    const int32_t px = event->x - windowX;
    const int32_t py = event->y - windowY;
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        auto hold = LockExclusive();
        // Held moves and the release come back here even off the edit, so a drag selects.
        leftPressed = true;
        CaptureMouse();
        SetCaretFromPoint(px, py);
        FinishMove((event->modifiers & NSystemEvent::Shift) != 0);
        return 1;
    }
    case NSystemEvent::LeftUp: {
        {
            auto hold = LockExclusive();
            leftPressed = false;
            if (HoldsCapture()) ReleaseCapture();
        }
        return NControl::OnEvent(event);
    }
    case NSystemEvent::RightDown: return 1;
    case NSystemEvent::RightUp: {
        NMenu* menu = BuildContextMenu();
        menu->Show(this);
        return 1;
    }
    case NSystemEvent::LeftDoubleClick: SelectWordAt(px, py); return 1;
    case NSystemEvent::MouseMove: {
        auto hold = LockExclusive();
        if (!leftPressed) break;
        SetCaretFromPoint(px, py);
        ExtendSelection();
        EnsureCaretVisible();
        return 1;
    }
    case NSystemEvent::Wheel:
        if (!Has(MultiLine)) break;
        return verticalScrollBar->ProcessEvent(event);
    case NSystemEvent::KeyDown: return OnKeyDown(event);
    case NSystemEvent::KeyUp: return OnKeyUp(event);
    case NSystemEvent::Character: {
        auto hold = LockExclusive();
        const char16_t c = event->character;
        if (!Has(ReadOnly) && text.Length() < maxLength && c > 31 && charFilter->IsAllowed(&c)) InsertChar(c);
        return 1;
    }
    case NSystemEvent::FocusGained: StartCaretBlink(); break;
    case NSystemEvent::FocusLost: StopCaretBlink(); break;
    // A closed window's edit keeps the focus inside it but no longer has it: in a window kept after closing
    // (a value's entry box, a multiparameter's editor) its caret timer would go on ticking for a window
    // nobody sees, until the window is deleted.
    case NSystemEvent::Hidden: StopCaretBlink(); break;
    default: break;
    }
    return NControl::OnEvent(event);
}

void NEdit::SelectWordAt(int32_t px, int32_t py) {
    auto hold = LockExclusive();
    SetCaretFromPoint(px, py);
    int32_t start = caretPosition;
    int32_t end = caretPosition;
    while (start > 0 && EditIsWordChar(text[start - 1])) --start;
    while (end < text.Length() && EditIsWordChar(text[end])) ++end;
    selectionStart = start;
    selectionEnd = end;
    EnsureCaretVisible();
    Invalidate();
}

int32_t NEdit::OnKeyDown(NSystemEvent* event) {
    // Shared for the whole key; each row that changes the edit takes the exclusive hold on top of it.
    auto hold = LockShared();
    const bool ctrl = (event->modifiers & NSystemEvent::Ctrl) != 0;
    const bool shift = (event->modifiers & NSystemEvent::Shift) != 0;
    const bool editable = !Has(ReadOnly);
    const bool multi = Has(MultiLine);
    const uint32_t key = event->key;
    // Page Up, Page Down, Up and Down: the caret to the line target at the caret's x.
    auto moveToLine = [&](int32_t target) {
        const int32_t caretLine = GetCaretLine();
        const Line& from = lines[caretLine];
        const Line& to = lines[target];
        const int32_t x = TextWidth(text, from.start, caretPosition - from.start);
        NFont* f = GetTextFont();
        const int32_t fit = f != nullptr ? f->FitTextLength(text.Mid(to.start, to.length), x) : 0;
        SetCaretPosition(to.start + fit);
        // Landing at the start of a line a broken word continues on, the caret would count as the end of the
        // line above: it would show there, and Down from the first column would land on the same place again.
        if (fit == 0) caretAtLineStart_ = to.start;
        FinishMove(shift);
    };
    switch (key) {
    case NKeyCode::Backspace: {
        if (!editable) break;
        auto write = LockExclusive();
        if (selectionEnd == -1) {
            if (caretPosition > 0) {
                caretPosition = std::min(caretPosition, text.Length()) - 1;
                caretAtLineStart_ = -1;
                text = EditRemove(text, caretPosition, 1);
            }
        } else {
            DeleteSelection();
        }
        FinishEdit();
        return 1;
    }
    case NKeyCode::Tab:
        if (!editable || !ctrl) break;
        {
            auto write = LockExclusive();
            InsertChar(u'\t');
        }
        return 1;
    case NKeyCode::Enter:
        if (!editable) break;
        if (multi) {
            auto write = LockExclusive();
            InsertChar(u'\n');
            return 1;
        }
        if (enterEvent.HandlerCount() == 0) break;
        {
            NOnNotifyParams params;
            params.sender = this;
            NEventProcessor* queue = GetGlobalEventProcessor();
            if (enterEvent.Post(queue, params)) queue->OnEventsPosted();
        }
        return 1;
    case NKeyCode::Space:
        if (!editable) break;
        return 1;
    case NKeyCode::PageUp:
    case NKeyCode::PageDown:
    case NKeyCode::Up:
    case NKeyCode::Down: {
        if (!multi || lines.Count() == 0) break;
        const int32_t p = GetCaretLine();
        const int32_t lastLine = lines.Count() - 1;
        int32_t target = p;
        if (key == NKeyCode::PageUp) target = std::max(p - visibleLineCount, 0);
        if (key == NKeyCode::PageDown) target = std::min(p + visibleLineCount, lastLine);
        if (key == NKeyCode::Up) target = p - 1;
        if (key == NKeyCode::Down) target = p + 1;
        const bool up = key == NKeyCode::PageUp || key == NKeyCode::Up;
        if ((up && p > 0) || (!up && p < lastLine)) {
            auto write = LockExclusive();
            moveToLine(std::clamp(target, 0, lastLine));
        }
        return 1;
    }
    case NKeyCode::End: {
        auto write = LockExclusive();
        if (multi && lines.Count() > 0) {
            const Line& line = lines[GetCaretLine()];
            SetCaretPosition(line.start + line.length);
        } else {
            SetCaretPosition(text.Length());
        }
        FinishMove(shift);
        return 1;
    }
    case NKeyCode::Home: {
        auto write = LockExclusive();
        if (multi && lines.Count() > 0) {
            const int32_t start = lines[GetCaretLine()].start;
            SetCaretPosition(start);
            caretAtLineStart_ = start;
        } else {
            SetCaretPosition(0);
        }
        FinishMove(shift);
        return 1;
    }
    case NKeyCode::Left:
    case NKeyCode::Right: {
        auto write = LockExclusive();
        const bool left = key == NKeyCode::Left;
        SetCaretPosition(caretPosition + (left ? -1 : 1));
        if (shift) {
            ExtendSelection();
        } else {
            if (selectionEnd != -1)
                SetCaretPosition(left ? std::min(selectionStart, selectionEnd)
                                      : std::max(selectionStart, selectionEnd));
            // The anchor follows the caret also without a selection: left where the caret was before this
            // key, it would make a later Shift+arrow select the characters the caret has since passed.
            ClearSelection();
        }
        EnsureCaretVisible();
        return 1;
    }
    case NKeyCode::Delete: {
        if (!editable) break;
        auto write = LockExclusive();
        if (selectionEnd == -1) {
            if (caretPosition < text.Length()) text = EditRemove(text, caretPosition, 1);
        } else {
            DeleteSelection();
        }
        FinishEdit();
        return 1;
    }
    case editKeyA: {
        if (!ctrl) break;
        auto write = LockExclusive();
        selectionStart = 0;
        SetCaretPosition(text.Length());
        ExtendSelection();
        Invalidate();
        return 1;
    }
    case editKeyC:
        if (!ctrl || !Has(ClipboardEnabled)) break;
        Copy();
        return 1;
    case editKeyV:
        if (!ctrl || !editable || !Has(ClipboardEnabled)) break;
        Paste();
        return 1;
    default: break;
    }
    // Typing never triggers shortcuts.
    if (editable && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return 1;
    return NControl::OnEvent(event);
}

int32_t NEdit::OnKeyUp(NSystemEvent* event) {
    if (!Has(ReadOnly)) {
        const uint32_t key = event->key;
        const bool used = key == NKeyCode::Backspace || key == NKeyCode::Space || key == NKeyCode::End ||
                          key == NKeyCode::Home || key == NKeyCode::Left || key == NKeyCode::Right ||
                          key == NKeyCode::Delete || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ||
                          (key == NKeyCode::Enter && (Has(MultiLine) || enterEvent.HandlerCount() > 0)) ||
                          ((key == NKeyCode::Up || key == NKeyCode::Down) && Has(MultiLine));
        if (used) return 1;
    }
    return NControl::OnEvent(event);
}

// ---- Clipboard and context menu ------------------------------------------------------------------------------

void NEdit::Copy() {
    NString failure;
    {
        auto hold = LockShared();
        int32_t first = 0;
        int32_t last = 0;
        // An empty selection copies nothing: writing the empty text would wipe what the user had put on
        // the clipboard.
        if (!SelectedCharacters(first, last) || last < first) return;
        const NString copied = text.Mid(first, last - first + 1);
        try {
            // The lent block lives as long as copied, past the call.
            NClipboard::SetData(NClipboard::UnicodeTextFormat, copied.ToUTF16Data(true));
            return;
        } catch (const NException& error) {
            failure = error.Message();
        }
    }
    ShowClipboardError(failure);
}

void NEdit::Paste() {
    NString failure;
    {
        auto hold = LockExclusive();
        try {
            const NString pasted = NClipboard::GetText();
            DeleteSelection();
            InsertPasted(pasted);
            return;
        } catch (const NException& error) {
            // Nothing to paste (or no clipboard): the selection stays.
            failure = error.Message();
        }
    }
    ShowClipboardError(failure);
}

void NEdit::ShowClipboardError(const NString& message) {
    // The box runs its own loop: it is shown after the window lock was let go, so that other threads are not
    // kept waiting on the window while the user reads it. The edit is left as it was.
    NWindows* root = NWindows::Root();
    if (root != nullptr && root->showError != nullptr)
        root->showError(NContentData::CreateSharedFromString(message, 24), this);
}

void NEdit::InsertPasted(const NString& pasted) {
    if (text.Length() >= maxLength) return;
    const int32_t room = maxLength - text.Length();
    NString kept;
    for (int32_t i = 0; i < pasted.Length() && kept.Length() < room; ++i) {
        char16_t c = pasted[i];
        if (!Has(MultiLine) && c <= 32) c = u' ';
        if (charFilter->IsAllowed(&c)) kept.Append(c);
    }
    const int32_t at = std::min(caretPosition, text.Length());
    text = EditInsert(text, at, kept);
    SetCaretPosition(at + kept.Length());
    selectionStart = caretPosition;
    UpdateLines();
    Invalidate();
    PostChanged();
}

NMenu* NEdit::BuildContextMenu() {
    auto hold = LockShared();
    if (contextMenu_ != nullptr) contextMenu_->closed.RemoveTarget(this);
    contextMenu_ = std::make_unique<NMenu>(nullptr, NString());
    const bool selected = selectionEnd != -1;
    const bool editable = !Has(ReadOnly);
    const bool clipboard = Has(ClipboardEnabled);
    const struct {
        const char* text;
        NStdIcon icon;
        bool enabled;
    } rows[] = {{"Copy", NStdIcon::ClipboardCopy, selected && clipboard},
                {"Paste", NStdIcon::ClipboardPaste, editable && clipboard},
                {"Cut", NStdIcon::Delete, editable && selected},
                {"Clear", NStdIcon::Cancel, editable && !text.IsEmpty()}};
    uint64_t value = 0;
    for (const auto& row : rows) {
        std::unique_ptr<NMenuItem> item = NMenuItem::CreateWithIcon(TranslateText(NString(row.text), NString()),
                                                                    static_cast<int32_t>(row.icon), value++);
        item->SetEnabled(row.enabled);
        contextMenu_->AddItem(std::move(item));
    }
    NEventBase::ConnectMember(&contextMenu_->closed, this, &NEdit::OnContextMenuClosed);
    return contextMenu_.get();
}

void NEdit::OnContextMenuClosed(NOnNotifyParams*) {
    if (contextMenu_ != nullptr) RunContextCommand(contextMenu_->resultValue);
}

void NEdit::RunContextCommand(int64_t value) {
    // Copy and Paste lock for themselves and show a failure's box after letting go: held here, the window
    // would stay locked against every other thread while the user reads it.
    if (value == 0) return Copy();
    if (value == 1) return Paste();
    auto hold = LockExclusive();
    switch (value) {
    case 2:
        DeleteSelection();
        ClearSelection();
        Invalidate();
        PostChanged();
        break;
    case 3:
        SetText(NString());
        Invalidate();
        PostChanged();
        break;
    default: break;
    }
}

// ---- NMultiLineEdit ----------------------------------------------------------------------------------------

NMultiLineEdit::NMultiLineEdit(NControl* parent, const NString& id, const NString& initialText, bool withKeyboardButton)
    : NEdit(parent, id, initialText, withKeyboardButton) {
    SetMultiLine(true);
    layoutRatioY = 100;
}
