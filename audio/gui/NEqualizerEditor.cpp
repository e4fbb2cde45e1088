#include "audio/gui/NEqualizerEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/gui/NEqualizerBandWindow.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/values/NControlValue.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "gui/content/NContentData.h"
#include "hosts/module/NModule.h"
#include "values/units/NValueTexts.h"

namespace {

// A value control shows its value again; any other control is repainted.
void EqualizerEditorRefresh(NControl* control) {
    if (control == nullptr) return;
    if (auto* value = dynamic_cast<NControlValue*>(control))
        value->Actualise();
    else
        control->Invalidate();
}

// An area's frequency (log10 Hz) as the graph places it: on the equalizer's axis.
double EqualizerEditorAreaFrequency(double x) {
    return std::isnan(x) ? NEqualizerBase::MinX : std::clamp(x, NEqualizerBase::MinX, NEqualizerBase::MaxX);
}

void EqualizerEditorSetAreaFrequency(NValueFrequencyLog& value, double x) {
    value.minimum = NEqualizerBase::MinX;
    value.maximum = NEqualizerBase::MaxX;
    value.Set(EqualizerEditorAreaFrequency(x));
}

NColor EqualizerEditorAreaColor(uint32_t rgba) {
    return NColor::FromRGBA(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                            static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba));
}

bool EqualizerEditorAreaShows(const NAreasGraphT<NValueFrequencyLog>::Item& shown,
                              const NEqualizerBase::AreaItem& area) {
    return shown.flags == area.flags && shown.name == area.name && shown.row == area.row &&
           shown.rowSpan == area.rowSpan && shown.color == EqualizerEditorAreaColor(area.color) &&
           shown.start.Get() == EqualizerEditorAreaFrequency(area.start) &&
           shown.end.Get() == EqualizerEditorAreaFrequency(area.end);
}

}  // namespace

void NEqualizerAreasGraph::FollowModel() {
    NSynchronizerHolder model(&source_.lock);
    NSynchronizerHolder own(&lock);
    rowHeight = source_.rowHeight;
    fromTop = source_.fromTop;
    invertRows = source_.invertRows;
    maximizeRows = source_.maximizeRows;
    alpha = source_.alpha;
    bool same = areas.Count() == source_.items.Count();
    for (int32_t i = 0; same && i < areas.Count(); ++i) same = EqualizerEditorAreaShows(*areas[i], source_.items[i]);
    if (same) return;
    areas.DeleteAll();
    for (const NEqualizerBase::AreaItem& area : source_.items) {
        auto item = std::make_unique<Item>();
        item->flags = area.flags;
        item->name = area.name;
        EqualizerEditorSetAreaFrequency(item->start, area.start);
        EqualizerEditorSetAreaFrequency(item->end, area.end);
        item->color = EqualizerEditorAreaColor(area.color);
        item->row = area.row;
        item->rowSpan = area.rowSpan;
        areas.AddPointer(item.get());
        item.release();  // owned by the list from here on
    }
}

void NEqualizerAreasGraph::Draw(NGraphEditor& editor, NDrawer& drawer) {
    FollowModel();
    NAreasGraphT<NValueFrequencyLog>::Draw(editor, drawer);
}

NEqualizerEditor::NEqualizerEditor(NEqualizerBase& owner)
    : equalizer(owner),
      bandGraph(owner),
      shapeGraph0(owner, 0),
      shapeGraph1(owner, 1),
      autoListenGraph(owner),
      areasGraph(owner.areas) {
    static const char* const words[NEqualizerBase::MaxBandType + 1] = {
        "peak", "lowshelf", "highshelf", "lowpass", "highpass", "lowpass", "highpass", "bandpass", "notch"};
    if (NModule* module = GetModule()) {
        for (int32_t type = 0; type <= NEqualizerBase::MaxBandType; ++type) {
            // Any failure (out of memory included) costs only this picture, never the editor or the window
            // that builds it.
            if (!NCatchAll("Load band image", [&] {
                    LoadTGAFromResource(bandImages[type], module->GetResource(NString("eq") + NString(words[type])),
                                        false);
                }))
                bandImages[type].Free();
        }
    }
    highPassLine.value = equalizer.highPassFrequency;
    lowPassLine.value = equalizer.lowPassFrequency;
    areasGraph.SetFlags(NGraph::OnTop);
    gainAxis.SetRange(NEqualizerBase::MinGain, NEqualizerBase::MaxGain, 6, true);
    bandGraph.activeIndex = &equalizer.listenBand;
    bandGraph.SetFlags(NGraph::OnTop);
    shapeGraph0.SetFlags(NGraph::OnTop);
    shapeGraph1.SetFlags(NGraph::OnTop);
    NEventBase::ConnectMember(&bandGraph.PointChanged, this, &NEqualizerEditor::OnPointChanged);
    NEventBase::ConnectMember(&bandGraph.PointRightClicked, this, &NEqualizerEditor::OnPointRightClicked);
    equalizer.view = this;
}

