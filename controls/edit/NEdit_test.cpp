// The edit control: its text model (limits, caret, selection, insertion and deletion), line breaking and
// scrolling, keyboard and mouse input through the off-screen window system, the clipboard, the context
// menu, painting (recorded draw calls), definitions, saved state and help.

#include "controls/edit/NEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/edit/NEditCreators.h"
#include "controls/menus/NMenu.h"
#include "controls/scrolling/NScrollBar.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/text/NFont.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;

// The shortcut letters C and V (virtual-key codes).
constexpr uint32_t editTestKeyC = 67;
constexpr uint32_t editTestKeyV = 86;

std::string EditUtf8(const NString& text) { return NXMLTestSupport::Utf8(text); }

// Counts the posted change and enter events of an edit.
class EditEventCounter : public NEventTarget {
public:
    void Watch(NEdit* edit) {
        NEventBase::ConnectMember(&edit->changed, this, &EditEventCounter::OnChanged);
        NEventBase::ConnectMember(&edit->enterEvent, this, &EditEventCounter::OnEnter);
    }
    void OnChanged(NOnNotifyParams*) { ++changes; }
    void OnEnter(NOnNotifyParams*) { ++enters; }
    int32_t changes = 0;
    int32_t enters = 0;
};

class Edits : public ::testing::Test {
protected:
    Edits() : session(new NTestStyle), system(session.System()) {
        RegisterEditCreators();
        window = MakeWindow(u"window", 0, 0, 300, 200);
    }
    ~Edits() override { window.reset(); }

    // A single-line edit (or multi-line) at 10, 10 of a shown window, holding the focus.
    NEdit* Shown(const char16_t* text, bool multiLine = false, int32_t w = 160, int32_t h = 20) {
        edit = multiLine ? AddChild<NMultiLineEdit>(window.get(), u"edit", 10, 10, w, h)
                         : AddChild<NEdit>(window.get(), u"edit", 10, 10, w, h);
        edit->SetText(NString(text));
        counter.Watch(edit);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        edit->SetFocus();
        EXPECT_TRUE(Drain(system));
        counter.changes = 0;
        return edit;
    }
    // A key press and release with modifiers held.
    void Press(uint32_t key, uint8_t modifiers = 0) {
        system.SetInputState(modifiers);
        Key(system, window.get(), key);
        ASSERT_TRUE(Drain(system));
        system.SetInputState(0);
    }
    void Type(const char16_t* characters) {
        for (const char16_t* c = characters; *c != 0; ++c) {
            NSystemEvent event;
            event.type = NSystemEvent::Character;
            event.character = *c;
            Inject(system, window.get(), event);
        }
        ASSERT_TRUE(Drain(system));
    }
    std::string Text() const { return EditUtf8(edit->GetText()); }
    NFont& Font() { return *edit->GetTextFont(); }
    int32_t Width(const char16_t* text) { return Font().GetTextWidth(NString(text)); }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NEdit* edit = nullptr;
    EditEventCounter counter;
};

// ---- Model ---------------------------------------------------------------------------------------------

