// The on-screen keyboard on the off-screen window system: the panels and keys each character filter gives,
// the rows' staggering, typing into the target edit by clicking keys (automatic capitalisation, caps lock,
// editing keys), the painted keys, the edit's keyboard button with its window (opening, typing, copying
// back, replacing, placement in the work area) and the definitions that give edits the button.

#include "controls/edit/NKeyboardControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/edit/NComboEdit.h"
#include "controls/edit/NEdit.h"
#include "controls/edit/NEditCreators.h"
#include "controls/edit/NKeyboardIcons.h"
#include "controls/scrolling/NScrollBar.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;

std::string KeyboardTestUtf8(const NString& text) { return NXMLTestSupport::Utf8(text); }

// The first control with the id below root, depth first (root itself included); null when none.
NControl* KeyboardTestFind(NControl* root, const char* id) {
    if (root == nullptr) return nullptr;
    if (root->GetId() == NString(id)) return root;
    for (NControl* child : root->children)
        if (NControl* found = KeyboardTestFind(child, id)) return found;
    return nullptr;
}

// The ids of the controls of the keyboard's row of panels, in order.
std::vector<std::string> KeyboardTestPanels(NKeyboardControl& keyboard) {
    std::vector<std::string> ids;
    for (NControl* control : keyboard.layouts[2]->Controls()) ids.push_back(KeyboardTestUtf8(control->GetId()));
    return ids;
}

// Counts the change events of an edit.
class KeyboardTestChanges : public NEventTarget {
public:
    void Watch(NControl* control) { NEventBase::ConnectMember(&control->changed, this, &KeyboardTestChanges::On); }
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

class Keyboards : public ::testing::Test {
protected:
    Keyboards() : session(new NTestStyle), system(session.System()) {
        RegisterEditCreators();
        window = MakeWindow(u"window", 0, 0, 200, 100);
    }
    ~Keyboards() override { window.reset(); }

