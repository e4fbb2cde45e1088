#include "shapes/gui/envelopes/NADSREditor.h"

#include <array>
#include <cmath>
#include <memory>

#include "controls/content/NStatic.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "shapes/gui/envelopes/NEnvelopeGraphMenu.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "values/units/NValueScale.h"

namespace {

constexpr double NADSREditorMaxTime = 10.0;
// Text flags of the labels and selector items: one line, centred vertically.
constexpr uint8_t NADSREditorTextFlags = 24;

// The settings the trackers edit, to tell whether loading a state changed them.
std::array<double, 10> NADSREditorTrackedSettings(const NADSR& adsr) {
    return {adsr.delay,   adsr.attack,      adsr.hold,       adsr.decay,        adsr.release,
            adsr.sustain, adsr.attackShape, adsr.decayShape, adsr.releaseShape, adsr.smoothing};
}

NSharedContent NADSREditorText(const char* text) {
    return NContentData::CreateSharedFromString(TranslateText(NString(text)), NADSREditorTextFlags);
}

}  // namespace

// ---- The shared graph ----------------------------------------------------------------------------------

void NADSREditorGraph::Draw(NGraphEditor& editor, NDrawer& drawer) {
    UpdateTransform(editor);
    NEnvelopeGraph::Draw(editor, drawer);
}

int32_t NADSREditorGraph::GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) {
    UpdateTransform(editor);
    return NEnvelopeGraph::GetCursorAt(editor, x, y);
}

int32_t NADSREditorGraph::OnEvent(NGraphEditor& editor, NSystemEvent& event) {
    UpdateTransform(editor);
    return NEnvelopeGraph::OnEvent(editor, event);
}

// ---- Construction ----------------------------------------------------------------------------------------

