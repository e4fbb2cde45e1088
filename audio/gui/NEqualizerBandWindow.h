#pragma once
// The settings window of one equalizer band: nine type buttons, the "General" panel (frequency, Q, gain,
// order, invert gain) and the "Harmonics" panel (linear spacing, depth, semitones, maximal count, the sixteen
// harmonic switches), closed by its OK button or by a double-click on a type button. Every control writes the
// band record in place; each change makes the editor report, recompute and refresh its other views.
//
// Threads: GUI thread, under the window's lock.

#include <cstdint>

#include "audio/equalizer/NEqualizerBase.h"
#include "core/containers/NList.h"
#include "core/text/NStringList.h"
#include "gui/NControl.h"

class NButton;
class NCheckBox;
class NCaptionButton;
class NControlValue;
class NEqualizerEditor;
class NSwitcher;

class NEqualizerBandWindow : public NControl {
public:
    static constexpr int32_t TypeCount = NEqualizerBase::MaxBandType + 1;

    // A window "EqBandSettings" titled "Band <index + 1> settings" over band of editor's equalizer; not shown.
    NEqualizerBandWindow(NEqualizerEditor& editor, int32_t bandIndex);

    // Type button texts and looks, and the enabled states of order, gain and Q for the band's type.
    void UpdateTypeButtons();
    // Whether a type takes an order (the low- and high-passes).
    static bool TypeHasOrder(int32_t type) noexcept;

    void OnTypeClick(NOnClickParams* params);
    void CloseOnDoubleClick(NOnClickParams* params);
    // The caption buttons' clicks (the toggle has already switched harmonicsLinear).
    void OnInvertGain(NOnItemParams<NCaptionButton*>* params);
    void OnLinearClick(NOnItemParams<NCaptionButton*>* params);
    void OnOrderChange(NOnNotifyParams* params);
    // A harmonic switch changed: its state goes into the band, then the editor reports and refreshes.
    void OnHarmonicCheck(NOnNotifyParams* params);
    // The switches show the band's harmonics again.
    void UpdateHarmonicChecks();

    // The clipboard format "EqBand", registered once.
    static uint32_t ClipboardFormat();
    // Puts the band, every field, on the clipboard as an "EqBand" XML document.
    void CopyBand();
    // Reads the band from the clipboard's "EqBand" document, clamped, then refreshes the window and the
    // editor (no automation report). Without such data, or with data that is no document, it throws
    // NException and the band stays as it was.
    void PasteBand();
    // The caption buttons: copy, and paste (a failed paste changes nothing).
    void OnCopyClick(NOnItemParams<NCaptionButton*>* params);
    void OnPasteClick(NOnItemParams<NCaptionButton*>* params);

    NEqualizerBase::BandPoint* band;
    NEqualizerEditor& editor;
    int32_t bandIndex;
    NOkCancelButtons buttons;
    NButton* typeButtons[TypeCount] = {};
    // Refreshed by the editor after every band change: frequency, Q, gain, depth, semitones, maximal count.
    NList<NControlValue*> valueControls;
    NSwitcher* orderSwitcher = nullptr;
    NStringList orderTexts;
    NControlValue* gainControl = nullptr;
    NControlValue* qControl = nullptr;
    // The sixteen harmonic switches, bound to bytes that mirror the band's harmonics.
    NCheckBox* harmonicChecks[EqualizerMaxHarmonics] = {};
    int8_t harmonicStates[EqualizerMaxHarmonics] = {};
    NCaptionButton* copyButton = nullptr;        // owned by the window
    NCaptionButton* pasteButton = nullptr;       // owned by the window
    NCaptionButton* invertGainButton = nullptr;  // owned by the "General" panel
    NCaptionButton* linearButton = nullptr;      // owned by the "Harmonics" panel

private:
    // Takes the window's controls off the editor's tags when the window goes, and as well when building it
    // fails part way: the controls are still there then (the control base deletes them after the members).
    struct TagRelease {
        NEqualizerBandWindow& window;
        ~TagRelease();
    };
    TagRelease tagRelease{*this};
};