    // An edit over a keyboard for it, in a window shown at the size they need; the edit holds the focus.
    NKeyboardControl* Shown(const NCharFilter::Interface* filter = nullptr, bool multiLine = false) {
        edit = multiLine ? new NMultiLineEdit(window.get(), u"edit") : new NEdit(window.get(), u"edit");
        if (filter != nullptr) edit->SetCharFilter(filter);
        (new NLayoutTop(window.get()))->AddControl(edit);
        keyboard = NKeyboardControl::CreateForEdit(edit, window.get());
        window->SetClientControl(keyboard);
        window->ApplyStyleDefaultSizes();
        window->UpdateMinimalSize();
        window->SetSize(std::max(window->width, window->minimalWidth), std::max(window->height, window->minimalHeight));
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        edit->SetFocus();
        EXPECT_TRUE(Drain(system));
        return keyboard;
    }
    NControl* Key(const char* id, const char* panel = nullptr) {
        NControl* found = KeyboardTestFind(panel != nullptr ? KeyboardTestFind(keyboard, panel) : keyboard, id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    void ClickOn(NControl* control) {
        system.AdvanceClock(1000);  // never read as a double click
        Click(system, control->topWindow, control->windowX + 3, control->windowY + 3);
        ASSERT_TRUE(Drain(system));
    }
    // Clicks the key of each character of keys (digits, '.' and '-' on the digits panel).
    void Press(const char* keys) {
        for (const char* c = keys; *c != 0; ++c) {
            const char id[2] = {*c, 0};
            const bool digits = (*c >= '0' && *c <= '9') || *c == '.' || *c == '-';
            ClickOn(*c == ' ' ? Key("Spacebar") : Key(id, digits ? "Numbers" : nullptr));
        }
    }
    std::string Text() const { return KeyboardTestUtf8(edit->GetText()); }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NEdit* edit = nullptr;
    NKeyboardControl* keyboard = nullptr;
};

// ---- Key sets and layout ---------------------------------------------------------------------------------------

TEST_F(Keyboards, FiltersChooseThePanelsAndDisableRefusedKeys) {
    struct Case {
        const char* name;
        const NCharFilter::Interface* filter;
        std::vector<std::string> panels;
        const char* disabled;  // keys of the letters and digits panels that are disabled
        const char* enabled;
    };
    const std::vector<std::string> lettersAndDigits = {"SpecKeys1", "Letters", "spacer",
                                                       "Numbers",   "spacer",  "SpecKeys2"};
    const Case cases[] = {
        {"no filter",
         nullptr,
         {"SpecKeys1", "Letters", "spacer", "Numbers", "spacer", "SpecKeys2", "spacer", "SpecChar"},
         "",
         "QZ7.-"},
        {"all",
         &NCharFilter::AllFilter::Instance,
         {"SpecKeys1", "Letters", "spacer", "Numbers", "spacer", "SpecKeys2", "spacer", "SpecChar"},
         "",
         "AM0"},
        {"letters",
         &NCharFilter::LettersFilter::Instance,
         {"SpecKeys1", "Letters", "spacer", "spacer", "SpecKeys2"},
         "",
         "QM"},
        {"alpha", &NCharFilter::AlphaFilter::Instance, lettersAndDigits, "", "Q1.-"},
        {"alpha strict", &NCharFilter::AlphaStrictFilter::Instance, lettersAndDigits, ".-", "Q1"},
        {"hexadecimal", &NCharFilter::IntegerHexaFilter::Instance, lettersAndDigits, "GZQ.-", "ABF09"},
        {"integer", &NCharFilter::IntegerFilter::Instance, {"Numbers", "spacer", "SpecKeys2"}, ".", "-09"},
        {"float", &NCharFilter::FloatFilter::Instance, {"Numbers", "spacer", "SpecKeys2"}, "", ".-09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NKeyboardControl board(window.get(), NString("Keyboard"), c.filter, false);
        keyboard = &board;
        EXPECT_EQ(KeyboardTestPanels(board), c.panels);
        const bool letters = std::find(c.panels.begin(), c.panels.end(), "Letters") != c.panels.end();
        EXPECT_EQ(board.autoCaps, letters ? 1 : 0);
        EXPECT_EQ(board.capsLock, 0);
        for (const char* list : {c.disabled, c.enabled}) {
            for (const char* k = list; *k != 0; ++k) {
                const char id[2] = {*k, 0};
                const bool digits = (*k >= '0' && *k <= '9') || *k == '.' || *k == '-';
                NControl* key = Key(id, digits ? "Numbers" : "Letters");
                ASSERT_NE(key, nullptr);
                EXPECT_EQ(key->GetFlag(NControlFlag::Enabled), list == c.enabled) << id;
            }
        }
        // Tab and Enter only for a multi-line target.
        EXPECT_NE(KeyboardTestFind(&board, "BackSpace"), nullptr);
        EXPECT_NE(KeyboardTestFind(&board, "Delete"), nullptr);
        EXPECT_EQ(KeyboardTestFind(&board, "Tab"), nullptr);
        EXPECT_EQ(KeyboardTestFind(&board, "Enter"), nullptr);
    }
}

TEST_F(Keyboards, PanelsRowsAndKeysAreBuiltAsTheKeyboardNeedsThem) {
    NKeyboardControl board(window.get(), NString("Keyboard"), nullptr, true);
    keyboard = &board;
    EXPECT_EQ(board.controlType, NControlType::Empty);
    EXPECT_FALSE(board.GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(board.target, nullptr);
    EXPECT_EQ(board.extraTarget, nullptr);
    ASSERT_EQ(board.layouts.Count(), 3);
    EXPECT_EQ(board.layouts[0], static_cast<NLayout*>(board.topLayout));
    EXPECT_EQ(board.layouts[1], static_cast<NLayout*>(board.bottomLayout));
    EXPECT_EQ(Key("Letters")->layoutRatioX, 10);
    EXPECT_EQ(Key("Numbers")->layoutRatioX, 3);
    EXPECT_EQ(Key("Numbers")->minimalClientWidth, 0);
    for (NControl* spacer : board.layouts[2]->Controls()) {
        if (spacer->GetId() != NString("spacer")) continue;
        EXPECT_EQ(spacer->minimalClientWidth, 8);
        EXPECT_EQ(spacer->minimalClientHeight, 8);
    }
    // The caps options, in group order; automatic capitalisation starts ticked.
    ASSERT_EQ(board.capsModeGroup.members.Count(), 3);
    const char* const options[] = {"AutoCapsLock", "CapsLock", "NoCapsLock"};
    const char* const captions[] = {" Auto Caps ", " Caps Lock ", " Disabled "};
    for (int32_t i = 0; i < 3; ++i) {
        NCheckBox* box = board.capsModeGroup.members[i];
        EXPECT_EQ(KeyboardTestUtf8(box->GetId()), options[i]);
        EXPECT_EQ(KeyboardTestUtf8(box->GetContent()->GetText()), captions[i]);
        EXPECT_FALSE(box->GetFlag(NControlFlag::TabStop));
        EXPECT_EQ(box->GetState(), i == 0 ? 1 : 0);
    }
    // Rows: the keys text as id, the indents as the occupied borders, one key per character.
    struct Row {
        const char* keys;
        int32_t left, right;
    };
    for (const Row& row : {Row{"QWERTYUIOP", 0, 0}, Row{"ASDFGHJKL", 10, 10}, Row{"ZXCVBNM", 20, 30}, Row{"789", 0, 0},
                           Row{".,!?:", 0, 0}}) {
        SCOPED_TRACE(row.keys);
        NControl* line = Key(row.keys);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->controlType, NControlType::Empty);
        EXPECT_TRUE(line->GetFlag(NControlFlag::Passive));
        ASSERT_EQ(line->layouts.Count(), 2);
        auto* border = dynamic_cast<NLayoutOccupyBorder*>(line->layouts[0]);
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->left, row.left);
        EXPECT_EQ(border->right, row.right);
        EXPECT_EQ(border->top, 0);
        EXPECT_EQ(border->bottom, 0);
        ASSERT_EQ(line->children.Count(), int32_t(std::string(row.keys).size()));
        for (int32_t i = 0; i < line->children.Count(); ++i) {
            auto* key = dynamic_cast<NButton*>(line->children[i]);
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(NKeyboardControl::GetKeyCode(key), row.keys[i]);
            EXPECT_EQ(key->font, int32_t(NStdFont::Large1));
            EXPECT_FALSE(key->GetFlag(NControlFlag::TabStop));
            EXPECT_EQ(KeyboardTestUtf8(key->GetContent()->GetText()), std::string(1, row.keys[i]));
        }
    }
    // The space bar fills its container inside borders of 30 and 40 pixels.
    NControl* container = Key("SpacebarContainer");
    auto* spacebar = dynamic_cast<NButton*>(Key("Spacebar"));
    ASSERT_TRUE(container != nullptr && spacebar != nullptr);
    EXPECT_EQ(container->clientControl, spacebar);
    auto* border = dynamic_cast<NLayoutOccupyBorder*>(container->layouts[0]);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->left, 30);
    EXPECT_EQ(border->right, 40);
    EXPECT_EQ(NKeyboardControl::GetKeyCode(spacebar), 32);
    EXPECT_TRUE(spacebar->GetContent()->GetText().IsEmpty());
    // The editing keys and their codes.
    const std::pair<const char*, int32_t> editing[] = {{"BackSpace", 8}, {"Delete", 46}, {"Tab", 9}, {"Enter", 13}};
    NControl* block = Key("SpecKeys2");
    ASSERT_EQ(block->children.Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(KeyboardTestUtf8(block->children[i]->GetId()), editing[i].first);
        EXPECT_EQ(NKeyboardControl::GetKeyCode(block->children[i]), editing[i].second);
    }
    EXPECT_EQ(NKeyboardControl::GetKeyCode(&board), 0);
}

TEST_F(Keyboards, KeyIconsAreReadFromTheirBlocks) {
    NKeyboardControl board(window.get(), NString("Keyboard"), nullptr, false);
    EXPECT_EQ(sizeof keyboardEnterIconData, 544u);
    EXPECT_EQ(sizeof keyboardBackspaceIconData, 544u);
    EXPECT_EQ(sizeof editKeyboardIconData, 544u);
    EXPECT_EQ(board.enterIcon.Width(), 24);
    EXPECT_EQ(board.enterIcon.Height(), 12);
    EXPECT_EQ(board.backspaceIcon.Width(), 20);
    EXPECT_EQ(board.backspaceIcon.Height(), 5);
    NEdit withButton(window.get(), u"e", NString(), true);
    EXPECT_EQ(withButton.keyIcon.Width(), 19);
    EXPECT_EQ(withButton.keyIcon.Height(), 11);
}

TEST_F(Keyboards, DigitsOnlyKeyboardKeepsAWideDigitsPanelAndStaggeredRows) {
    Shown(&NCharFilter::IntegerFilter::Instance);
    EXPECT_EQ(Key("Numbers")->minimalClientWidth, NKeyboardControl::DigitsOnlyMinimalWidth);
    EXPECT_GE(Key("Numbers")->width, 150);
    // Every row of the digits panel spans the panel: no indents there.
    EXPECT_EQ(Key("7", "Numbers")->windowX, Key(".", "Numbers")->windowX);

    window.reset();
    window = MakeWindow(u"window", 0, 0, 200, 100);
    Shown(nullptr);
    const int32_t q = Key("Q")->windowX;
    EXPECT_EQ(Key("A")->windowX - q, 10);
    EXPECT_EQ(Key("Z")->windowX - q, 20);
    // Panels lie side by side inside the keyboard, each at least as wide as its keys need.
    int32_t right = keyboard->windowX - 1;
    for (NControl* panel : keyboard->layouts[2]->Controls()) {
        SCOPED_TRACE(KeyboardTestUtf8(panel->GetId()));
        EXPECT_GT(panel->windowX, right);
        EXPECT_GE(panel->width, panel->minimalWidth);
        right = panel->windowX + panel->width - 1;
        for (NControl* child : panel->children) EXPECT_GE(child->width, child->minimalWidth);
    }
    EXPECT_LE(right, keyboard->windowX + keyboard->width - 1);
    EXPECT_GT(Key("AutoCapsLock")->minimalWidth, 0);
    EXPECT_GT(Key("W")->width, 0);
    // Keys do not take the focus from the edit.
    ClickOn(Key("Q"));
    EXPECT_TRUE(edit->HasFocus());
}

// ---- Typing ------------------------------------------------------------------------------------------------------

TEST_F(Keyboards, AutomaticCapitalisationLooksBackFromTheInsertionPoint) {
    struct Case {
        const char* name;
        const char16_t* text;
        int32_t caret;
        int32_t selectionStart, selectionEnd;  // -1: none
        const char* expected;
    };
    const Case cases[] = {
        {"empty edit", u"", 0, 0, -1, "Q"},
        {"after a full stop and a blank", u"Hi. ", 4, 0, -1, "Hi. Q"},
        {"after an exclamation mark", u"Hi!", 3, 0, -1, "Hi!Q"},
        {"after a question mark and blanks", u"Hi?  ", 5, 0, -1, "Hi?  Q"},
        {"after a comma and a blank", u"Hi, ", 4, 0, -1, "Hi, q"},
        {"after a digit and a blank", u"Take 5 ", 7, 0, -1, "Take 5 q"},
        {"caret at the start of a text", u"abc", 0, 0, -1, "Qabc"},
        {"selection after a full stop", u"ab.cdef", 5, 3, 5, "ab.Qef"},
        {"selection after a letter", u"ab.cdef", 6, 4, 6, "ab.cqf"},
        {"only blanks before", u"  ", 2, 0, -1, "  Q"},
    };
    Shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetText(NString(c.text));
        edit->SetCaretPosition(c.caret);
        edit->ClearSelection();
        if (c.selectionEnd >= 0) edit->SetSelection(c.selectionStart, c.selectionEnd);
        Press("Q");
        EXPECT_EQ(Text(), c.expected);
    }
    // A sentence typed from the start.
    edit->SetText(NString());
    Press("HI. YOU 2 OK");
    EXPECT_EQ(Text(), "Hi. You 2 ok");
}

TEST_F(Keyboards, CapsModesChangeLettersOnly) {
    struct Case {
        const char* option;
        const char* expected;
    };
    Shown();
    KeyboardTestChanges changes;
    changes.Watch(edit);
    for (const Case& c : {Case{"CapsLock", "AB1.+"}, Case{"NoCapsLock", "ab1.+"}, Case{"AutoCapsLock", "Ab1.+"}}) {
        SCOPED_TRACE(c.option);
        ClickOn(Key(c.option));
        EXPECT_EQ(keyboard->autoCaps, std::string(c.option) == "AutoCapsLock" ? 1 : 0);
        EXPECT_EQ(keyboard->capsLock, std::string(c.option) == "CapsLock" ? 1 : 0);
        edit->SetText(NString());
        edit->SetFocus();
        Press("AB1.");
        ClickOn(Key("+", "SpecChar"));
        EXPECT_EQ(Text(), c.expected);
    }
    EXPECT_GT(changes.count, 0);
}

TEST_F(Keyboards, EditingKeysSendKeyDownAndKeyUp) {
    Shown(nullptr, true);
    edit->SetText(NString("abcd"));
    edit->SetCaretPosition(2);
    edit->ClearSelection();
    ClickOn(Key("BackSpace"));
    EXPECT_EQ(Text(), "acd");
    ClickOn(Key("Delete"));
    EXPECT_EQ(Text(), "ad");
    ClickOn(Key("Enter"));
    EXPECT_EQ(Text(), "a\nd");
    ClickOn(Key("Tab"));
    EXPECT_EQ(Text(), "a\n\td");
    Press(" ");
    EXPECT_EQ(Text(), "a\n\t d");

    // What an extra target hears, in order; the Tab key carries Ctrl.
    auto* recorder = new Recorder<NControl>(window.get(), u"recorder");  // owned by the window
    keyboard->extraTarget = recorder;
    system.SetInputState(NSystemEvent::Shift);
    ClickOn(Key("Tab"));
    system.SetInputState(0);
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0], NSystemEvent::KeyDown);
    EXPECT_EQ(recorder->events[1], NSystemEvent::KeyUp);
    ClickOn(Key("1", "Numbers"));
    ASSERT_EQ(recorder->events.size(), 3u);
    EXPECT_EQ(recorder->events[2], NSystemEvent::Character);
}

