#pragma once
// The equalizer's editor side: the graph editor "EqEditor" with the band points, the listening-free response
// curves and the axes, the per-band controls an owner registers (refreshed and enabled as the bands change),
// the band type icons and the band settings window opened from a right click on a band point. The model
// (NEqualizerBase) knows this object only as its view, so the audio road never links window code.
//
// Threads: GUI thread. Band edits reach the model through NEqualizerBase::OnBandChanged, which reports the
// changed parameters to the plug-in, recomputes under the equalizer's lock and calls back BandsChanged.

#include <cstdint>
#include <memory>

#include "audio/equalizer/NEqualizerBase.h"
#include "audio/gui/NEqualizerAutoListenGraph.h"
#include "audio/gui/NEqualizerBandGraph.h"
#include "audio/gui/NEqualizerBandWindow.h"
#include "audio/gui/NEqualizerShapeGraph.h"
#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NGraphKinds.h"
#include "core/containers/NList.h"
#include "core/containers/NOwnerPointer.h"
#include "core/threads/NEvent.h"

class NControl;
class NGraphEditor;
class NEqualizerBandWindow;

// The equalizer's frequency areas as a graph: every paint first takes the model's areas and settings
// (NEqualizerBase::areas, under its lock), so that what is saved with the equalizer is what is shown.
// The graph's own list follows the model only when they differ.
class NEqualizerAreasGraph : public NAreasGraphT<NValueFrequencyLog> {
public:
    explicit NEqualizerAreasGraph(NEqualizerBase::AreasSettings& source) : source_(source) {}

    // Follows the model (under the model's lock, then the graph's), then paints as the areas graph does.
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    // The model's areas and settings into the graph; the list is rebuilt only when it differs.
    void FollowModel();

private:
    NEqualizerBase::AreasSettings& source_;
};

class NEqualizerEditor : public NEventTarget, public NEqualizerView {
public:
    // Which band (and automation kind, -1 for all seven) a registered control edits.
    struct ControlTag {
        NControl* control = nullptr;
        int32_t band = 0;
        int32_t kind = -1;
    };

    // Loads the band type pictures; becomes the equalizer's view; the band graph holds the listened band and reports to OnPointChanged and
    // OnPointRightClicked; the edge lines take the equalizer's edge-frequency values as bound now.
    explicit NEqualizerEditor(NEqualizerBase& equalizer);
    // Closes the band window and stops being the equalizer's view.
    ~NEqualizerEditor() override;
    NEqualizerEditor(const NEqualizerEditor&) = delete;
    NEqualizerEditor& operator=(const NEqualizerEditor&) = delete;

    // Makes the graph editor "EqEditor" under parent (owned by it), sets it up and records it as editor.
    // Also known as NEqualizerBase::CreateEditor.
    NGraphEditor* CreateEditor(NControl* parent);
    // Builds the band point images (a failure ends the set-up with its exception); adds band graph, listening graph, response graphs 0 and 1 and the areas graph in that order (all but the
    // listening graph on top, so the band points get the mouse first and are drawn over everything); shows response 0 in the style colour,
    // or both in their own colours with showTwoResponses; ranges, value texts, axes and help.
    // Also known as NEqualizerBase::SetUpEditor.
    void SetUpEditor(NGraphEditor& target);

    // The band graph's events: a changed band goes to the model; a right click opens the band's window.
    void OnPointChanged(NOnItemParams<int32_t>* params);
    void OnPointRightClicked(NOnItemParams<int32_t>* params);
    // The shown band window closed: the refreshes leave it alone from now on.
    void ForgetBandWindow(NOnNotifyParams* params);
    // Replaces the band window with a new one for band (0..5; others ignored), shown over the editor.
    // Also known as NEqualizerBase::OpenBandWindow.
    void OpenBandWindow(int32_t band);