TEST_F(Edits, NewEditDefaults) {
    NEdit e(window.get(), u"e");
    EXPECT_EQ(e.selectionEnd, -1);
    EXPECT_FALSE(e.HasSelection());
    EXPECT_EQ(e.caretPosition, 0);
    EXPECT_EQ(e.maxLength, 2147483647);
    EXPECT_EQ(e.charFilter, &NCharFilter::AllFilter::Instance);
    EXPECT_TRUE(e.Has(NEdit::WrapLines));
    EXPECT_TRUE(e.Has(NEdit::ClipboardEnabled));
    EXPECT_FALSE(e.Has(NEdit::MultiLine) || e.Has(NEdit::ReadOnly) || e.Has(NEdit::CenterText));
    EXPECT_FALSE(e.verticalScrollBar->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(e.horizontalScrollBar->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(e.verticalScrollBar->id, NString("VScrollBar"));
    EXPECT_EQ(e.horizontalScrollBar->id, NString("HScrollBar"));
    EXPECT_EQ(e.controlType, NControlType::Edit);
    EXPECT_EQ(e.layoutRatioY, 0);
    EXPECT_EQ(e.GetGrowDirections(), 1);
    EXPECT_EQ(e.GetCursorAt(0, 0), int32_t(NStdCursor::IBeam));
    NMultiLineEdit m(window.get(), u"m");
    EXPECT_TRUE(m.Has(NEdit::MultiLine));
    EXPECT_EQ(m.layoutRatioY, 100);
    EXPECT_EQ(m.GetGrowDirections(), 3);
}

TEST_F(Edits, MaxLengthCutsOnlyLongerTexts) {
    struct Case {
        int32_t limit;
        const char* text;
    };
    const Case cases[] = {{3, "abc"}, {6, "abcdef"}, {100, "abcdef"}, {0, ""}, {-1, "abcdef"}};
    for (const Case& c : cases) {
        NEdit e(window.get(), u"e", NString("abcdef"));
        e.SetCaretPosition(6);
        e.SetMaxLength(c.limit);
        EXPECT_EQ(EditUtf8(e.GetText()), c.text) << c.limit;
        EXPECT_EQ(e.maxLength, c.limit);
        EXPECT_LE(e.caretPosition, e.GetText().Length());
    }
}

TEST_F(Edits, CaretSelectionAndDisplayText) {
    NEdit e(window.get(), u"e", NString("0123456789"));
    struct Caret {
        int32_t asked, got;
    };
    for (const Caret& c : {Caret{-3, 0}, Caret{1000, 10}, Caret{4, 4}}) {
        e.SetCaretPosition(c.asked);
        EXPECT_EQ(e.caretPosition, c.got) << c.asked;
    }
    struct Range {
        const char* text;
        int32_t start, end, first, last;
    };
    const Range ranges[] = {{"0123456789", 5, 2, 2, 4},
                            {"0123456789", 2, 5, 2, 4},
                            {"", 5, 2, -1, -1},
                            {"0123456789", 8, 20, 8, 9},
                            {"0123456789", 3, 3, 3, 2}};
    for (const Range& r : ranges) {
        NEdit s(window.get(), u"s", NString(r.text));
        s.SetSelection(r.start, r.end);
        EXPECT_EQ(s.selectionStart, r.start);
        EXPECT_EQ(s.selectionEnd, r.end);
        int32_t first = 0;
        int32_t last = 0;
        s.GetSelectionRange(first, last);
        EXPECT_EQ(first, r.first) << r.start << " " << r.end;
        EXPECT_EQ(last, r.last) << r.start << " " << r.end;
    }
    NEdit p(window.get(), u"p", NString("abc"));
    p.passwordChar = u'*';
    EXPECT_EQ(EditUtf8(p.GetDisplayText()), "***");
    EXPECT_EQ(EditUtf8(p.GetText()), "abc");
    p.SetMultiLine(true);
    EXPECT_EQ(EditUtf8(p.GetDisplayText()), "abc");
}

TEST_F(Edits, SetTextTakesEveryOtherTextEvenOneThatDiffersOnlyInCaseOrAccents) {
    NEdit e(window.get(), u"e", NString("Hello"));
    e.SetCaretPosition(5);
    e.SetSelection(1, 3);
    e.SetText(NString("Hello"));
    EXPECT_EQ(e.selectionEnd, 3);  // the same text: nothing happened
    e.SetText(NString("HELLO"));
    EXPECT_EQ(EditUtf8(e.GetText()), "HELLO");
    EXPECT_EQ(e.selectionEnd, -1);
    e.SetText(NString(u"H\u00C9LLO"));
    EXPECT_EQ(e.GetText(), NString(u"H\u00C9LLO"));
    e.SetText(NString("Hi"));
    EXPECT_EQ(EditUtf8(e.GetText()), "Hi");
    EXPECT_EQ(e.caretPosition, 2);
    EXPECT_EQ(e.selectionEnd, -1);
    EXPECT_EQ(e.selectionStart, 2);
}

TEST_F(Edits, DeleteSelectionAndInsertChar) {
    struct Case {
        const char* text;
        int32_t caret, start, end;  // end -1: no selection
        char16_t typed;             // 0: only DeleteSelection
        const char* result;
        int32_t caretAfter;
    };
    const Case cases[] = {
        {"abcdef", 3, 0, -1, 0, "abcdef", 3},
        {"abcdef", 5, 1, 4, 0, "aef", 1},
        {"abcdef", 1, 4, 1, 0, "aef", 1},
        {"abcdef", 2, 2, 2, 0, "abcdef", 2},
        {"abcdef", 2, 0, -1, u'X', "abXcdef", 3},
        {"abcdef", 5, 1, 4, u'X', "aXef", 2},
        {"", 0, 0, -1, u'Q', "Q", 1},
        {"abcdef", 0, 0, 100, 0, "", 0},
        {"abcdef", 3, -5, 2, 0, "cdef", 0},
    };
    for (const Case& c : cases) {
        NEdit e(window.get(), u"e", NString(c.text));
        e.SetCaretPosition(c.caret);
        e.SetSelection(c.start, c.end);
        if (c.typed != 0) {
            e.InsertChar(c.typed);
        } else {
            e.DeleteSelection();
        }
        EXPECT_EQ(EditUtf8(e.GetText()), c.result) << c.text << " " << c.start << " " << c.end;
        EXPECT_EQ(e.caretPosition, c.caretAfter) << c.text;
        // Without a selection DeleteSelection leaves the anchor alone.
        EXPECT_EQ(e.selectionStart, c.typed == 0 && c.end == -1 ? c.start : c.caretAfter) << c.text;
        EXPECT_EQ(e.selectionEnd, -1) << c.text;
    }
}

// ---- Lines and scrolling ------------------------------------------------------------------------------------

TEST_F(Edits, LineBreaking) {
    NMultiLineEdit e(window.get(), u"e");
    NFont& font = *e.GetTextFont();
    // The wrapped fit's limit is the area's width less one: "abc d" just fits, "abc de" does not.
    const int32_t fiveWide = font.GetTextWidth(NString("abc d"));
    struct Case {
        bool wrap;
        const char16_t* text;
        std::vector<std::pair<int32_t, int32_t>> lines;
    };
    const Case cases[] = {
        {false, u"ab\n", {{0, 2}, {3, 0}}},
        {false, u"ab", {{0, 2}}},
        {false, u"", {{0, 0}}},
        {false, u"ab\n\ncd", {{0, 2}, {3, 0}, {4, 2}}},
        {true, u"abc def", {{0, 3}, {4, 3}}},
        {true, u"ab\n", {{0, 2}, {3, 0}}},
        {true, u"a\nb", {{0, 1}, {2, 1}}},
        // A word longer than the area breaks inside it and keeps every character.
        {true, u"abcdefghij", {{0, 5}, {5, 5}}},
    };
    for (const Case& c : cases) {
        e.clientRect = NRect{0, 0, fiveWide, 99};
        e.SetWrapLines(c.wrap);
        e.text = NString(c.text);
        e.UpdateLines();
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const NEdit::Line& line : e.lines) got.emplace_back(line.start, line.length);
        if (c.wrap && EditUtf8(NString(c.text)) == "abcdefghij") {
            // How many letters fit depends on the font: every line but the last is full, none is lost.
            int32_t total = 0;
            for (auto& [start, length] : got) total += length;
            EXPECT_EQ(total, 10);
            EXPECT_GE(got.size(), 2u);
            continue;
        }
        EXPECT_EQ(got, c.lines) << EditUtf8(NString(c.text)) << " wrap " << c.wrap;
    }
    // A text area narrower than any character still ends, one character a line.
    e.clientRect = NRect{0, 0, 0, 99};
    e.text = NString("abc");
    e.SetWrapLines(true);
    e.UpdateLines();
    EXPECT_EQ(e.lines.Count(), 3);
    // Whole lines that fit the area's height.
    e.clientRect = NRect{0, 0, 99, 49};
    e.UpdateLines();
    EXPECT_EQ(e.visibleLineCount, 50 / font.LineHeight());
    // No room at all: no lines.
    e.clientRect = NRect{0, 0, -1, 49};
    e.UpdateLines();
    EXPECT_EQ(e.lines.Count(), 0);
}

TEST_F(Edits, MultiLineScrollsToTheCaret) {
    Shown(u"", true, 160, 60);
    const int32_t h = Font().LineHeight();
    NString many;
    for (int32_t i = 0; i < 20; ++i) many += NString::Printf("line%d\n", i);
    edit->SetText(many);
    edit->UpdateLines();
    ASSERT_EQ(edit->lines.Count(), 21);
    const int32_t shown = edit->visibleLineCount;
    ASSERT_GT(shown, 0);
    EXPECT_EQ(shown, (edit->clientRect.bottom - edit->clientRect.top + 1) / h);
    EXPECT_TRUE(edit->verticalScrollBar->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(edit->horizontalScrollBar->GetFlag(NControlFlag::Visible));  // wrapping
    edit->SetCaretPosition(many.Length());
    edit->EnsureCaretVisible();
    EXPECT_EQ(edit->GetCaretLine(), 20);
    EXPECT_EQ(edit->firstVisibleLine, 20 - shown + 1);
    EXPECT_EQ(edit->verticalScrollBar->GetPosition(), edit->firstVisibleLine);
    edit->SetCaretPosition(0);
    edit->EnsureCaretVisible();
    EXPECT_EQ(edit->firstVisibleLine, 0);
    // Down and Up move a line keeping the x; Page Down moves by the visible count.
    edit->SetCaretPosition(2);
    Press(NKeyCode::Down);
    EXPECT_EQ(edit->caretPosition, 6 + 2);
    Press(NKeyCode::PageDown);
    EXPECT_EQ(edit->GetCaretLine(), 1 + shown);
    Press(NKeyCode::Up, NSystemEvent::Shift);
    EXPECT_EQ(edit->GetCaretLine(), shown);
    EXPECT_NE(edit->selectionEnd, -1);
    // The scroll bar moves the view.
    edit->verticalScrollBar->SetPosition(5, true);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->firstVisibleLine, 5);
}

TEST_F(Edits, UnwrappedTextScrollsSideways) {
    Shown(u"", true, 120, 60);
    edit->SetWrapLines(false);
    edit->SetText(NString("short\na much longer line than the area is wide"));
    EXPECT_TRUE(edit->horizontalScrollBar->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(edit->maxLineWidth, Width(u"a much longer line than the area is wide"));
    const NRect area = edit->GetTextRect(edit->clientRect);
    const int32_t w = area.right - area.left + 1;
    edit->SetCaretPosition(edit->GetText().Length());
    edit->EnsureCaretVisible();
    EXPECT_EQ(edit->horizontalScroll, edit->maxLineWidth - w + 1);
    edit->SetCaretPosition(0);
    edit->EnsureCaretVisible();
    EXPECT_EQ(edit->horizontalScroll, 0);
}

TEST_F(Edits, SingleLineScrollsByCharacters) {
    Shown(u"", false, 60, 20);
    edit->SetText(NString("abcdefghijklmnopqrstuvwxyz"));
    const NRect area = edit->GetTextRect(edit->clientRect);
    edit->SetCaretPosition(26);
    window->Invalidate();
    ASSERT_TRUE(Drain(system));
    const int32_t first = edit->horizontalScroll;
    EXPECT_GT(first, 0);
    // The text from the first visible character to the caret fits; one more would not.
    EXPECT_LE(Width(u"abcdefghijklmnopqrstuvwxyz" + first), area.right - area.left);
    EXPECT_GT(Width(u"abcdefghijklmnopqrstuvwxyz" + first - 1), area.right - area.left);
    // Home puts the view back at the start.
    Press(NKeyCode::Home);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->horizontalScroll, 0);
}

TEST_F(Edits, PositionFromPoint) {
    Shown(u"abc\ndefgh", true, 160, 60);
    const int32_t h = Font().LineHeight();
    const NRect area = edit->GetTextRect(edit->clientRect);
    struct Case {
        int32_t x, y, position;
    };
    const Case cases[] = {
        {area.left, area.top, 0},
        {area.left + Width(u"ab") + 1, area.top, 2},
        {area.left + 150, area.top, 3},  // right of the line: its end
        {area.left + Width(u"d") + 1, area.top + h, 5},
        {area.left + 150, area.top + 5 * h, 9},  // below the last line: the last line
        {area.left - 20, area.top, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(edit->PositionFromPoint(c.x, c.y), c.position) << c.x << "," << c.y;
    edit->SetCenterText(true);
    edit->SetCaretPosition(7);
    EXPECT_EQ(edit->PositionFromPoint(area.left, area.top), 7);
}

// ---- Keyboard --------------------------------------------------------------------------------------------

TEST_F(Edits, KeysEditAndMove) {
    const uint8_t shift = NSystemEvent::Shift;
    const uint8_t ctrl = NSystemEvent::Ctrl;
    struct Step {
        uint32_t key;
        uint8_t modifiers;
        const char* text;
        int32_t caret;
        int32_t selectionEnd;
    };
    struct Case {
        const char16_t* text;
        int32_t caret;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {u"abcdef", 3, {{NKeyCode::Backspace, 0, "abdef", 2, -1}, {NKeyCode::Delete, 0, "abef", 2, -1}}},
        {u"abcdef",
         0,
         {{NKeyCode::Backspace, 0, "abcdef", 0, -1},
          {NKeyCode::End, 0, "abcdef", 6, -1},
          {NKeyCode::Delete, 0, "abcdef", 6, -1}}},
        {u"abcdef",
         2,
         {{NKeyCode::Right, shift, "abcdef", 3, 3},
          {NKeyCode::Right, shift, "abcdef", 4, 4},
          {NKeyCode::Right, shift, "abcdef", 5, 5},
          {NKeyCode::Left, 0, "abcdef", 2, -1}}},
        {u"abcdef", 2, {{NKeyCode::End, shift, "abcdef", 6, 6}, {NKeyCode::Right, 0, "abcdef", 6, -1}}},
        {u"abcdef",
         2,
         {{NKeyCode::Right, shift, "abcdef", 3, 3},
          {NKeyCode::Right, shift, "abcdef", 4, 4},
          {NKeyCode::Right, shift, "abcdef", 5, 5},
          {NKeyCode::Right, 0, "abcdef", 5, -1}}},
        {u"abcdef", 4, {{NKeyCode::Home, shift, "abcdef", 0, 0}, {NKeyCode::Backspace, 0, "ef", 0, -1}}},
        {u"abcdef", 1, {{NKeyCode::A, ctrl, "abcdef", 6, 6}, {NKeyCode::Delete, 0, "", 0, -1}}},
        {u"ab", 1, {{NKeyCode::Tab, ctrl, "a\tb", 2, -1}}},
        {u"ab", 1, {{NKeyCode::Enter, 0, "ab", 1, -1}}},  // single-line, no handler: nothing
    };
    for (const Case& c : cases) {
        Shown(c.text);
        edit->SetCaretPosition(c.caret);
        edit->ClearSelection();
        for (const Step& s : c.steps) {
            Press(s.key, s.modifiers);
            EXPECT_EQ(Text(), s.text) << EditUtf8(NString(c.text)) << " key " << s.key;
            EXPECT_EQ(edit->caretPosition, s.caret) << EditUtf8(NString(c.text)) << " key " << s.key;
            EXPECT_EQ(edit->selectionEnd, s.selectionEnd) << EditUtf8(NString(c.text)) << " key " << s.key;
        }
        window.reset();
        window = MakeWindow(u"window", 0, 0, 300, 200);
    }
}

// Arrows without Shift carry the anchor along, so that Shift then selects from the caret.
TEST_F(Edits, ArrowsCarryTheAnchor) {
    Shown(u"abcdef");
    edit->SetCaretPosition(5);
    edit->ClearSelection();
    Press(NKeyCode::Left);
    Press(NKeyCode::Left);
    Press(NKeyCode::Left, NSystemEvent::Shift);
    EXPECT_EQ(edit->selectionStart, 3);
    EXPECT_EQ(edit->selectionEnd, 2);
    Press(NKeyCode::Right);
    Press(NKeyCode::Right, NSystemEvent::Shift);
    EXPECT_EQ(edit->selectionStart, 3);
    EXPECT_EQ(edit->selectionEnd, 4);
}

TEST_F(Edits, TypingObeysLimitAndFilter) {
    Shown(u"");
    Type(
        u"ab\x01"
        u"c");
    EXPECT_EQ(Text(), "abc");  // the control character is dropped
    EXPECT_EQ(counter.changes, 3);
    edit->SetMaxLength(4);
    Type(u"de");
    EXPECT_EQ(Text(), "abcd");
    // At the limit even a selection is not replaced by typing.
    edit->SetSelection(0, 2);
    Type(u"x");
    EXPECT_EQ(Text(), "abcd");
    // Ctrl+Tab ignores the limit and the filter.
    edit->SetCharFilter(&NCharFilter::IntegerFilter::Instance);
    edit->ClearSelection();
    Press(NKeyCode::Tab, NSystemEvent::Ctrl);
    EXPECT_EQ(Text(), "abcd\t");
    edit->SetMaxLength(100);
    Type(u"1x-2");
    EXPECT_EQ(Text(), "abcd\t1-2");
    // Backspace at 0 changes nothing but still reports a change.
    edit->SetCaretPosition(0);
    counter.changes = 0;
    Press(NKeyCode::Backspace);
    EXPECT_EQ(Text(), "abcd\t1-2");
    EXPECT_EQ(counter.changes, 1);
}

TEST_F(Edits, EnterAndReadOnly) {
    Shown(u"ab");
    // Enter in a single-line edit: the enter event once it has a handler.
    Press(NKeyCode::Enter);
    EXPECT_EQ(counter.enters, 1);
    EXPECT_EQ(Text(), "ab");
    // Read-only: Ctrl+A still selects, Ctrl+C still copies; letters and deletions do nothing.
    edit->SetReadOnly(true);
    Press(NKeyCode::A, NSystemEvent::Ctrl);
    EXPECT_EQ(edit->selectionEnd, 2);
    Press(editTestKeyC, NSystemEvent::Ctrl);
    EXPECT_EQ(EditUtf8(NClipboard::GetText()), "ab");
    Press(NKeyCode::Delete);
    Type(u"x");
    Press(editTestKeyV, NSystemEvent::Ctrl);
    EXPECT_EQ(Text(), "ab");
    // Multi-line: Enter breaks the line.
    window.reset();
    window = MakeWindow(u"window", 0, 0, 300, 200);
    Shown(u"ab", true, 160, 60);
    edit->SetCaretPosition(1);
    Press(NKeyCode::Enter);
    EXPECT_EQ(Text(), "a\nb");
    EXPECT_EQ(edit->lines.Count(), 2);
}

TEST_F(Edits, KeyHandlingAnswers) {
    struct Case {
        uint32_t type;
        uint32_t key;
        bool readOnly;
        int32_t used;
    };
    const Case cases[] = {
        {NSystemEvent::KeyDown, 'Q', false, 1},
        {NSystemEvent::KeyDown, 'Q', true, 0},
        // Single-line: Up is passed on, and the base handler uses the arrows to move the focus.
        {NSystemEvent::KeyDown, NKeyCode::Up, false, 1},
        {NSystemEvent::KeyDown, NKeyCode::Enter, false, 0},  // no enter handler
        {NSystemEvent::KeyUp, NKeyCode::Enter, false, 0},
        {NSystemEvent::KeyUp, NKeyCode::Left, false, 1},
        {NSystemEvent::KeyUp, NKeyCode::Left, true, 1},  // read-only: passed on, the base uses arrow releases
        {NSystemEvent::KeyUp, 'Q', true, 0},
        {NSystemEvent::KeyUp, '7', false, 1},
        {NSystemEvent::KeyUp, NKeyCode::Up, false, 1},
        {NSystemEvent::Character, 'x', true, 1},
    };
    NEdit e(window.get(), u"e", NString("abc"));
    for (const Case& c : cases) {
        e.SetReadOnly(c.readOnly);
        NSystemEvent event;
        event.type = c.type;
        event.key = c.key;
        event.character = char16_t(c.key);
        EXPECT_EQ(e.OnEvent(&event) != 0, c.used != 0) << c.type << " " << c.key << " " << c.readOnly;
    }
    EXPECT_EQ(EditUtf8(e.GetText()), "abc");
}

// ---- Clipboard ----------------------------------------------------------------------------------------

TEST_F(Edits, ClipboardRoundTrip) {
    Shown(u"hello world");
    edit->SetCaretPosition(0);
    edit->ClearSelection();
    for (int32_t i = 0; i < 5; ++i) Press(NKeyCode::Right, NSystemEvent::Shift);
    Press(editTestKeyC, NSystemEvent::Ctrl);
    EXPECT_EQ(EditUtf8(NClipboard::GetText()), "hello");
    Press(NKeyCode::End);
    Press(editTestKeyV, NSystemEvent::Ctrl);
    EXPECT_EQ(Text(), "hello worldhello");
    EXPECT_EQ(edit->caretPosition, 16);
    EXPECT_EQ(counter.changes, 1);
    // A password edit copies the real text.
    edit->passwordChar = u'*';
    Press(NKeyCode::A, NSystemEvent::Ctrl);
    Press(editTestKeyC, NSystemEvent::Ctrl);
    EXPECT_EQ(EditUtf8(NClipboard::GetText()), "hello worldhello");
}

// The error boxes the edit asked the root for: the message and the owner of each, and whether the window
// was still held exclusively while the box would be open.
struct ShownErrors {
    std::vector<std::string> messages;
    std::vector<NControl*> owners;
    std::vector<int32_t> writeHolds;
};
ShownErrors shownErrors;

void RecordErrorBox(const NSharedContent& message, NControl* window) {
    shownErrors.messages.push_back(NXMLTestSupport::Utf8(message->GetText()));
    shownErrors.owners.push_back(window);
    shownErrors.writeHolds.push_back(window->GetWindowLock()->OwnWriteHolds());
}

// Pasting from an empty clipboard, by the keys or the context menu, shows the failure in the error box
// owned by the edit and leaves the edit as it was: its text, its selection, no change event.
TEST_F(Edits, APasteFromAnEmptyClipboardShowsTheErrorBox) {
    Shown(u"abcdef");
    session.Root().showError = &RecordErrorBox;
    shownErrors = ShownErrors();
    edit->SetSelection(1, 3);
    NClipboard::Clear();
    Press(editTestKeyV, NSystemEvent::Ctrl);
    edit->RunContextCommand(1);
    ASSERT_TRUE(Drain(system));
    ASSERT_EQ(shownErrors.messages.size(), 2u);
    for (size_t i = 0; i < shownErrors.messages.size(); ++i) {
        // The system's clipboard adds its own wording of the error.
        EXPECT_EQ(shownErrors.messages[i].rfind("No data present in clipboard. ", 0), 0u) << shownErrors.messages[i];
        EXPECT_EQ(shownErrors.owners[i], edit);
        // Other threads may read the window while the box is open.
        EXPECT_EQ(shownErrors.writeHolds[i], 0);
    }
    EXPECT_EQ(Text(), "abcdef");
    EXPECT_EQ(edit->selectionStart, 1);
    EXPECT_EQ(edit->selectionEnd, 3);
    EXPECT_EQ(counter.changes, 0);
}

TEST_F(Edits, PasteFiltersAndLimits) {
    struct Case {
        const char16_t* clip;
        bool multiLine;
        const NCharFilter::Interface* filter;
        int32_t limit;
        const char* start;
        int32_t selStart, selEnd;
        const char* result;
    };
    const NCharFilter::Interface* all = &NCharFilter::AllFilter::Instance;
    const NCharFilter::Interface* integer = &NCharFilter::IntegerFilter::Instance;
    const Case cases[] = {
        {u"one\ntwo", false, all, 100, "", 0, -1, "one two"},
        {u"one\ntwo", true, all, 100, "", 0, -1, "one\ntwo"},
        {u"a1b2-c3", false, integer, 100, "", 0, -1, "12-3"},
        {u"123456", false, all, 5, "ab", 0, -1, "123ab"},
        // At the limit: the selection goes first, then what fits.
        {u"xyz", false, all, 4, "abcd", 1, 3, "axyd"},
        {u"xyz", false, all, 4, "abcd", 0, -1, "abcd"},
    };
    for (const Case& c : cases) {
        NEdit e(window.get(), u"e", NString(c.start));
        e.SetMultiLine(c.multiLine);
        e.SetCharFilter(c.filter);
        e.SetMaxLength(c.limit);
        e.SetCaretPosition(c.selStart);
        e.SetSelection(c.selStart, c.selEnd);
        NClipboard::SetData(NClipboard::UnicodeTextFormat, NString::WidenToUTF16Data(NString(c.clip), true));
        e.Paste();
        EXPECT_EQ(EditUtf8(e.GetText()), c.result) << EditUtf8(NString(c.clip)) << " into " << c.start;
    }
}

TEST_F(Edits, ContextMenuItemsAndCommands) {
    struct Case {
        const char* text;
        bool readOnly, clipboard;
        int32_t selStart, selEnd;
        bool copy, paste, cut, clear;
    };
    const Case cases[] = {
        {"", false, true, 0, -1, false, true, false, false},
        {"abc", false, true, 0, 2, true, true, true, true},
        {"abc", true, true, 0, 2, true, false, false, false},
        {"abc", false, false, 0, -1, false, false, false, true},
    };
    for (const Case& c : cases) {
        NEdit e(window.get(), u"e", NString(c.text));
        e.SetReadOnly(c.readOnly);
        if (!c.clipboard) e.options &= uint8_t(~NEdit::ClipboardEnabled);
        e.SetSelection(c.selStart, c.selEnd);
        NMenu* menu = e.BuildContextMenu();
        ASSERT_EQ(menu->GetCount(), 4);
        const bool expected[] = {c.copy, c.paste, c.cut, c.clear};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(menu->GetItemAt(i)->IsEnabled(), expected[i]) << c.text << " item " << i;
            EXPECT_EQ(menu->GetItemAt(i)->value, uint64_t(i));
        }
    }
    // Cut removes the selection without copying; Clear empties the edit.
    NClipboard::SetData(NClipboard::UnicodeTextFormat, NString::WidenToUTF16Data(NString("kept"), true));
    NEdit e(window.get(), u"e", NString("abcdef"));
    EditEventCounter events;
    events.Watch(&e);
    e.SetSelection(1, 3);
    e.RunContextCommand(2);
    EXPECT_EQ(EditUtf8(e.GetText()), "adef");
    EXPECT_EQ(EditUtf8(NClipboard::GetText()), "kept");
    e.RunContextCommand(1);
    EXPECT_EQ(EditUtf8(e.GetText()), "akeptdef");
    e.RunContextCommand(-1);
    EXPECT_EQ(EditUtf8(e.GetText()), "akeptdef");
    e.RunContextCommand(3);
    EXPECT_EQ(EditUtf8(e.GetText()), "");
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(events.changes, 3);
}

TEST_F(Edits, RightClickShowsTheContextMenu) {
    Shown(u"abc");
    system.AdvanceClock(500);
    Mouse(system, window.get(), NSystemEvent::RightDown, edit->windowX + 5, edit->windowY + 5,
          NSystemEvent::RightButton);
    Mouse(system, window.get(), NSystemEvent::RightUp, edit->windowX + 5, edit->windowY + 5);
    ASSERT_TRUE(Drain(system));
    NMenu* menu = edit->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    bool visible = false;
    system.IsVisible(menu, visible);
    EXPECT_TRUE(visible);
    // Choosing "Clear" empties the edit.
    system.AdvanceClock(500);
    const NRect row = menu->GetItemRect(3);
    ASSERT_FALSE(row.IsEmpty());
    Mouse(system, menu, NSystemEvent::LeftDown, (row.left + row.right) / 2, (row.top + row.bottom) / 2,
          NSystemEvent::LeftButton);
    Mouse(system, menu, NSystemEvent::LeftUp, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Text(), "");
}

// ---- Mouse ----------------------------------------------------------------------------------------------

TEST_F(Edits, ClicksAndDragsPlaceTheCaret) {
    Shown(u"abcdef");
    const NRect area = edit->GetTextRect(edit->clientRect);
    const int32_t x0 = edit->windowX + area.left;
    const int32_t y = edit->windowY + (area.top + area.bottom) / 2;
    Click(system, window.get(), x0 + Width(u"ab") + 1, y);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->caretPosition, 2);
    EXPECT_EQ(edit->selectionEnd, -1);
    Mouse(system, window.get(), NSystemEvent::LeftDown, x0 + 1, y, NSystemEvent::LeftButton);
    Mouse(system, window.get(), NSystemEvent::MouseMove, x0 + Width(u"abcd") + 1, y, NSystemEvent::LeftButton);
    Mouse(system, window.get(), NSystemEvent::LeftUp, x0 + Width(u"abcd") + 1, y);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->caretPosition, 4);
    EXPECT_EQ(edit->selectionStart, 0);
    EXPECT_EQ(edit->selectionEnd, 4);
    // A move without a press selects nothing.
    Mouse(system, window.get(), NSystemEvent::MouseMove, x0 + 1, y);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->caretPosition, 4);
}