TEST_F(Keyboards, EventsCarryTheKeyTheModifiersAndThePointer) {
    Shown(nullptr, true);
    // A target that records whole events stands in front of the edit.
    struct Heard : public NControl {
        using NControl::NControl;
        int32_t OnEvent(NSystemEvent* event) override {
            events.push_back(*event);
            return 1;
        }
        std::vector<NSystemEvent> events;
    };
    auto* heard = new Heard(window.get(), NString("heard"));  // owned by the window
    keyboard->extraTarget = heard;
    keyboard->target = nullptr;
    system.SetInputState(NSystemEvent::Shift);
    NControl* tab = Key("Tab");
    ClickOn(tab);
    NControl* z = Key("Z");
    ClickOn(z);
    system.SetInputState(0);
    ASSERT_EQ(heard->events.size(), 3u);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(heard->events[i].key, 9u);
        EXPECT_EQ(heard->events[i].modifiers, NSystemEvent::Shift | NSystemEvent::Ctrl);
        EXPECT_EQ(heard->events[i].x, tab->windowX + 3);
        EXPECT_EQ(heard->events[i].y, tab->windowY + 3);
    }
    // Automatic capitalisation without a target: lower case.
    EXPECT_EQ(heard->events[2].type, NSystemEvent::Character);
    EXPECT_EQ(heard->events[2].character, u'z');
    EXPECT_EQ(heard->events[2].modifiers, NSystemEvent::Shift);
    EXPECT_EQ(Text(), "");
}