NEqualizerEditor::~NEqualizerEditor() {
    if (equalizer.view == this) equalizer.view = nullptr;
    bandWindow.Reset();
}

NGraphEditor* NEqualizerEditor::CreateEditor(NControl* parent) {
    auto* made = new NGraphEditor(parent, NString("EqEditor"));  // owned by parent
    SetUpEditor(*made);
    NSynchronizerHolder hold(equalizer.lock, -1);
    editor = made;
    return made;
}

void NEqualizerEditor::SetUpEditor(NGraphEditor& target) {
    NEqualizerBandGraph::LoadBandPointImages(target);
    target.AddGraph(&bandGraph, true);
    target.AddGraph(&autoListenGraph, true);
    target.AddGraph(&shapeGraph0, true);
    target.AddGraph(&shapeGraph1, true);
    target.AddGraph(&areasGraph, true);
    if (equalizer.showTwoResponses) {
        shapeGraph0.SetFlags(NGraph::Visible, equalizer.showResponse);
        shapeGraph1.SetFlags(NGraph::Visible, equalizer.showResponse);
        shapeGraph0.ownColor = NColor::FromRGBA(0, 60, 120, 255);
        shapeGraph1.ownColor = NColor::FromRGBA(0, 160, 0, 255);
    } else {
        shapeGraph0.SetFlags(NGraph::Visible, equalizer.showResponse);
        shapeGraph0.colorIndex = 1;
        shapeGraph0.ownColor = NColor{0, 0, 0, 0};
        shapeGraph1.SetFlags(NGraph::Visible, false);
    }
    target.minimumX = NEqualizerBase::MinX;
    target.maximumX = NEqualizerBase::MaxX;
    target.minimumY = NEqualizerBase::MinGain;
    target.maximumY = NEqualizerBase::MaxGain;
    target.SetXTextFunction(&GraphTextFrequencyLog);
    target.SetYTextFunction(&GraphTextDecibel);
    target.bottomAxisRenderer = &frequencyAxis;
    target.leftAxisRenderer = &gainAxis;
    target.SetHelp(TranslateText(
        NString("<name>Equalizer shape graph</name> defines the frequency response. You can use it to edit each eq "
                "band or you can use the separate editors underneath. Double-click on a band point to enable or "
                "disable it. Click using the right mouse button on a band point to edit additional settings."),
        NString()));
    for (NGraph* graph : target.graphs) graph->UpdateTransform(target);
}

void NEqualizerEditor::OnPointChanged(NOnItemParams<int32_t>* params) { equalizer.OnBandChanged(params->item); }

void NEqualizerEditor::OnPointRightClicked(NOnItemParams<int32_t>* params) { OpenBandWindow(params->item); }

void NEqualizerEditor::OpenBandWindow(int32_t band) {
    if (band < 0 || band >= EqualizerBandCount) return;
    bandWindowShown = false;
    bandWindow.Reset();
    // Kept only once shown: a failure while showing leaves no half-open window behind.
    NOwnerPointer<NEqualizerBandWindow> made = NMakeOwned<NEqualizerBandWindow>(*this, band);
    made->Show(editor);
    NEventBase::ConnectMember(&made->closed, this, &NEqualizerEditor::ForgetBandWindow);
    bandWindowShown = true;
    bandWindow = std::move(made);
}

void NEqualizerEditor::ForgetBandWindow(NOnNotifyParams*) { bandWindowShown = false; }

