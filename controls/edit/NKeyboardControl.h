#pragma once
// NKeyboardControl: a keyboard drawn on the screen for typing into an edit with the mouse. It is a row of
// panels of key buttons; which panels exist follows the target's character filter, and keys the filter
// refuses are disabled. A key does not change the edit itself: it builds the Character (or KeyDown and
// KeyUp) event a real key would give and hands it to the target's event handler, so that the edit's own
// rules (filter, maximum length, selection replacement, read-only) apply.
//
// The case of letter keys follows the caps mode chosen with three exclusive check boxes: automatic
// capitalisation (the first letter of the text and the first after '.', '!' or '?' upper case, every other
// lower case), caps lock, or none.
//
// A key button keeps its character or key code as its user value (GetKeyCode). GUI thread only; children are
// changed under their window lock.

#include <cstdint>

#include "controls/buttons/NCheckBox.h"
#include "core/text/NCharFilter.h"
#include "core/text/NString.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "gui/control/NControl.h"

class NEdit;
class NLayoutBottom;
class NLayoutTop;

class NKeyboardControl : public NControl {
public:
    // Key codes of the editing keys.
    static constexpr int32_t BackspaceKey = 8;
    static constexpr int32_t TabKey = 9;
    static constexpr int32_t EnterKey = 13;
    static constexpr int32_t DeleteKey = 46;
    // The least client width of the digits panel of a keyboard without letters.
    static constexpr int32_t DigitsOnlyMinimalWidth = 150;

    // The panels for filter (null: every character): caps options and letters for letter or hexadecimal
    // filters, digits for digit filters, special characters when digits, punctuation and other characters
    // are all allowed, and the editing keys always; Tab and Enter only with tabAndEnter. Control type
    // "empty". Auto caps is on when there are letter keys.
    NKeyboardControl(NControl* parent, const NString& id, const NCharFilter::Interface* filter, bool tabAndEnter);
    // The keys go before the icons they show and the caps fields they are bound to.
    ~NKeyboardControl() override;

    // A keyboard "Keyboard" of parent with the edit's filter, Tab and Enter when the edit is multi-line,
    // typing into the edit. Owned by parent.
    static NKeyboardControl* CreateForEdit(NEdit* edit, NControl* parent);

    // Adds to block's last layout a row "keys" (indents: left and right border pixels) holding one key
    // button per character of keys, in the "large1" font; keys that filter refuses are disabled.
    static void AddKeyRow(NKeyboardControl* keyboard, NControl* block, const NString& keys,
                          const NCharFilter::Interface* filter, int32_t leftIndent, int32_t rightIndent);
    // The character or key code a key button keeps; 0 for a control that keeps none.
    static int32_t GetKeyCode(const NControl* key);

    // Click of a character key: its character, cased by the caps mode, as a Character event.
    void OnCharacterKey(NOnClickParams* params);
    // Click of an editing key: KeyDown and then KeyUp with its key code; Tab carries the Ctrl modifier, which
    // makes an edit insert a tabulator rather than move the focus.
    void OnSpecialKey(NOnClickParams* params);

    // The caps mode (bytes, so that the check boxes bind to them): both off means no capitalisation.
    int8_t autoCaps = 0;
    int8_t capsLock = 0;
    NCheckBoxGroup capsModeGroup;
    NAlphaMask enterIcon;
    NAlphaMask backspaceIcon;
    // Rows above and below the keys, for the controls of a keyboard window (owned by the keyboard's layouts).
    NLayoutTop* topLayout = nullptr;
    NLayoutBottom* bottomLayout = nullptr;
    // Receives every key event before the target; null: none.
    NControl* extraTarget = nullptr;
    // Receives the key events; null: none.
    NEdit* target = nullptr;

private:
    // The character key c as typed now: letters upper or lower case by the caps mode.
    char16_t CaseLetter(char16_t c) const;
    // Hands the event to the extra target, then to the target.
    void Deliver(NSystemEvent& event);
    // An event of type at the mouse position with the current modifiers.
    NSystemEvent MakeEvent(uint32_t type);
};