TEST_F(Keyboards, TheEditsRulesStillApply) {
    Shown(&NCharFilter::IntegerHexaFilter::Instance);
    edit->SetMaxLength(3);
    Press("AB");
    // A disabled key types nothing; the limit stops the fourth character.
    ClickOn(Key("G"));
    Press("C0");
    EXPECT_EQ(Text(), "Abc");
    edit->SetReadOnly(true);
    ClickOn(Key("BackSpace"));
    EXPECT_EQ(Text(), "Abc");
}

TEST_F(Keyboards, KeysArePainted) {
    Shown(&NCharFilter::IntegerFilter::Instance);
    NControl* seven = Key("7", "Numbers");
    NControl* point = Key(".", "Numbers");
    const int32_t border = NTestStyle::Border(seven);
    EXPECT_EQ(Pixel(system, window.get(), seven->windowX + border, seven->windowY + border),
              NTestStyle::FlatColor(NControlType::Button, NVisualState::Enabled));
    EXPECT_EQ(Pixel(system, window.get(), point->windowX + border, point->windowY + border),
              NTestStyle::FlatColor(NControlType::Button, 0));
}

// ---- The edit's keyboard window --------------------------------------------------------------------------------

TEST_F(Keyboards, KeyboardButtonOpensAWindowThatTypesIntoACopy) {
    EXPECT_EQ(AddChild<NEdit>(window.get(), u"plain", 0, 0, 60, 20)->keyboardButton, nullptr);
    auto* source = new NEdit(window.get(), NString("name"), NString("Ab"), true);  // owned by the window
    (new NLayoutTop(window.get()))->AddControl(source);
    source->SetCharFilter(&NCharFilter::AlphaFilter::Instance);
    source->hintText = NString("Your name");
    source->SetCaretPosition(2);
    ASSERT_NE(source->keyboardButton, nullptr);
    EXPECT_EQ(KeyboardTestUtf8(source->keyboardButton->GetId()), "Key");
    EXPECT_EQ(source->keyboardButton->controlType, NControlType::NoBackground);
    // The button's row lies inside the vertical bar's.
    ASSERT_GE(source->layouts.Count(), 3);
    EXPECT_EQ(source->layouts[2]->Controls()[0], source->keyboardButton);
    KeyboardTestChanges changes;
    changes.Watch(source);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));

    ClickOn(source->keyboardButton);
    NKeyboardControl* open = source->GetKeyboardWindow();
    ASSERT_NE(open, nullptr);
    keyboard = open;
    NEdit* inner = source->GetKeyboardEdit();
    ASSERT_NE(inner, nullptr);
    edit = inner;
    EXPECT_TRUE(open->IsTopLevel());
    EXPECT_EQ(KeyboardTestUtf8(open->GetId()), "Keyboard");
    EXPECT_EQ(KeyboardTestUtf8(system.GetTitle(open)), "Keyboard");
    EXPECT_EQ(open->ownerWindow, window.get());
    EXPECT_EQ(open->captionType, NCaptionType::None);
    EXPECT_FALSE(open->GetFlag(NControlFlag::SaveStateAutomatically));
    EXPECT_FALSE(open->GetFlag(NControlFlag::DetectMinimalSize));
    EXPECT_TRUE(open->GetFlag(NControlFlag::ClosesOnFocusLoss));
    EXPECT_FALSE(open->GetFlag(NControlFlag::ConsumesPresses));
    {
        // A press on the free area between the keys is left unused by the keys' panels, and the captionless
        // window starts moving by it.
        NControl* free = nullptr;
        int32_t px = 0, py = 0;
        for (int32_t y = 0; y < open->height && free == nullptr; ++y)
            for (int32_t x = 0; x < open->width && free == nullptr; ++x) {
                NControl* hit = open->ControlAtPoint(x, y);
                if (hit != nullptr && hit != open && dynamic_cast<NButton*>(hit) == nullptr &&
                    dynamic_cast<NEdit*>(hit) == nullptr) {
                    free = hit;
                    px = x;
                    py = y;
                }
            }
        ASSERT_NE(free, nullptr) << "a panel's free area";
        NSystemEvent press;
        press.type = NSystemEvent::LeftDown;
        press.x = px;
        press.y = py;
        press.modifiers = NSystemEvent::LeftButton;
        EXPECT_EQ(open->ProcessEvent(&press), 1) << KeyboardTestUtf8(free->GetId());
        EXPECT_TRUE(open->GetFlag(NControlFlag::BeingMoved));
        press.type = NSystemEvent::LeftUp;
        press.modifiers = 0;
        open->ProcessEvent(&press);
        EXPECT_FALSE(open->GetFlag(NControlFlag::BeingMoved));
    }
    EXPECT_GE(open->width, open->minimalWidth);
    EXPECT_GE(open->height, open->minimalHeight);
    EXPECT_TRUE(open->IsVisibleOnScreen());
    EXPECT_EQ(open->target, inner);
    EXPECT_EQ(KeyboardTestUtf8(inner->GetId()), "Edit");
    EXPECT_EQ(inner->keyboardButton, nullptr);
    EXPECT_EQ(inner->font, int32_t(NStdFont::Large1));
    EXPECT_EQ(inner->charFilter, &NCharFilter::AlphaFilter::Instance);
    EXPECT_EQ(KeyboardTestUtf8(inner->hintText), "Your name");
    EXPECT_EQ(inner->caretPosition, 2);
    EXPECT_TRUE(inner->HasFocus());
    EXPECT_EQ(open->topLayout->Controls()[0], inner);
    NControl* close = Key("Close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(open->bottomLayout->Controls()[0], close);
    EXPECT_FALSE(close->GetFlag(NControlFlag::TabStop));
    // The alpha filter has no special-character panel; a single-line edit no Tab or Enter key.
    EXPECT_EQ(KeyboardTestFind(open, "SpecChar"), nullptr);
    EXPECT_EQ(KeyboardTestFind(open, "Enter"), nullptr);

    // Typing reaches the copy only, until the window closes; a case-only change comes back too.
    Press("C ");
    ClickOn(Key("BackSpace"));
    ClickOn(Key("BackSpace"));
    Press(".B");
    EXPECT_EQ(Text(), "Ab.B");
    EXPECT_EQ(KeyboardTestUtf8(source->GetText()), "Ab");
    changes.count = 0;
    ClickOn(close);
    EXPECT_FALSE(open->IsVisibleOnScreen());
    EXPECT_EQ(KeyboardTestUtf8(source->GetText()), "Ab.B");
    EXPECT_EQ(source->caretPosition, 4);
    EXPECT_EQ(changes.count, 1);

    // The next click replaces the window.
    ClickOn(source->keyboardButton);
    ASSERT_NE(source->GetKeyboardWindow(), nullptr);
    EXPECT_EQ(KeyboardTestUtf8(source->GetKeyboardEdit()->GetText()), "Ab.B");
    const NList<NControl*>& windows = session.Root().topLevelWindows;
    int32_t keyboards = 0;
    for (NControl* w : windows) keyboards += dynamic_cast<NKeyboardControl*>(w) != nullptr;
    EXPECT_EQ(keyboards, 1);
    // A change of case alone comes back as well.
    keyboard = source->GetKeyboardWindow();
    edit = source->GetKeyboardEdit();
    ClickOn(Key("BackSpace"));
    ClickOn(Key("NoCapsLock"));
    Press("B");
    ClickOn(Key("Close"));
    EXPECT_EQ(KeyboardTestUtf8(source->GetText()), "Ab.b");
    ClickOn(source->keyboardButton);
    ASSERT_TRUE(source->GetKeyboardWindow()->IsVisibleOnScreen());
    // An edit destroyed while its keyboard is open takes the window with it.
    window.reset();
    EXPECT_EQ(session.Root().topLevelWindows.Count(), 0);
}