NADSREditor::NADSREditor(NControl* parentControl, const NString& editorId, const NADSRHolder& holder, bool sideLayout,
                         bool compact, NControl* captionHost)
    : NPanel(parentControl, editorId, true),
      adsr(holder.RefersToSelf() ? &ownADSR : holder.pointer),
      copyFlag(holder.set),
      delayValue(NValueLink<double>(0.0), 0.0, NADSREditorMaxTime),
      attackValue(NValueLink<double>(0.01), 0.0, NADSREditorMaxTime),
      holdValue(NValueLink<double>(0.0), 0.0, NADSREditorMaxTime),
      decayValue(NValueLink<double>(0.01), 0.0, NADSREditorMaxTime),
      releaseValue(NValueLink<double>(0.05), 0.0, NADSREditorMaxTime),
      sustainValue(NValueLink<double>(0.5), 0.0, 1.0),
      attackShapeValue(NValueLink<double>(0.0), -1.0, 1.0),
      decayShapeValue(NValueLink<double>(0.0), -1.0, 1.0),
      releaseShapeValue(NValueLink<double>(0.0), -1.0, 1.0),
      smoothingValue(NValueLink<double>(0.0), 0.0, 1.0) {
    if (holder.RefersToSelf()) {
        if (copyFlag) ownADSR.CopySettingsFrom(holder.value);
        // An own ADSR is nobody else's to rebuild, and the graph shows the rebuilt envelope.
        ownADSR.RebuildEnvelope();
    }
    // The time steps are single-precision constants, as the stored presets of the trackers expect.
    for (NValueTimeMS* time : {&delayValue, &attackValue, &holdValue, &decayValue, &releaseValue}) {
        time->increment = double(0.001f);
        time->maximalIncrement = double(0.01f);
    }
    sustainValue.increment = double(0.0004f);
    sustainValue.maximalIncrement = double(0.1f);
    const double onePercent = (sustainValue.maximum - sustainValue.minimum) * 0.01;
    if (onePercent < sustainValue.increment) {
        sustainValue.increment = onePercent;
        sustainValue.maximalIncrement = onePercent * 10.0;
    }
    if (BindValues()) adsr->RebuildEnvelope();

    auto hold = LockExclusive();
    // The pencil button.
    {
        auto button = std::make_unique<NCaptionButton>(
            NString("CustomShape"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Pencil), 0), true);
        button->help = TranslateText(
            NString("<name><img icon=pencil> button</name> enables custom shape mode, which lets you draw your own "
                    "attack and release stages using the envelope system. Both parts are then automatically "
                    "connected to form the resulting envelope."));
        NEventBase::ConnectMember(&button->OnCaptionButtonClick, this, &NADSREditor::OnCaptionButtonClick);
        NControl* host = captionHost != nullptr ? captionHost : this;
        modeButton = button.get();
        host->InsertCaptionButton(host->captionButtons.Count(), button.release());
    }

    normalPanel = new NPanel(this, NString("EditorNormal"), false);  // children are owned by the tree
    customPanel = new NPanel(this, NString("EditorCustom"), false);
    switchLayout = new NLayoutSwitch(this);  // owned by the layouts
    switchLayout->AddControl(normalPanel);
    switchLayout->AddControl(customPanel);

    // Normal panel: the graph, then the grid of trackers.
    normalGraphEditor = AddGraphEditor(normalPanel);
    normalGraphEditor->SetOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY, false);
    normalGraphEditor->controlType = NControlType::NoBackground;
    if (sideLayout) {
        auto* right = new NLayoutRight(normalPanel);
        right->AddControl(normalGraphEditor);
    } else {
        normalPanel->SetClientControl(normalGraphEditor);
    }
    if (!compact) minimalClientWidth = 340;
    auto* grid = new NLayoutGrid(normalPanel, compact ? 2 : 4, 0);
    struct Row {
        const char* name;
        const char* label;
        const char* compactLabel;
        bool bold;
        NValue* value;
        bool scaled;
        bool skipAfter;
    };
    const Row rows[] = {
        {"Delay", "Delay", "Delay", false, &delayValue, true, true},
        {"Attack", "Attack", "Attack", true, &attackValue, true, false},
        {"AttackShape", "Shape", "Attack shape", false, &attackShapeValue, false, false},
        {"Hold", "Hold", "Hold", false, &holdValue, true, true},
        {"Decay", "Decay", "Decay", true, &decayValue, true, false},
        {"DecayShape", "Shape", "Decay shape", false, &decayShapeValue, false, false},
        {"Sustain", "Sustain", "Sustain", true, &sustainValue, false, true},
        {"Release", "Release", "Release", true, &releaseValue, true, false},
        {"ReleaseShape", "Shape", "Release shape", false, &releaseShapeValue, false, false},
        {"Smoothing", "Smoothing", "Smoothing", false, &smoothingValue, false, false},
    };
    for (const Row& row : rows) {
        AddTracker(normalPanel, row.name, compact ? row.compactLabel : row.label, row.bold, row.value, row.scaled);
        if (row.skipAfter && !compact) grid->SkipCells(2);
    }

    // Custom panel: the two lengths, the selector, the graph.
    new NLayoutGrid(customPanel, 4, 0);
    AddTracker(customPanel, "Attack", "Attack", false, &attackValue, true);
    AddTracker(customPanel, "Release", "Release", false, &releaseValue, true);
    selector = new NSelector(customPanel, NString("Selector"));
    for (const char* item : {"Preview", "Attack", "Release"}) selector->AddItem(NADSREditorText(item));
    selector->SetHelp(TranslateText(
        NString("<name>Selector</name> lets you select current part of the custom envelope. <value>Preview</value> "
                "displays the resulting envelope. <value>Attack</value> lets you edit attack part of the envelope "
                "and <value>Release</value> lets you edit the release part.")));
    auto* top = new NLayoutTop(customPanel);
    top->AddControl(selector);
    NEventBase::ConnectMember(&selector->changed, this, &NADSREditor::OnModeChange);
    customGraphEditor = AddGraphEditor(customPanel);
    customPanel->SetClientControl(customGraphEditor);
    // A drawn stage changes the resulting envelope as much as a tracker does: left for the next tracker or
    // mode change to rebuild, the sound and the preview would keep the stage as it was before the drawing.
    NEventBase::ConnectMember(&graph.changeEvent, this, &NADSREditor::OnValueChange);
    graph.contextMenuFunction = &NEnvelopeGraphMenu::Open;

    Refresh();
}

NADSREditor::~NADSREditor() { DeleteChildren(0); }

NGraphEditor* NADSREditor::AddGraphEditor(NControl* panel) {
    auto* editor = new NGraphEditor(panel, NString("envelope"));
    editor->minimalClientWidth = 250;
    editor->layoutRatioY = 100;
    editor->AddGraph(&graph, true);
    // A plain curve: no axes with labels and no axis lines.
    editor->SetOption(NGraphEditor::BottomAxis | NGraphEditor::LeftAxis | NGraphEditor::AxisLines, false);
    return editor;
}

NTracker* NADSREditor::AddTracker(NControl* panel, const char* name, const char* label, bool bold, NValue* value,
                                  bool scaled) {
    NTracker* tracker = nullptr;
    if (scaled) {
        // Owned by the tree, the scaled view by the tracker; the value stays the caller's.
        tracker = new NTracker(panel, NString(name), NMakeOwned<NValueScalePower<4>>(value, false));
    } else {
        tracker = new NTracker(panel, NString(name), value, false);
    }
    NStatic* caption = NControl::AddLabel(panel, NADSREditorText(label), tracker);
    if (bold) caption->font = int32_t(NStdFont::Bold);
    NEventBase::ConnectMember(&tracker->changed, this, &NADSREditor::OnValueChange);
    trackers.Add(tracker);
    return tracker;
}

// ---- Binding and showing ---------------------------------------------------------------------------------