TEST_F(Edits, DoubleClickSelectsAWord) {
    struct Case {
        const char16_t* text;
        const char16_t* before;  // the text left of the click
        int32_t start, end;
    };
    const Case cases[] = {
        {u"one caf\u00e9s two", u"one ca", 4, 9},  // an accented letter belongs to the word
        {u"one  two", u"one ", 4, 4},              // between two blanks: an empty selection
        {u"\u03b1\u03b2 xy", u"\u03b1", 1, 1},     // Greek letters are not word characters
    };
    for (const Case& c : cases) {
        Shown(c.text);
        const NRect area = edit->GetTextRect(edit->clientRect);
        const int32_t x = edit->windowX + area.left + Width(c.before) + 1;
        // Clicks just after the previous window went belong to it: let that time pass.
        system.AdvanceClock(500);
        DoubleClick(system, window.get(), x, edit->windowY + (area.top + area.bottom) / 2);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(edit->selectionStart, c.start) << EditUtf8(NString(c.text));
        EXPECT_EQ(edit->selectionEnd, c.end) << EditUtf8(NString(c.text));
        EXPECT_EQ(edit->caretPosition, NString(c.before).Length());
        window.reset();
        window = MakeWindow(u"window", 0, 0, 300, 200);
    }
}

// ---- Caret blink and painting -----------------------------------------------------------------------------