// The keyboard window has no caption: a press on a panel's free area, between the keys, drags it.
TEST_F(Keyboards, APanelsFreeAreaDragsTheKeyboardWindow) {
    auto* source = new NEdit(window.get(), NString("name"), NString("Ab"), true);  // owned by the window
    (new NLayoutTop(window.get()))->AddControl(source);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    ClickOn(source->keyboardButton);
    NKeyboardControl* open = source->GetKeyboardWindow();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(Drain(system));
    // The first point, row by row, that lies on a panel rather than on a key, a box or the edit.
    NControl* free = nullptr;
    int32_t px = 0, py = 0;
    for (int32_t y = 0; y < open->height && free == nullptr; ++y)
        for (int32_t x = 0; x < open->width && free == nullptr; ++x) {
            NControl* hit = open->ControlAtPoint(x, y);
            if (dynamic_cast<NPanel*>(hit) != nullptr) {
                free = hit;
                px = x;
                py = y;
            }
        }
    ASSERT_NE(free, nullptr) << "a panel's free area";
    SCOPED_TRACE(KeyboardTestUtf8(free->GetId()));
    NRect before;
    system.GetRect(before, open);
    system.AdvanceClock(1000);
    Mouse(system, open, NSystemEvent::LeftDown, px, py, NSystemEvent::LeftButton);
    Mouse(system, open, NSystemEvent::MouseMove, px + 30, py + 20, NSystemEvent::LeftButton);
    Mouse(system, open, NSystemEvent::LeftUp, px + 30, py + 20);
    ASSERT_TRUE(Drain(system));
    NRect after;
    system.GetRect(after, open);
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 20);
    EXPECT_EQ(source->GetKeyboardWindow(), open);
}