void NEqualizerEditor::BandsChanged(int32_t band) {
    if (band < 0) {
        UpdateBandControls();
        return;
    }
    for (NControl* control : bandControls[band]) EqualizerEditorRefresh(control);
    EqualizerEditorRefresh(bandValueControls[band]);
    UpdateBandIcon(band);
    if (bandWindowShown && bandWindow.Get() != nullptr) {
        for (NControlValue* control : bandWindow->valueControls) control->Actualise();
        bandWindow->UpdateHarmonicChecks();
        bandWindow->UpdateTypeButtons();
    }
    if (editor != nullptr) editor->Invalidate();
}

void NEqualizerEditor::UpdateBandControls() {
    if (editor == nullptr) return;
    for (int32_t b = 0; b < EqualizerBandCount; ++b) {
        for (NControl* control : bandControls[b]) EqualizerEditorRefresh(control);
        EqualizerEditorRefresh(bandValueControls[b]);
    }
    editor->Invalidate();
    for (int32_t b = 0; b < EqualizerBandCount; ++b) UpdateBandIcon(b);
    if (bandWindowShown && bandWindow.Get() != nullptr) {
        for (NControlValue* control : bandWindow->valueControls) control->Actualise();
        bandWindow->UpdateHarmonicChecks();
        bandWindow->UpdateTypeButtons();
    }
}

void NEqualizerEditor::UpdateBandIcon(int32_t b) {
    if (b < 0 || b >= EqualizerBandCount) return;
    const NEqualizerBase::BandPoint& band = equalizer.bands[b];
    if (NControl* icon = bandIcons[b]) {
        if (auto* content = dynamic_cast<NControlContent*>(icon)) {
            std::unique_ptr<NBitmap> picture = CopyBandImage(band.type);
            if (picture != nullptr) {
                content->ChangeContent([&](NContentData& data) {
                    data.SetText(NString());
                    data.SetOwnedBitmap(std::move(picture));
                });
            } else {
                // Without the type's picture the icon names the type.
                const NString name = NAudioFilters::FormatFilterName(band.type, 1, NString(" "));
                content->ChangeContent([&](NContentData& data) {
                    data.SetOwnedBitmap(nullptr);
                    data.flags = static_cast<uint8_t>(data.flags & ~NContentData::HasPicture);
                    data.SetText(name);
                });
            }
        }
        icon->Invalidate();
    }
    if (!band.enabled) {
        NControl::SetEnabled(bandControls[b], false);
        return;
    }
    NControl::SetEnabled(bandControls[b], true);
    NControl::SetEnabled(gainControls[b], NEqualizerBandGraph::TypeHasGain(band.type));
    if (NControl* q = bandValueControls[EqualizerBandCount + b]) {
        q->SetEnabled(NEqualizerBandGraph::TypeHasQ(band.type));
        EqualizerEditorRefresh(q);
    }
}

std::unique_ptr<NBitmap> NEqualizerEditor::CopyBandImage(int32_t type) const {
    if (type < 0 || type > NEqualizerBase::MaxBandType) return nullptr;
    const NVector2DT<int> size = bandImages[type].Size();
    if (size.x <= 0 || size.y <= 0) return nullptr;
    auto copy = std::make_unique<NBitmap>();
    copy->CopyFrom(bandImages[type]);
    return copy;
}

void NEqualizerEditor::TagControl(NControl* control, int32_t band, int32_t kind) {
    ControlTag tag;
    tag.control = control;
    tag.band = band;
    tag.kind = kind;
    tags.Add(tag);
}

const NEqualizerEditor::ControlTag* NEqualizerEditor::FindTag(const NControl* control) const {
    for (const ControlTag& tag : tags)
        if (tag.control == control) return &tag;
    return nullptr;
}

void NEqualizerEditor::ReportBandParameters(NControl* control) {
    if (const ControlTag* tag = FindTag(control)) {
        if (tag->kind >= 0)
            equalizer.automation.ReportChanges(tag->band, tag->kind, tag->kind);
        else
            equalizer.automation.ReportChanges(tag->band, 0, NEqualizerAutomation::kindCount - 1);
    }
    equalizer.Update();
    if (editor != nullptr) editor->Invalidate();
}

void NEqualizerEditor::OnBandValueChange(NOnNotifyParams* params) {
    ReportBandParameters(dynamic_cast<NControl*>(params->sender));
    UpdateBandControls();
}

void NEqualizerEditor::OnBandOptionChange(NOnNotifyParams*) {
    equalizer.Update();
    if (editor != nullptr) editor->Invalidate();
    UpdateBandControls();
}