TEST_F(Edits, CaretBlinksWhileFocused) {
    Shown(u"abc");
    EXPECT_EQ(edit->caretVisible, 1);
    EXPECT_TRUE(edit->GetFlag(NControlFlag::TimerRunning));
    system.AdvanceClock(NEdit::CaretBlinkMs);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->caretVisible, 0);
    system.AdvanceClock(NEdit::CaretBlinkMs);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->caretVisible, 1);
    auto* other = AddChild<NControl>(window.get(), u"other", 10, 100, 20, 20);
    other->SetFocus();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->caretVisible, 0);
    EXPECT_FALSE(edit->GetFlag(NControlFlag::TimerRunning));
    system.AdvanceClock(5 * NEdit::CaretBlinkMs);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->caretVisible, 0);
}

// A style drawer into a bitmap that records what the edit draws.
class EditDrawRecorder : public NDrawerUsingStyle<NDrawerToNBitmap> {
public:
    EditDrawRecorder(NBitmap* bitmap, NStyle* style, NControl* control)
        : NDrawerUsingStyle<NDrawerToNBitmap>(bitmap, style, control, NVisualState::Enabled, 0, false) {}
    void AlignedTextOut(NFont& font, NRect rect, const NString& text, uint8_t flags, const NColor& colour,
                        NColorOp op) override {
        texts.push_back(EditUtf8(text));
        textRects.push_back(rect);
        textFlags.push_back(flags);
        NDrawerUsingStyle<NDrawerToNBitmap>::AlignedTextOut(font, rect, text, flags, colour, op);
    }
    void FillRectangle(NRect rect, const NColor& colour, NColorOp op) override {
        if (op == NColorOp::Invert) inverted.push_back(rect);
        NDrawerUsingStyle<NDrawerToNBitmap>::FillRectangle(rect, colour, op);
    }
    void LineTo(NVector2DT<int> point, const NColor& colour, NColorOp op) override {
        if (op == NColorOp::Invert) caretEnds.push_back(point);
        NDrawerUsingStyle<NDrawerToNBitmap>::LineTo(point, colour, op);
    }
    std::vector<std::string> texts;
    std::vector<NRect> textRects;
    std::vector<uint8_t> textFlags;
    std::vector<NRect> inverted;
    std::vector<NVector2DT<int>> caretEnds;
};