TEST_F(Keyboards, MultiLineEditsGetTabAndEnterInTheirWindow) {
    auto* source = new NMultiLineEdit(window.get(), NString("note"), NString("x"), true);  // owned by the window
    window->SetClientControl(source);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NEdit::ShowKeyboardWindow(source);
    ASSERT_TRUE(Drain(system));
    keyboard = source->GetKeyboardWindow();
    edit = source->GetKeyboardEdit();
    ASSERT_TRUE(keyboard != nullptr && edit != nullptr);
    EXPECT_TRUE(edit->Has(NEdit::MultiLine));
    edit->SetCaretPosition(1);
    ClickOn(Key("Enter"));
    ClickOn(Key("Tab"));
    EXPECT_EQ(Text(), "x\n\t");
    NWindow::Close(keyboard, int32_t(NModalValue::Cancel));
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(KeyboardTestUtf8(source->GetText()), "x\n\t");
}

TEST_F(Keyboards, LosingActivationClosesTheWindowAndKeepsTheText) {
    auto* source = new NEdit(window.get(), NString("name"), NString(), true);  // owned by the window
    window->SetClientControl(source);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    KeyboardTestChanges changes;
    changes.Watch(source);
    ClickOn(source->keyboardButton);
    keyboard = source->GetKeyboardWindow();
    edit = source->GetKeyboardEdit();
    ASSERT_TRUE(keyboard != nullptr && edit != nullptr);
    Press("OK");
    EXPECT_EQ(Text(), "Ok");
    system.InjectFocus(nullptr);  // another program takes the focus
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(keyboard->IsVisibleOnScreen());
    EXPECT_EQ(KeyboardTestUtf8(source->GetText()), "Ok");
    EXPECT_EQ(changes.count, 1);
    // The owner takes input again.
    system.AdvanceClock(1000);
    ClickOn(source->keyboardButton);
    EXPECT_TRUE(source->GetKeyboardWindow()->IsVisibleOnScreen());
}

