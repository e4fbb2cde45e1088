#pragma once
// NADSREditor: the panel in which the user edits an ADSR envelope: trackers for the times, the sustain level,
// the curve shapes and the smoothing, a graph of the resulting envelope and a pencil button in the caption
// that switches custom shape mode, in which the user draws the attack and the release stage instead (a
// selector chooses the preview or the stage to draw). Every change goes straight into the edited ADSR, which
// is rebuilt at once; then the editor shows it and calls its changed handlers.
//
// Threads: GUI thread. Lock order: the window lock first, then the ADSR's lock.

#include <cstdint>

#include "core/containers/NList.h"
#include "shapes/NADSR.h"
#include "shapes/NEnvelopeReader.h"
#include "shapes/gui/envelopes/NEnvelopeGraph.h"
#include "gui/control/NControl.h"
#include "values/units/NValueUnits.h"

class NCaptionButton;
class NGraphEditor;
class NLayoutSwitch;
class NSelector;
class NTracker;
class NValue;

// The envelope graph that both graph editors of the ADSR editor show: it takes the mapping of the editor that
// draws it or hands it input, so that the two editors, laid out differently, never use each other's.
class NADSREditorGraph : public NEnvelopeGraph {
public:
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    int32_t GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) override;
    int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event) override;
};

class NADSREditor : public NPanel {
public:
    // Selector items.
    static constexpr int32_t PartPreview = 0;
    static constexpr int32_t PartAttack = 1;
    static constexpr int32_t PartRelease = 2;

    // A framed panel in parent. A holder referring to its own value gives the editor an ADSR of its own (the
    // holder's settings copied into it when the holder's set flag is on), otherwise the editor edits the
    // holder's ADSR in place, which must outlive the editor. The side layout puts the graph at the right of
    // the trackers; the compact form puts the trackers in two columns. The pencil button goes into the caption
    // of captionHost, or of the editor when null.
    NADSREditor(NControl* parent, const NString& id, const NADSRHolder& holder, bool sideLayout = false,
                bool compact = false, NControl* captionHost = nullptr);
    // The sub-controls go first: they read the values and the graph that are members.
    ~NADSREditor() override;

    // Binds the ten values to the edited ADSR's fields (a field out of its value's range is clamped, and the
    // ADSR rebuilt when that changed it), then the base layout update and Refresh.
    void UpdateLayout() override;
    // The saved state of the sub-controls writes the ADSR's fields through the trackers: a changed ADSR is
    // rebuilt and the changed handlers are called, as for any change; the pencil button keeps showing the
    // ADSR's own mode.
    void LoadState(NXMLItem* element) override;
    // A tracker's change: rebuilds the edited ADSR, shows it, then calls the changed handlers (NotifyChanged).
    void OnValueChange(NOnNotifyParams* params);
    // The pencil button or the selector: under the ADSR's lock the custom shape mode becomes the button's
    // state and the ADSR is rebuilt; then the editor shows it and calls the changed handlers.
    void OnModeChange(NOnNotifyParams* params);
    // Shows the ADSR's state: the button's state, the panel of the mode, the trackers' values and the graph: a
    // read-only copy of the resulting envelope on 0..1 (normal mode, and "Preview"), or the drawn attack or
    // release stage itself, edited under the ADSR's lock. Also known as NADSREditor::Actualise.
    void Refresh();

    NADSR& GetADSR() const noexcept { return *adsr; }

    // ---- Fields ----------------------------------------------------------------------------------------
    NADSR ownADSR;
    NADSR* adsr;  // ownADSR or the holder's
    bool copyFlag;
    NValueTimeMS delayValue;
    NValueTimeMS attackValue;
    NValueTimeMS holdValue;
    NValueTimeMS decayValue;
    NValueTimeMS releaseValue;
    NValueVolume sustainValue;
    NValuePercents attackShapeValue;
    NValuePercents decayShapeValue;
    NValuePercents releaseShapeValue;
    NValuePercents smoothingValue;
    NLayoutSwitch* switchLayout = nullptr;  // owned by the layouts
    NPanel* normalPanel = nullptr;
    NPanel* customPanel = nullptr;
    NADSREditorGraph graph;
    NSelector* selector = nullptr;
    NGraphEditor* normalGraphEditor = nullptr;
    NGraphEditor* customGraphEditor = nullptr;
    NCaptionButton* modeButton = nullptr;  // owned by the caption host
    NList<NTracker*> trackers;             // both panels', in creation order

private:
    // The pencil button's click.
    void OnCaptionButtonClick(NOnItemParams<NCaptionButton*>* params);
    // A labelled tracker in the panel's last layout, through the fourth-power scale when scaled.
    NTracker* AddTracker(NControl* panel, const char* name, const char* label, bool bold, NValue* value, bool scaled);
    NGraphEditor* AddGraphEditor(NControl* panel);
    // Binds the values; true when binding clamped a field of the ADSR.
    bool BindValues();
    bool refreshing_ = false;
    // Remembers the size of the envelope last shown, so that a refresh mostly takes the lock once.
    NEnvelopeReader shownReader_;
};