TEST_F(Edits, PaintsTextSelectionAndCaret) {
    NEdit e(window.get(), u"e", NString("abcdef"));
    e.width = 100;
    e.height = 20;
    e.UpdateClientRects();
    const NRect area = e.GetTextRect(e.clientRect);
    NBitmap bitmap;
    bitmap.Resize(NVector2DT<int>{e.width, e.height}, false);
    NFont& font = *e.GetTextFont();
    auto w = [&](const char* s) { return font.GetTextWidth(NString(s)); };
    {
        e.SetSelection(1, 3);
        e.SetCaretPosition(3);
        e.caretVisible = 1;
        EditDrawRecorder drawer(&bitmap, window->GetStyle(), &e);
        e.Paint(drawer);
        EXPECT_EQ(drawer.texts, std::vector<std::string>{"abcdef"});
        EXPECT_EQ(drawer.textFlags, std::vector<uint8_t>{0x18});
        ASSERT_EQ(drawer.inverted.size(), 1u);
        EXPECT_EQ(drawer.inverted[0],
                  (NRect{area.left + w("a"), area.top, area.left + w("a") + w("bc") - 1, area.bottom}));
        ASSERT_EQ(drawer.caretEnds.size(), 1u);
        EXPECT_EQ(drawer.caretEnds[0].x, area.left + w("abc"));
    }
    {
        // The password form is drawn; a hidden caret is not.
        e.passwordChar = u'*';
        e.ClearSelection();
        e.caretVisible = 0;
        e.SetCenterText(true);
        EditDrawRecorder drawer(&bitmap, window->GetStyle(), &e);
        e.Paint(drawer);
        EXPECT_EQ(drawer.texts, std::vector<std::string>{"******"});
        EXPECT_EQ(drawer.textFlags, std::vector<uint8_t>{0x19});
        EXPECT_TRUE(drawer.inverted.empty());
        EXPECT_TRUE(drawer.caretEnds.empty());
    }
    {
        // Empty and unfocused: only the hint.
        e.passwordChar = 0;
        e.SetText(NString());
        e.hintText = NString("type here");
        e.caretVisible = 1;
        EditDrawRecorder drawer(&bitmap, window->GetStyle(), &e);
        e.Paint(drawer);
        EXPECT_EQ(drawer.texts, std::vector<std::string>{"type here"});
        EXPECT_TRUE(drawer.caretEnds.empty());
        // Focused: only the caret.
        e.SetFocus();
        EditDrawRecorder focused(&bitmap, window->GetStyle(), &e);
        e.Paint(focused);
        EXPECT_EQ(focused.texts, std::vector<std::string>{""});
        EXPECT_EQ(focused.caretEnds.size(), 1u);
    }
}

