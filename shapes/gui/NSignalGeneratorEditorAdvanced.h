#pragma once
// NSignalGeneratorEditorAdvanced: the modal window of the settings the shape editor's main page leaves out:
// the custom sample and its depth, the operations of Normal mode (phase, skew, full skew, halve, the added
// harmonics 2 to 8 with their phases) and the two drawn transformations (of the shape and of the amplitude),
// each with its "Enabled" caption button. Every control is bound to its generator field, so a change takes
// effect at once and is passed on as the window's change notification; there is only an OK button and no
// copy to go back to.
//
// Threads: GUI thread; the caller builds it on its stack, shows it modally and destroys it.

#include <cstdint>

#include "gui/control/NControl.h"

class NAudioSample;
class NCaptionButton;
class NEnvelope;
class NEnvelopeEditorControl;
class NSignalGenerator;

class NSignalGeneratorEditorAdvanced : public NWindow {
public:
    // A window for the generator (not owned; it must outlive the window).
    explicit NSignalGeneratorEditorAdvanced(NSignalGenerator* generator);

    // Takes over the first channel of the clip as the custom sample, recomputes, enables the custom sample
    // panel, refreshes the window and fires its change notification. A failure (an empty clip) is shown in
    // an error box over the window and changes nothing.
    void LoadSample(const NAudioSample& sample);
    // The same for an audio file; a file that cannot be read is reported the same way.
    void LoadSampleFile(const NString& path);

    // The "Load" caption button of the custom sample panel: asks the sample file chooser for an audio file
    // ("Load custom sample", "wav;mp3;flac" under "Audio files") and loads it. Nothing happens when the
    // user leaves the selection without OK, or while no chooser is installed.
    // Also known as NSignalGeneratorEditorAdvanced::LoadCustomSample.
    void OnLoadSample(NOnItemParams<NCaptionButton*>* params);

    // The file selection of the dialogs layer: true and the chosen path, or false when the user cancelled.
    // The file dialog (NFileDialog::ChooseAudioFile) unless replaced.
    using SampleFileChooser = bool (*)(NControl* owner, const NString& title, const NString& filterName,
                                       const NString& extensions, NString& path);
    static SampleFileChooser sampleFileChooser;

    NOkCancelButtons buttons;
    // An "Enabled" caption button was clicked (its state is already in the generator): each transformation
    // editor's contents follow their switch, and both are refreshed.
    void OnEnableChange(NOnItemParams<NCaptionButton*>* params);

    NSignalGenerator* generator = nullptr;
    NPanel* customSamplePanel = nullptr;
    NCaptionButton* loadButton = nullptr;  // owned by the panel
    // "Transform" (the shape) and "AmplitudeTransform", side by side below the panels; children.
    NEnvelopeEditorControl* transformEditor = nullptr;
    NEnvelopeEditorControl* amplitudeTransformEditor = nullptr;
    // Their "Enabled" caption buttons, owned by the editors.
    NCaptionButton* transformButton = nullptr;
    NCaptionButton* amplitudeTransformButton = nullptr;

private:
    // Applies the loaded sample; the error box on failure.
    template <class Load>
    void TakeSample(const Load& load);
    // A tracker bound to the field with the window's change notification; labelled unless label is null.
    NControl* AddTracker(NControl* panel, const NString& id, const NString* label, double* field, double min,
                         double max, bool degrees);
    // A transformation editor over the envelope with its "Enabled" caption button bound to the switch.
    NEnvelopeEditorControl* AddTransformEditor(const NString& id, const char* caption, const char* help,
                                               NEnvelope& envelope, bool& enabled, NCaptionButton*& button);
};
