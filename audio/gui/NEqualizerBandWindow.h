#pragma once
// The settings window of one equalizer band: nine type buttons, the "General" panel (frequency, Q, gain,
// order, invert gain) and the "Harmonics" panel (linear spacing, depth, semitones, maximal count, the sixteen
// harmonic switches), closed by its OK button or by a double-click on a type button. Every control writes the
// band record in place; each change makes the editor report, recompute and refresh its other views. The
// window's band presets (kind "EqBand", files "neqb") copy and paste the whole band through the clipboard.
//
// Threads: GUI thread, under the window's lock.

#include <cstdint>

#include "audio/equalizer/NEqualizerBase.h"
#include "core/containers/NList.h"
#include "core/text/NStringList.h"
#include "gui/control/NControl.h"
#include "presets/NClipboardManagerT.h"

class NButton;
class NCheckBox;
class NCaptionButton;
class NControlValue;
class NEqualizerEditor;
class NSwitcher;

// Also known as NEqualizerBase::NBandWindow.
class NEqualizerBandWindow : public NControl {
public:
    static constexpr int32_t TypeCount = NEqualizerBase::MaxBandType + 1;

    // A window "EqBandSettings" titled "Band <index + 1> settings" over band of editor's equalizer; not shown.
    NEqualizerBandWindow(NEqualizerEditor& editor, int32_t bandIndex);

    // The rich-text row of a type button: the type's picture (image number 0) in a cell of its own size, then
    // the type's name in bold and, for a type with a slope, the slope of the order in italics below it.
    static NString TypeButtonCaption(int32_t type, int32_t order);
    // Type button captions and looks (the current type's button drawn without background), and the enabled
    // states of order, gain and Q for the band's type. The editor calls it with every refresh of the shown
    // window, so that a type or order changed elsewhere (a loaded preset, the host) shows here too.
    void UpdateTypeButtons();
    // Whether a type takes an order (the low-, high- and all-passes, the types with a slope).
    static bool TypeHasOrder(int32_t type) noexcept;

    void OnTypeClick(NOnClickParams* params);
    void CloseOnDoubleClick(NOnClickParams* params);
    // The caption buttons' clicks (the toggle has already switched harmonicsLinear).
    void OnInvertGain(NOnItemParams<NCaptionButton*>* params);
    void OnLinearClick(NOnItemParams<NCaptionButton*>* params);
    void OnOrderChange(NOnNotifyParams* params);
    // A harmonic switch changed: its state goes into the band, then the editor reports and refreshes.
    void OnHarmonicCheck(NOnNotifyParams* params);
    // The switches show the band's harmonics again. The editor calls it with every refresh of the shown
    // window: a switch clicked later writes all sixteen mirrors back, so a stale one would undo a change
    // made elsewhere (a loaded preset, the host).
    void UpdateHarmonicChecks();

    // What the band presets store: the band record, read into a copy that is clamped and put in place
    // under the equalizer's lock, so that the audio side never sees a half-read or out-of-range band. A
    // document of another root than "EqBand" changes nothing.
    class BandStore {
    public:
        explicit BandStore(NEqualizerBandWindow& window) : window_(window) {}
        void Store(const NStorage& storage);

    private:
        NEqualizerBandWindow& window_;
    };

    // The clipboard format "EqBand", registered once.
    static uint32_t ClipboardFormat();
    // Puts the band, every field, on the clipboard as an "EqBand" XML document (the "copy" caption button).
    // Also known as CopyBandPointToClipboard.
    void CopyBand();
    // Reads the band from the clipboard's "EqBand" document (the "paste" caption button); the window and
    // the editor follow through OnBandPresetLoaded. Without such data nothing changes.
    void PasteBand();
    // A band preset was loaded: the window shows the band again (type buttons, values, switches), the
    // equalizer recomputes and the editor's views follow. Nothing is reported to the host.
    // Also known as NEqualizerBase::NBandWindow::OnPaste.
    void OnBandPresetLoaded(NOnNotifyParams* params);

    NEqualizerBase::BandPoint* band;
    NEqualizerEditor& editor;  // editor.equalizer is also known as equalizer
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
    BandStore bandStore{*this};
    NClipboardManagerT<BandStore> presets;       // also known as clipboard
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