// The hint of an empty edit stays painted while the focus is on the edit's own keyboard button: the picture
// of the edit then is the one it has while another control holds the focus.
TEST_F(Edits, TheHintStaysWhileTheKeyboardButtonHasTheFocus) {
    auto* hinted = new NEdit(window.get(), NString("hinted"), NString(), true);
    hinted->x = 10;
    hinted->y = 10;
    hinted->width = 160;
    hinted->height = 20;
    hinted->SetFlag(NControlFlag::AbsolutePosition);
    hinted->hintText = NString("type here");
    auto* other = AddChild<NEdit>(window.get(), u"other", 10, 60, 160, 20);
    other->SetFlag(NControlFlag::AbsolutePosition);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    ASSERT_NE(hinted->keyboardButton, nullptr);
    auto picture = [&] {
        EXPECT_TRUE(Drain(system));
        std::vector<uint32_t> pixels;
        const NRect text = hinted->GetTextRect(hinted->clientRect);
        for (int32_t y = text.top; y <= text.bottom; ++y)
            for (int32_t x = text.left; x <= text.right; ++x) {
                const NColor c = Pixel(system, window.get(), hinted->windowX + x, hinted->windowY + y);
                pixels.push_back(uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16);
            }
        return pixels;
    };
    other->SetFocus();
    const std::vector<uint32_t> withHint = picture();
    hinted->SetFocus();
    ASSERT_NE(picture(), withHint) << "focused, the edit shows no hint";
    Press(NKeyCode::Tab);
    ASSERT_TRUE(hinted->keyboardButton->IsFocused());
    EXPECT_EQ(picture(), withHint);
}

// An edit that loses the focus because it is disabled, with nothing else to take it, stops its caret: the blink
// timer ends and no caret is painted.
TEST_F(Edits, ADisabledEditStopsItsCaretEvenWithNothingToTakeTheFocus) {
    Shown(u"abc");
    ASSERT_TRUE(edit->IsFocused());
    ASSERT_GT(system.GetTimerInterval(edit), 0);
    edit->SetEnabled(false);
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_EQ(system.GetTimerInterval(edit), 0);
    EXPECT_EQ(edit->caretVisible, 0);
}

TEST_F(Edits, PaintsMultiLineSelectionPerLine) {
    NMultiLineEdit e(window.get(), u"e", NString("ab\ncde\nf"));
    e.width = 120;
    e.height = 80;
    e.UpdateClientRects();
    e.clientRect = NRect{0, 0, 99, 79};
    e.UpdateLines();
    ASSERT_EQ(e.lines.Count(), 3);
    NFont& font = *e.GetTextFont();
    const int32_t h = font.LineHeight();
    auto w = [&](const char* s) { return font.GetTextWidth(NString(s)); };
    e.SetSelection(1, 5);  // "b\ncd"
    e.SetCaretPosition(5);
    e.caretVisible = 1;
    NBitmap bitmap;
    bitmap.Resize(NVector2DT<int>{e.width, e.height}, false);
    EditDrawRecorder drawer(&bitmap, window->GetStyle(), &e);
    e.Paint(drawer);
    EXPECT_EQ(drawer.texts, (std::vector<std::string>{"ab", "cde", "f"}));
    ASSERT_EQ(drawer.inverted.size(), 2u);
    EXPECT_EQ(drawer.inverted[0], (NRect{w("a"), 0, w("ab") - 1, h - 1}));
    EXPECT_EQ(drawer.inverted[1], (NRect{0, h, w("cd") - 1, 2 * h - 1}));
    ASSERT_EQ(drawer.caretEnds.size(), 1u);
    EXPECT_EQ(drawer.caretEnds[0], (NVector2DT<int>{w("cd"), 2 * h - 1}));
}