TEST(KeyboardPlacement, CentredOnTheEditAndKeptInTheWorkArea) {
    struct Case {
        const char* name;
        NRect edit;
        int32_t width, height;
        NRect expected;
    };
    const NRect area{0, 0, 1919, 1039};
    const Case cases[] = {
        {"centred over the edit", {500, 300, 699, 323}, 400, 200, {400, 300, 799, 499}},
        {"odd widths halve toward zero", {500, 300, 700, 323}, 401, 200, {400, 300, 800, 499}},
        {"past the right edge", {1800, 300, 1899, 323}, 400, 200, {1520, 300, 1919, 499}},
        {"past the left edge", {-50, 300, 49, 323}, 400, 200, {0, 300, 399, 499}},
        {"past the bottom", {500, 1000, 699, 1023}, 400, 200, {400, 840, 799, 1039}},
        {"above the top", {500, -40, 699, -17}, 400, 200, {400, 0, 799, 199}},
        {"wider than the area: the left edge wins", {500, 300, 699, 323}, 2000, 200, {0, 300, 1999, 499}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NEdit::PlaceKeyboardWindow(c.edit, c.width, c.height, area), c.expected);
    }
}

TEST_F(Keyboards, KeyboardWindowLandsInsideTheEditsWorkArea) {
    system.SetMonitors(
        {{NRect{0, 0, 1919, 1079}, NRect{0, 0, 1919, 1039}}, {NRect{1920, 0, 3839, 1079}, NRect{1920, 0, 3839, 1039}}});
    window.reset();
    window = MakeWindow(u"window", 3500, 900, 300, 100);
    auto* source = AddChild<NEdit>(window.get(), u"e", 10, 10, 200, 20);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NEdit::ShowKeyboardWindow(source);
    ASSERT_TRUE(Drain(system));
    NKeyboardControl* open = source->GetKeyboardWindow();
    ASSERT_NE(open, nullptr);
    NRect own;
    NRect owner;
    system.GetRect(own, open);
    system.GetRect(owner, window.get());
    const NRect expected =
        NEdit::PlaceKeyboardWindow(NRect{owner.left + source->windowX, owner.top + source->windowY,
                                         owner.left + source->windowX + 199, owner.top + source->windowY + 19},
                                   open->width, open->height, NRect{1920, 0, 3839, 1039});
    EXPECT_EQ(own.left, expected.left);
    EXPECT_EQ(own.top, expected.top);
    EXPECT_LE(own.right, 3839);
    EXPECT_LE(own.bottom, 1039);
    EXPECT_GE(own.left, 1920);
}

