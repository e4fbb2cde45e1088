#include "controls/edit/NKeyboardControl.h"

#include <algorithm>

#include "controls/buttons/NButton.h"
#include "controls/edit/NEdit.h"
#include "controls/edit/NKeyboardIcons.h"
#include "core/NObject.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"

namespace {

// The character classes (NCharFilter::Interface::GetCharacterClasses) of a keyboard without a filter: all.
constexpr uint8_t keyboardAllClasses = 23;
// Digits, punctuation and other characters: the special-character panel needs all three.
constexpr uint8_t keyboardSpecialClasses =
    NCharFilter::DigitClass | NCharFilter::DecimalPointClass | NCharFilter::OtherClass;
// The gap between panels.
constexpr int32_t keyboardSpacerSize = 8;

// A plain unframed panel of parent with a column layout, placed in layout: the style's default size and no
// minimal size of its own, so that its keys decide what it needs. It does not stretch: at the layouts'
// default share, the small shares of the letters and digits panels would demand a keyboard several screens
// wide for their keys to fit.
NPanel* KeyboardAddBlock(NControl* parent, NLayout* layout, const char* id) {
    auto* block = new NPanel(parent, NString(id), false);  // owned by parent
    block->layoutRatioX = 0;
    new NLayoutVertical(block);  // owned by the block's layouts
    layout->AddControl(block);
    return block;
}

void KeyboardAddSpacer(NControl* parent, NLayout* layout) {
    layout->AddControl(new NSpacer(parent, NString("spacer"), keyboardSpacerSize, keyboardSpacerSize));
}

// An editing key of block: face, no tab stop, key code, click to OnSpecialKey.
NButton* KeyboardAddSpecialKey(NKeyboardControl* keyboard, NControl* block, const char* id, const NSharedContent& face,
                               int32_t code) {
    auto* key = new NButton(block, NString(id), face);  // owned by block
    key->SetFlag(NControlFlag::TabStop, false);
    key->SetUserValue(code);
    NEventBase::ConnectMember(&key->clickEvent, keyboard, &NKeyboardControl::OnSpecialKey);
    block->layouts[block->layouts.Count() - 1]->AddControl(key);
    return key;
}

NSharedContent KeyboardText(const char* text) { return NContentData::CreateSharedFromString(NString(text), 24); }

bool KeyboardIsLetterOrDigit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

NKeyboardControl::NKeyboardControl(NControl* parent, const NString& id, const NCharFilter::Interface* filter,
                                   bool tabAndEnter)
    : NControl(parent, id) {
    {
        auto hold = LockExclusive();
        controlType = NControlType::Empty;
        // The keys type into the target, which keeps the focus: a press between keys or on a disabled
        // key must not move it here.
        SetFlag(NControlFlag::TabStop, false);
        Invalidate();
    }
    topLayout = new NLayoutTop(this);  // the layouts belong to the keyboard
    bottomLayout = new NLayoutBottom(this);
    auto* row = new NLayoutHorizontal(this);
    enterIcon.LoadFromMemory(keyboardEnterIconData, int32_t(sizeof keyboardEnterIconData));
    backspaceIcon.LoadFromMemory(keyboardBackspaceIconData, int32_t(sizeof keyboardBackspaceIconData));

    const uint8_t classes = filter != nullptr ? filter->GetCharacterClasses() : keyboardAllClasses;
    const bool letters = (classes & (NCharFilter::LetterClass | NCharFilter::HexLetterClass)) != 0;
    if (letters) {
        autoCaps = 1;
        capsLock = 0;
        NPanel* caps = KeyboardAddBlock(this, row, "SpecKeys1");
        caps->layouts[0]->AddControl(new NPanel(caps, NString("Filler"), false));
        struct CapsOption {
            const char* id;
            const char* caption;
            int8_t* bound;  // null: the box's own value
        };
        const CapsOption options[] = {{"AutoCapsLock", " Auto Caps ", &autoCaps},
                                      {"CapsLock", " Caps Lock ", &capsLock},
                                      {"NoCapsLock", " Disabled ", nullptr}};
        for (const CapsOption& option : options) {
            const NValueLink<int8_t> link =
                option.bound != nullptr ? NValueLink<int8_t>(option.bound) : NValueLink<int8_t>(int8_t(0));
            auto* box = new NCheckBox(caps, NString(option.id), KeyboardText(option.caption), link);  // caps owns it
            box->SetFlag(NControlFlag::TabStop, false);
            caps->layouts[0]->AddControl(box);
            capsModeGroup.Add(box);
        }

        NPanel* block = KeyboardAddBlock(this, row, "Letters");
        block->layoutRatioX = 10;
        AddKeyRow(this, block, NString("QWERTYUIOP"), filter, 0, 0);
        AddKeyRow(this, block, NString("ASDFGHJKL"), filter, 10, 10);
        AddKeyRow(this, block, NString("ZXCVBNM"), filter, 20, 30);
        auto* container = new NPanel(block, NString("SpacebarContainer"), false);  // owned by the block
        new NLayoutOccupyBorder(container, 30, 0, 40, 0);
        auto* spacebar = new NButton(container, NString("Spacebar"));  // owned by the container
        spacebar->SetFlag(NControlFlag::TabStop, false);
        spacebar->SetUserValue(u' ');
        NEventBase::ConnectMember(&spacebar->clickEvent, this, &NKeyboardControl::OnCharacterKey);
        container->SetClientControl(spacebar);
        block->layouts[0]->AddControl(container);
        KeyboardAddSpacer(this, row);
    }
    if ((classes & NCharFilter::DigitClass) != 0) {
        NPanel* block = KeyboardAddBlock(this, row, "Numbers");
        block->layoutRatioX = 3;
        for (const char* keys : {"789", "456", "123", ".0-"}) AddKeyRow(this, block, NString(keys), filter, 0, 0);
        if (!letters) block->minimalClientWidth = DigitsOnlyMinimalWidth;
    }
    KeyboardAddSpacer(this, row);
    NPanel* editing = KeyboardAddBlock(this, row, "SpecKeys2");
    KeyboardAddSpecialKey(
        this, editing, "BackSpace",
        NContentData::CreateSharedWithTextAndMask(NString("Backspace"), &backspaceIcon, 1, NContentData::PictureLeft),
        BackspaceKey);
    KeyboardAddSpecialKey(this, editing, "Delete", KeyboardText("Delete"), DeleteKey);
    if (tabAndEnter) {
        KeyboardAddSpecialKey(this, editing, "Tab", KeyboardText("Tab"), TabKey);
        KeyboardAddSpecialKey(
            this, editing, "Enter",
            NContentData::CreateSharedWithTextAndMask(NString("Enter"), &enterIcon, 1, NContentData::PictureLeft),
            EnterKey);
    }
    if ((classes & keyboardSpecialClasses) == keyboardSpecialClasses) {
        KeyboardAddSpacer(this, row);
        NPanel* block = KeyboardAddBlock(this, row, "SpecChar");
        for (const char* keys : {"+-/*=", ".,!?:", "`@#$%", "<>()~"})
            AddKeyRow(this, block, NString(keys), filter, 0, 0);
    }
}

NKeyboardControl::~NKeyboardControl() {
    // The keys show the icons and the check boxes are bound to the caps fields: they go first.
    capsModeGroup.Clear();
    DeleteChildren(0);
}

NKeyboardControl* NKeyboardControl::CreateForEdit(NEdit* edit, NControl* parent) {
    auto* keyboard = new NKeyboardControl(parent, NString("Keyboard"), edit->charFilter, edit->Has(NEdit::MultiLine));
    keyboard->target = edit;
    return keyboard;
}

void NKeyboardControl::AddKeyRow(NKeyboardControl* keyboard, NControl* block, const NString& keys,
                                 const NCharFilter::Interface* filter, int32_t leftIndent, int32_t rightIndent) {
    auto* keyRow = new NContainer(block, keys);  // owned by block
    block->layouts[block->layouts.Count() - 1]->AddControl(keyRow);
    new NLayoutOccupyBorder(keyRow, leftIndent, 0, rightIndent, 0);  // the row's layouts own both
    auto* line = new NLayoutHorizontal(keyRow);
    for (int32_t i = 0; i < keys.Length(); ++i) {
        const char16_t c = keys[i];
        NString caption;
        caption.Append(c);
        auto* key = new NButton(keyRow, caption, NContentData::CreateSharedFromString(caption, 24));  // row owns it
        key->SetFlag(NControlFlag::TabStop, false);
        {
            auto hold = key->LockExclusive();
            key->font = int32_t(NStdFont::Large1);
            key->Invalidate();
        }
        key->SetUserValue(c);
        NEventBase::ConnectMember(&key->clickEvent, keyboard, &NKeyboardControl::OnCharacterKey);
        line->AddControl(key);
        if (filter != nullptr && !filter->IsAllowed(&c)) key->SetEnabled(false);
    }
}

int32_t NKeyboardControl::GetKeyCode(const NControl* key) { return key->GetUserValue(0); }

char16_t NKeyboardControl::CaseLetter(char16_t c) const {
    if (c < u'A' || c > u'Z') return c;
    const char16_t lower = char16_t(c - u'A' + u'a');
    if (autoCaps == 0 || target == nullptr) return capsLock != 0 ? c : lower;
    auto hold = target->LockShared();
    const NString& text = target->text;
    int32_t first = 0;
    int32_t last = 0;
    target->GetSelectionRange(first, last);
    int32_t i = target->HasSelection() ? first - 1 : target->caretPosition - 1;
    i = std::min(i, text.Length() - 1);
    for (; i >= 0; --i) {
        const char16_t before = text[i];
        if (KeyboardIsLetterOrDigit(before)) return lower;
        if (before == u'.' || before == u'!' || before == u'?') return c;
    }
    // Nothing but blanks and other punctuation before the insertion point: the start of a sentence.
    return c;
}

NSystemEvent NKeyboardControl::MakeEvent(uint32_t type) {
    NSystemEvent event;
    event.type = type;
    GetCursorPosInWindow(event.x, event.y);
    GetMouseAndModifierState(event.modifiers);
    return event;
}

void NKeyboardControl::Deliver(NSystemEvent& event) {
    if (extraTarget != nullptr) extraTarget->OnEvent(&event);
    if (target != nullptr) target->OnEvent(&event);
}

void NKeyboardControl::OnCharacterKey(NOnClickParams* params) {
    const auto* key = dynamic_cast<const NControl*>(params->sender);
    if (key == nullptr) return;
    NSystemEvent event = MakeEvent(NSystemEvent::Character);
    event.character = CaseLetter(char16_t(GetKeyCode(key)));
    Deliver(event);
}

void NKeyboardControl::OnSpecialKey(NOnClickParams* params) {
    const auto* key = dynamic_cast<const NControl*>(params->sender);
    if (key == nullptr) return;
    const int32_t code = GetKeyCode(key);
    NSystemEvent event = MakeEvent(NSystemEvent::KeyDown);
    if (code == TabKey) event.modifiers |= NSystemEvent::Ctrl;
    event.key = uint32_t(code);
    Deliver(event);
    event.type = NSystemEvent::KeyUp;
    Deliver(event);
}