// A word too long for the line breaks inside it and keeps all its letters, so the next line starts where the
// first ends; a click after the first line's end puts the caret there, and it shows once, at that end.
TEST_F(Edits, ACaretWhereAWordWrapsIsDrawnOnce) {
    Shown(u"", true, 160, 60);
    edit->StopCaretBlink();
    Type(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmn");
    ASSERT_GE(edit->lines.Count(), 2);
    const NEdit::Line first = edit->lines[0];
    ASSERT_EQ(edit->lines[1].start, first.start + first.length);
    const NRect area = edit->GetTextRect(edit->clientRect);
    const int32_t h = Font().LineHeight();
    const int32_t end = Font().GetTextWidth(edit->GetText().Mid(0, first.length));
    Click(system, window.get(), edit->windowX + area.left + end + 1, edit->windowY + area.top + h / 2);
    ASSERT_TRUE(Drain(system));
    ASSERT_EQ(edit->caretPosition, edit->lines[1].start);
    edit->caretVisible = 1;
    NBitmap bitmap;
    bitmap.Resize(NVector2DT<int>{edit->width, edit->height}, false);
    EditDrawRecorder drawer(&bitmap, window->GetStyle(), edit);
    edit->Paint(drawer);
    ASSERT_EQ(drawer.caretEnds.size(), 1u);
    EXPECT_EQ(drawer.caretEnds[0], (NVector2DT<int>{area.left + end, area.top + h - 1}));
}

TEST_F(Edits, HomeOrAClickOnALineAWordWrapsOntoKeepsTheCaretOnThatLine) {
    Shown(u"", true, 160, 80);
    edit->StopCaretBlink();
    Type(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx");
    ASSERT_GE(edit->lines.Count(), 3);
    ASSERT_EQ(edit->firstVisibleLine, 0);
    const NEdit::Line first = edit->lines[0];
    const NEdit::Line second = edit->lines[1];
    const NEdit::Line third = edit->lines[2];
    ASSERT_EQ(second.start, first.start + first.length);
    ASSERT_EQ(third.start, second.start + second.length);
    const NRect area = edit->GetTextRect(edit->clientRect);
    const int32_t h = Font().LineHeight();
    ASSERT_GE(edit->visibleLineCount, 3);
    // On the second line: its middle, and just left of the middle of its first letter.
    const int32_t onSecond = edit->windowY + area.top + h + h / 2;
    const int32_t middle = edit->windowX + area.left + Width(u"ab");
    const int32_t start =
        edit->windowX + area.left + std::max(Font().GetTextWidth(edit->GetText().Mid(second.start, 1)) / 2 - 1, 0);
    // The mouse on the second line, Home or not, then a key measured from there: the caret's index, its line
    // and where it is painted.
    enum Gesture { ClickAt, DragTo, DoubleClickAt };
    struct Case {
        Gesture mouse;  // DragTo: press in the middle, move to x
        int32_t x;
        bool home;
        uint32_t key;  // 0: none
        int32_t caret;
        int32_t line;
    };
    const Case cases[] = {{ClickAt, middle, true, 0, second.start, 1},
                          {ClickAt, middle, true, NKeyCode::End, second.start + second.length, 1},
                          {ClickAt, middle, true, NKeyCode::Up, first.start, 0},
                          {ClickAt, middle, true, NKeyCode::Down, third.start, 2},
                          {ClickAt, start, false, 0, second.start, 1},
                          {ClickAt, start, false, NKeyCode::End, second.start + second.length, 1},
                          {DragTo, start, false, 0, second.start, 1},
                          {DoubleClickAt, start, false, 0, second.start, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouse << " at " << c.x << (c.home ? " Home " : " ") << c.key);
        if (c.mouse == ClickAt) Click(system, window.get(), c.x, onSecond);
        if (c.mouse == DoubleClickAt) DoubleClick(system, window.get(), c.x, onSecond);
        if (c.mouse == DragTo) {
            Mouse(system, window.get(), NSystemEvent::LeftDown, middle, onSecond, NSystemEvent::LeftButton);
            Mouse(system, window.get(), NSystemEvent::MouseMove, c.x, onSecond, NSystemEvent::LeftButton);
            Mouse(system, window.get(), NSystemEvent::LeftUp, c.x, onSecond);
        }
        ASSERT_TRUE(Drain(system));
        if (c.home) {
            ASSERT_GT(edit->caretPosition, second.start);
            Press(NKeyCode::Home);
        }
        if (c.key != 0) Press(c.key);
        EXPECT_EQ(edit->caretPosition, c.caret);
        EXPECT_EQ(edit->GetCaretLine(), c.line);
        // The caret inverts what is under it: the pixels that change when it shows are the caret's.
        std::vector<NColor> hidden;
        std::vector<NVector2DT<int>> changed;
        for (int32_t shown = 0; shown <= 1; ++shown) {
            edit->caretVisible = shown;
            window->Invalidate();
            ASSERT_TRUE(Drain(system));
            size_t i = 0;
            for (int32_t y = area.top; y <= area.bottom; ++y)
                for (int32_t x = area.left; x <= area.right; ++x, ++i) {
                    const NColor pixel = Pixel(system, window.get(), edit->windowX + x, edit->windowY + y);
                    if (shown == 0) {
                        hidden.push_back(pixel);
                    } else if (!(pixel == hidden[i])) {
                        changed.push_back(NVector2DT<int>{x, y});
                    }
                }
        }
        const NEdit::Line line = edit->lines[c.line];
        const int32_t x = area.left + Font().GetTextWidth(edit->GetText().Mid(line.start, c.caret - line.start));
        std::vector<NVector2DT<int>> caret;
        for (int32_t y = area.top + c.line * h; y < area.top + (c.line + 1) * h; ++y)
            caret.push_back(NVector2DT<int>{x, y});
        EXPECT_EQ(changed, caret);
    }
}

// A click leaves a centred edit's caret where it is, on the line Home put it on.
TEST_F(Edits, AClickInACentredEditKeepsTheLineHomePutTheCaretOn) {
    Shown(u"", true, 160, 80);
    edit->StopCaretBlink();
    Type(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx");
    ASSERT_GE(edit->lines.Count(), 3);
    const NEdit::Line second = edit->lines[1];
    ASSERT_EQ(second.start, edit->lines[0].start + edit->lines[0].length);
    const NRect area = edit->GetTextRect(edit->clientRect);
    const int32_t h = Font().LineHeight();
    Click(system, window.get(), edit->windowX + area.left + Width(u"ab"), edit->windowY + area.top + h + h / 2);
    ASSERT_TRUE(Drain(system));
    Press(NKeyCode::Home);
    ASSERT_EQ(edit->GetCaretLine(), 1);
    edit->SetCenterText(true);
    Click(system, window.get(), edit->windowX + area.left + Width(u"ab"), edit->windowY + area.top + h / 2);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(edit->caretPosition, second.start);
    EXPECT_EQ(edit->GetCaretLine(), 1);
}

TEST_F(Edits, PaintedPixelsInvertTheSelection) {
    Shown(u"    ", false, 120, 24);
    edit->StopCaretBlink();
    edit->SetSelection(0, 4);
    window->Invalidate();
    ASSERT_TRUE(Drain(system));
    const NRect area = edit->GetTextRect(edit->clientRect);
    const NColor background = NTestStyle::FlatColor(NControlType::Edit, edit->GetVisualState());
    // Inside the selected blanks the background shows inverted; past them, unchanged.
    const int32_t y = edit->windowY + area.top + 1;
    const NColor selected = Pixel(system, window.get(), edit->windowX + area.left, y);
    const NColor after = Pixel(system, window.get(), edit->windowX + area.left + Width(u"    ") + 4, y);
    EXPECT_EQ(after, background);
    // Inverted (within the rounding of the blend).
    EXPECT_NEAR(selected.red, 255 - background.red, 1);
    EXPECT_NEAR(selected.green, 255 - background.green, 1);
    EXPECT_NEAR(selected.blue, 255 - background.blue, 1);
    EXPECT_GT(std::abs(selected.blue - background.blue), 100);
}

TEST_F(Edits, WheelScrollsAMultiLineEdit) {
    Shown(u"", true, 160, 40);
    NString many;
    for (int32_t i = 0; i < 30; ++i) many += NString::Printf("%d\n", i);
    edit->SetText(many);
    ASSERT_EQ(edit->firstVisibleLine, 0);
    const NRect area = edit->GetTextRect(edit->clientRect);
    // The wheel acts where the pointer is.
    const int32_t px = edit->windowX + area.left + 5;
    const int32_t py = edit->windowY + area.top + 5;
    Mouse(system, window.get(), NSystemEvent::MouseMove, px, py);
    Mouse(system, window.get(), NSystemEvent::Wheel, px, py, 0, -120);
    ASSERT_TRUE(Drain(system));
    EXPECT_GT(edit->firstVisibleLine, 0);
    EXPECT_EQ(edit->firstVisibleLine, edit->verticalScrollBar->GetPosition());
}

TEST_F(Edits, CopyStateFromAnotherEdit) {
    auto other = MakeWindow(u"keyboard", 0, 300, 200, 100);
    NMultiLineEdit source(other.get(), u"source", NString("line one\nline two"));
    source.SetWrapLines(false);
    source.SetCenterText(true);
    source.SetMaxLength(40);
    source.SetCharFilter(&NCharFilter::AlphaFilter::Instance);
    source.passwordChar = u'*';
    source.SetCaretPosition(5);
    source.SetSelection(2, 5);
    source.options &= uint8_t(~NEdit::ClipboardEnabled);
    source.minimalClientWidth = 120;
    source.minimalClientHeight = 48;
    NEdit target(window.get(), u"target", NString("old"));
    target.CopyStateFrom(source);
    EXPECT_EQ(EditUtf8(target.GetText()), "line one\nline two");
    EXPECT_EQ(target.caretPosition, 5);
    EXPECT_EQ(target.selectionStart, 2);
    EXPECT_EQ(target.selectionEnd, 5);
    EXPECT_EQ(target.maxLength, 40);
    EXPECT_EQ(target.charFilter, &NCharFilter::AlphaFilter::Instance);
    EXPECT_EQ(target.passwordChar, u'*');
    EXPECT_EQ(target.options, source.options);
    EXPECT_EQ(target.minimalClientWidth, 120);
    EXPECT_EQ(target.minimalClientHeight, 48);

    // The hint comes along, and a text that differs only in case is taken as it is.
    NEdit cased(window.get(), u"cased", NString("Line One\nLine Two"));
    source.hintText = NString("hint");
    cased.CopyStateFrom(source);
    EXPECT_EQ(EditUtf8(cased.GetText()), "line one\nline two");
    EXPECT_EQ(EditUtf8(cased.hintText), "hint");
}

// ---- Definitions, state, help -------------------------------------------------------------------------------

TEST_F(Edits, DefinitionsBuildEdits) {
    NXMLItem element;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(element, R"(<w>
        <edit id="a" readonly="1" centertext="1" maxlength="3" text="toolong" cursorpos="99" showchar="#x"
              selectionstart="1" selectionend="2" filter="INT"/>
        <multilineedit id="b" wraplines="0" text="x"/>
        <Edit id="c" filter="hex" multiline="1"/>
        <edit id="d" filter="Float" showchar="" text="12.5" cursorpos="2"/>
        </w>)"));
    NControl::NXmlLoader::LoadChildren(window.get(), &element, 0);
    ASSERT_EQ(window->children.Count(), 4);
    auto* a = dynamic_cast<NEdit*>(window->children[0]);
    auto* b = dynamic_cast<NMultiLineEdit*>(window->children[1]);
    auto* c = dynamic_cast<NEdit*>(window->children[2]);
    auto* d = dynamic_cast<NEdit*>(window->children[3]);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr && d != nullptr);
    EXPECT_EQ(a->id, NString("a"));
    EXPECT_TRUE(a->Has(NEdit::ReadOnly) && a->Has(NEdit::CenterText) && !a->Has(NEdit::MultiLine));
    EXPECT_EQ(a->maxLength, 3);
    EXPECT_EQ(EditUtf8(a->GetText()), "toolong");  // the limit was read before the text
    EXPECT_EQ(a->caretPosition, 7);
    EXPECT_EQ(a->passwordChar, u'#');
    EXPECT_EQ(a->selectionStart, 1);
    EXPECT_EQ(a->selectionEnd, 2);
    EXPECT_EQ(a->charFilter, &NCharFilter::IntegerFilter::Instance);
    EXPECT_TRUE(b->Has(NEdit::MultiLine));
    EXPECT_FALSE(b->Has(NEdit::WrapLines));
    EXPECT_EQ(b->layoutRatioY, 100);
    EXPECT_EQ(c->charFilter, &NCharFilter::AllFilter::Instance);
    EXPECT_TRUE(c->Has(NEdit::MultiLine));
    // No selection keys: the selection stays as it was, anchored at the caret.
    EXPECT_EQ(c->selectionEnd, -1);
    EXPECT_EQ(c->selectionStart, 0);
    EXPECT_EQ(d->caretPosition, 2);
    EXPECT_EQ(d->selectionStart, 2);
    EXPECT_EQ(d->selectionEnd, -1);
    EXPECT_EQ(d->charFilter, &NCharFilter::FloatFilter::Instance);
    EXPECT_EQ(d->passwordChar, 0);
}

TEST_F(Edits, StateKeepsTheRealText) {
    NEdit e(window.get(), u"e", NString("secret"));
    e.passwordChar = u'*';
    NXMLItem state;
    EXPECT_TRUE(e.SaveState(&state));
    EXPECT_EQ(EditUtf8(state.GetAttributeOrDefault(NString("text"), NString())), "secret");

    struct EditCallbackCount : NEventTarget {
        void OnCall(NOnNotifyParams*) { ++calls; }
        int32_t calls = 0;
    } count;
    NEdit restored(window.get(), u"r", NString("old"));
    restored.changedCallbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&count, &EditCallbackCount::OnCall));
    restored.LoadState(&state);
    EXPECT_EQ(EditUtf8(restored.GetText()), "secret");
    EXPECT_EQ(count.calls, 1);
    // A state without "text" keeps the text and is still reported.
    NXMLItem empty;
    restored.LoadState(&empty);
    EXPECT_EQ(EditUtf8(restored.GetText()), "secret");
    EXPECT_EQ(count.calls, 2);
    restored.changedCallbacks.RemoveTarget(&count);
}

TEST_F(Edits, HelpDescribesTheEdit) {
    NEdit e(window.get(), u"e");
    e.help = NString("Name of the preset");
    NXMLItem info;
    e.GetHelpInfo(info);
    EXPECT_EQ(EditUtf8(info.GetAttributeOrDefault(NString("info"), NString())), "Name of the preset");
    EXPECT_EQ(EditUtf8(info.GetAttributeOrDefault(NString("controlname"), NString())), "Edit");
    EXPECT_EQ(EditUtf8(info.GetAttributeOrDefault(NString("control"), NString())),
              "Edit control provides standard way to specify any kind of text string. It can have limited length "
              "or limited set of allowed characters. ");
    ASSERT_EQ(info.SubItemCount(), 5);
    EXPECT_EQ(EditUtf8(info.SubItem(3)->text), "<control>Ctrl+A</control> selects the whole text.");
}

}  // namespace