// ---- Definitions --------------------------------------------------------------------------------------------------

TEST_F(Keyboards, DefinitionsGiveEditsTheKeyboardButtonUnlessReadOnly) {
    NXMLItem element;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(element, R"(<w>
        <edit id="a"/>
        <multilineedit id="b"/>
        <comboedit id="c"/>
        <edit id="d" readonly="1"/>
        <edit id="e" readonly="0"/>
        </w>)"));
    NControl::NXmlLoader::LoadChildren(window.get(), &element, 0);
    ASSERT_EQ(window->children.Count(), 5);
    const bool visible[] = {true, true, true, false, true};
    for (int32_t i = 0; i < 5; ++i) {
        auto* e = dynamic_cast<NEdit*>(window->children[i]);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->keyboardButton, nullptr) << i;
        EXPECT_EQ(e->keyboardButton->GetFlag(NControlFlag::Visible), visible[i]) << i;
    }
    // A combo edit's right-side rows from the outer edge inwards: vertical bar, keyboard button, menu button.
    auto* combo = dynamic_cast<NComboEdit*>(window->children[2]);
    ASSERT_NE(combo, nullptr);
    std::vector<NControl*> rightSide;
    for (NLayout* layout : combo->layouts)
        if (dynamic_cast<NLayoutRight*>(layout) != nullptr) rightSide.push_back(layout->Controls()[0]);
    EXPECT_EQ(rightSide, (std::vector<NControl*>{combo->verticalScrollBar, combo->keyboardButton, combo->menuButton}));
}

}  // namespace