    // NEqualizerView: after a model change of band (-1: all), the controls, icons and the band window follow.
    void BandsChanged(int32_t band) override;
    // Refreshes every band's registered controls from their values, invalidates the editor and renews the
    // icons and enabled states; then the shown band window's value controls, switches and type buttons.
    // Also known as NEqualizerBase::RefreshBandControls and NEqualizerBase::RefreshControls.
    void UpdateBandControls();
    // A copy of the type's picture as an owned content, or null when the picture is missing.
    std::unique_ptr<NBitmap> CopyBandImage(int32_t type) const;
    // The band's type icon (its type's picture, or its name without one); its controls enabled while the band is; its gain controls while its type has a
    // gain, its Q control while the type has a Q.
    // Also known as NEqualizerBase::UpdateBandDisplay and the one-band NEqualizerBase::UpdateBandControls (band).
    void UpdateBandIcon(int32_t band);

    // Registers a control of band with its automation kind (-1: all seven), so that its changes report.
    void TagControl(NControl* control, int32_t band, int32_t kind);
    const ControlTag* FindTag(const NControl* control) const;
    // The band and kind of the sending control are reported to the plug-in; then Update and a repaint.
    void ReportBandParameters(NControl* control);
    // A value control of a band changed: report, then refresh every band's controls.
    // Also known as NEqualizerBase::OnBandValueChange; the two around it are NEqualizerBase's too.
    void OnBandValueChange(NOnNotifyParams* params);
    // An option without automation changed: Update, repaint, refresh.
    void OnBandOptionChange(NOnNotifyParams* params);

    NEqualizerBase& equalizer;
    // Also known as NEqualizerBase::frequencyAxis.
    NAxisRendererFrequencyLog frequencyAxis{NEqualizerBase::MinX, NEqualizerBase::MaxX};
    // Also known as NEqualizerBase::gainAxis.
    NAxisRendererVolumedBValues gainAxis;
    // Also known as NEqualizerBase::bandControls.
    NList<NControl*> bandControls[EqualizerBandCount];
    // Also known as NEqualizerBase::bandValueControls.
    NControl* bandValueControls[2 * EqualizerBandCount] = {};
    // Also known as NEqualizerBase::gainControls.
    NList<NControl*> gainControls[EqualizerBandCount];
    // Also known as NEqualizerBase::bandIcons.
    NControl* bandIcons[EqualizerBandCount] = {};
    // The picture of each band type ("eq" and the type's word among the module's resources); a missing one
    // stays empty and the type is named in words instead.
    // Also known as NEqualizerBase::bandImages.
    NBitmap bandImages[NEqualizerBase::MaxBandType + 1];
    // Also known as NEqualizerBase::bandGraph.
    NEqualizerBandGraph bandGraph;
    NEqualizerShapeGraph shapeGraph0;
    NEqualizerShapeGraph shapeGraph1;
    // Also known as NEqualizerBase::shapeGraphs.
    NEqualizerShapeGraph* shapeGraphs[2] = {&shapeGraph0, &shapeGraph1};
    // Also known as NEqualizerBase::autoListenGraph.
    NEqualizerAutoListenGraph autoListenGraph;
    // Also known as NEqualizerBase::areasGraph.
    NEqualizerAreasGraph areasGraph;  // draws the equalizer's areas
    // The edge frequencies as vertical lines, bound to the values the equalizer's owner provides (null: none);
    // an owner that shows them adds them to the editor.
    // Also known as NEqualizerBase::highPassLine.
    NLineGraphVerticalLogFrequency highPassLine;
    // Also known as NEqualizerBase::lowPassLine.
    NLineGraphVerticalLogFrequency lowPassLine;
    // The last band window made; it stays until the next one replaces it (deleting it from its own close
    // event would free it while that event runs).
    // Also known as NEqualizerBase::bandWindow.
    NOwnerPointer<NEqualizerBandWindow> bandWindow;
    // Whether that window is shown: the refreshes keep it up to date until it closes.
    bool bandWindowShown = false;
    NGraphEditor* editor = nullptr;  // owned by its parent control; also known as NEqualizerBase::editor
    // The kind of value controls the band window makes: 0 sliders, 1 knobs, 2 value buttons; null: 0.
    const int32_t* editorMode = nullptr;
    NList<ControlTag> tags;
};