bool NADSREditor::BindValues() {
    struct Binding {
        NValueNumber<double, double, 0, 0>* value;
        double NADSR::*field;
    };
    const Binding bindings[] = {
        {&delayValue, &NADSR::delay},
        {&attackValue, &NADSR::attack},
        {&holdValue, &NADSR::hold},
        {&decayValue, &NADSR::decay},
        {&releaseValue, &NADSR::release},
        {&sustainValue, &NADSR::sustain},
        {&attackShapeValue, &NADSR::attackShape},
        {&decayShapeValue, &NADSR::decayShape},
        {&releaseShapeValue, &NADSR::releaseShape},
        {&smoothingValue, &NADSR::smoothing},
    };
    bool clamped = false;
    for (const Binding& binding : bindings) {
        double* field = adsr != nullptr ? &(adsr->*binding.field) : nullptr;
        const double before = field != nullptr ? *field : 0.0;
        binding.value->Bind(NValueLink<double>(field));
        // A NaN is no number of the range: the value's default takes its place.
        if (field != nullptr && std::isnan(*field)) binding.value->SetDefault();
        if (field != nullptr && !(*field == before)) clamped = true;
    }
    return clamped;
}

void NADSREditor::UpdateLayout() {
    if (BindValues()) adsr->RebuildEnvelope();
    NPanel::UpdateLayout();
    Refresh();
}

void NADSREditor::LoadState(NXMLItem* element) {
    const std::array<double, 10> before = NADSREditorTrackedSettings(*adsr);
    NPanel::LoadState(element);
    const bool changed = NADSREditorTrackedSettings(*adsr) != before;
    if (changed) adsr->RebuildEnvelope();
    Refresh();
    if (changed) NotifyChanged();
}

void NADSREditor::Refresh() {
    // Showing a panel lays the window out, which may come back here.
    if (refreshing_) return;
    refreshing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{refreshing_};

    auto hold = LockExclusive();
    Invalidate();
    NADSR& edited = *adsr;
    const bool custom = edited.customShape;
    modeButton->SetSwitched(custom);
    NPanel* shownPanel = custom ? customPanel : normalPanel;
    const bool switched = !shownPanel->GetFlag(NControlFlag::Visible) ||
                          (custom ? normalPanel : customPanel)->GetFlag(NControlFlag::Visible);
    if (switched) switchLayout->SwitchTo(shownPanel, false);
    for (NTracker* tracker : trackers) tracker->Actualise();

    const int32_t part = custom ? selector->GetSelected() : PartPreview;
    NGraphEditor* shownEditor = custom ? customGraphEditor : normalGraphEditor;
    if (part == PartAttack || part == PartRelease) {
        NEnvelope* stage = part == PartAttack ? &edited.attackEnvelope : &edited.releaseEnvelope;
        if (graph.GetEnvelope() != stage) graph.SetPointList(stage);
        graph.lock = edited.lock;
        graph.SetFlags(NGraph::Active, true);
    } else {
        // The lock is the one the audio thread waits on: the copy's points are made before it.
        for (;;) {
            shownReader_.Prepare();
            NSynchronizerHolder locked = NSynchronizerHolder::AcquireIfAny(edited.lock, -1);
            if (shownReader_.Read(edited.envelope)) break;
        }
        auto shown = std::make_unique<NEnvelope>();
        shownReader_.MoveTo(*shown);
        // On 0..1, whatever the time scale; an envelope without length is shown as it is.
        const double end = shown->MaxX;
        if (end > 0.0 && std::isfinite(end)) {
            for (int32_t i = 0; i < shown->points.Count(); ++i) shown->points[i].x /= end;
            shown->MinX /= end;
            shown->MaxX = 1.0;
        }
        graph.lock = nullptr;
        graph.SetPointList(std::move(shown));
        graph.ClearFlags(NGraph::Active);
    }
    graph.UpdateTransform(*shownEditor);
    shownEditor->InvalidateForGraph(&graph);
    if (switched) NControl::Refresh();
}

// ---- Handlers ------------------------------------------------------------------------------------------

void NADSREditor::OnValueChange(NOnNotifyParams*) {
    // The owners are told after the rebuild, as on a mode change: their callbacks run at once, and told
    // first they would read the envelope and segments of the previous settings.
    adsr->RebuildEnvelope();
    Refresh();
    NotifyChanged();
}

void NADSREditor::OnModeChange(NOnNotifyParams*) {
    {
        NSynchronizerHolder locked = NSynchronizerHolder::AcquireIfAny(adsr->lock, -1);
        adsr->customShape = modeButton->IsSwitched();
        adsr->RebuildEnvelope();
    }
    // The owners hear of the new shape before the editor shows it.
    NotifyChanged();
    Refresh();
    NControl::Refresh();
}

void NADSREditor::OnCaptionButtonClick(NOnItemParams<NCaptionButton*>*) { OnModeChange(nullptr); }
