#include "shapes/gui/envelopes/NEnvelopeGraphMenu.h"

#include <algorithm>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/menus/NMenu.h"
#include "controls/tabs/NSelector.h"
#include "core/NException.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/raster/lines/NAntiAliasedLineKernels.h"
#include "graphics/raster/shapes/NCircleKernels.h"
#include "shapes/gui/NStepSequencerEditor.h"
#include "gui/content/NContentData.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"

static_assert(NEnvelopeGraph::MaxSequencerSteps == NStepSequencerGraphBase::MaxSteps,
              "the graph keeps as many steps as the step sequencer edits");

namespace {

constexpr int32_t EnvelopeGraphMenuPictureSize = 48;
// The curve runs from (3, 45) to (45, 3) of the picture.
constexpr int32_t EnvelopeGraphMenuPictureLow = 45;
constexpr int32_t EnvelopeGraphMenuPictureSpan = 42;

NString EnvelopeGraphMenuText(const char* text) { return TranslateText(NString(text)); }

NCheckBox* EnvelopeGraphMenuCheckBox(NControl* owner, NLayout* row, const char* id, const char* title, const char* info,
                                     bool on) {
    auto* box = new NCheckBoxWithInfo(owner, NString(id), EnvelopeGraphMenuText(title), EnvelopeGraphMenuText(info),
                                      NValueLink<int8_t>(int8_t(on ? 1 : 0)));
    row->AddControl(box);
    return box;
}

NButton* EnvelopeGraphMenuButton(NControl* owner, NLayout* row, const char* id, const char* title, const char* info,
                                 NStdIcon icon) {
    auto* button = new NButtonWithInfo(owner, NString(id), EnvelopeGraphMenuText(title), EnvelopeGraphMenuText(info),
                                       int32_t(icon));
    row->AddControl(button);
    return button;
}

bool EnvelopeGraphMenuIsOn(NCheckBox* box) { return box != nullptr && box->GetState() != 0; }

// The example shape of each curved type in its picture: curvatures and repeat counts that show the type.
void EnvelopeGraphMenuExampleShape(NEnvelopePoint& p) {
    switch (p.Type) {
    case EnvelopeMode1:
    case EnvelopeMode2:
    case EnvelopeMode3: p.c = 0.6; break;
    case EnvelopeFree1:
        p.cx = 0.8;
        p.c = -0.6;
        break;
    case EnvelopeDouble1: p.c = 0.6; break;
    case EnvelopeSaw:
    case EnvelopeTriangles:
    case EnvelopeSines: p.c = 0.25; break;  // four repeats
    default: break;
    }
}

}  // namespace

NEnvelopeGraphMenu::NEnvelopeGraphMenu(NGraphEditor& graphEditor, NEnvelopeGraph& envelopeGraph, int32_t x, int32_t y,
                                       const NList<NEnvelopePoint*>& points, bool offerInsert)
    : NWindowMenu(NString("EnvelopeMenu")),
      editor(&graphEditor),
      envelope(envelopeGraph.GetEnvelope()),
      graph(&envelopeGraph),
      menuPoints(&points),
      clickX(x),
      clickY(y),
      view_(graphEditor),
      edits_(envelopeGraph, view_, points) {
    NCatchAll("NEnvelopeGraphMenu::NEnvelopeGraphMenu", [&] { Build(offerInsert); });
}

NEnvelopeGraphMenu::~NEnvelopeGraphMenu() {
    // The selector's items point at the pictures: the controls go first, so that no item is ever left
    // pointing at a freed bitmap, as freeing the pictures first would leave them.
    DeleteChildren(0);
}

void NEnvelopeGraphMenu::Build(bool offerInsert) {
    lockedCount = edits_.CountLocked();
    SetCaption(edits_.Caption(), NCaptionType::Normal);
    okButton = NControl::AddOkCancelButtons(this, false).ok;

    auto* row1 = new NLayoutTop(this);
    drawingModeBox = EnvelopeGraphMenuCheckBox(
        this, row1, "DrawingMode", "Drawing mode",
        "Drawing mode hides smoothing and curvatures and lets you draw the shape.", envelope->DrawingMode);
    NEventBase::ConnectMember(&drawingModeBox->changed, this, &NEnvelopeGraphMenu::OnGlobalChange);
    lockedBox = EnvelopeGraphMenuCheckBox(this, row1, "Locked", "Locked", "Locked points cannot be moved or changed.",
                                          lockedCount == menuPoints->Count());
    NEventBase::ConnectMember(&lockedBox->changed, this, &NEnvelopeGraphMenu::OnLockChange);

    auto* row2 = new NLayoutTop(this);
    static const char* const snapInfo = "In snap to grid mode most operations are moved to the nearest grid.";
    if (!editor->gridX.values.IsEmpty()) {
        snapXBox =
            EnvelopeGraphMenuCheckBox(this, row2, "SnaptogridX", "Snap to grid X", snapInfo, envelope->SnapToGridX);
        NEventBase::ConnectMember(&snapXBox->changed, this, &NEnvelopeGraphMenu::OnGlobalChange);
    }
    if (!editor->gridY.values.IsEmpty()) {
        snapYBox =
            EnvelopeGraphMenuCheckBox(this, row2, "SnaptogridY", "Snap to grid Y", snapInfo, envelope->SnapToGridY);
        NEventBase::ConnectMember(&snapYBox->changed, this, &NEnvelopeGraphMenu::OnGlobalChange);
    }

    auto* row3 = new NLayoutTop(this);
    if (offerInsert) {
        NButton* insert = EnvelopeGraphMenuButton(this, row3, "Insert", "Insert point",
                                                  "Creates a point at mouse position.", NStdIcon::Pencil);
        insert->modalValue = NModalValue(InsertPointResult);
        insert->SetEnabled(envelope->points.Count() < graph->maximumPointCount);
    }
    NButton* sequencer = EnvelopeGraphMenuButton(this, row3, "StepSequencer", "Step sequencer",
                                                 "Generates the envelope from step sequencer.", NStdIcon::Process);
    NEventBase::ConnectMember(&sequencer->clickEvent, this, &NEnvelopeGraphMenu::OnStepSequencer);

    if (menuPoints->IsEmpty()) {
        new NLayoutOccupyBorder(this, 0, 0, 0, 0);  // owned by the window
        return;
    }
    auto* row4 = new NLayoutTop(this);
    if (menuPoints->Count() > 2) {
        NButton* distribute = EnvelopeGraphMenuButton(this, row4, "Distribute", "Distribute points",
                                                      "Makes all points equally spaced.", NStdIcon::Process);
        NEventBase::ConnectMember(&distribute->clickEvent, this, &NEnvelopeGraphMenu::OnDistribute);
    }
    NButton* randomize = EnvelopeGraphMenuButton(this, row4, "Randomize", "Randomize",
                                                 "Modifies Y coordinates slightly.", NStdIcon::Process);
    NEventBase::ConnectMember(&randomize->clickEvent, this, &NEnvelopeGraphMenu::OnRandomize);
    NButton* clear =
        EnvelopeGraphMenuButton(this, row4, "Clear", "Clear points", "Deletes all points.", NStdIcon::Delete);
    clear->modalValue = NModalValue(ClearPointsResult);
    clear->SetEnabled(envelope->points.Count() > graph->minimumPointCount);
    BuildPointPanels();
}

void NEnvelopeGraphMenu::BuildPointPanels() {
    const NEnvelopePoint& first = *(*menuPoints)[0];

    auto* curvature = new NPanel(this, NString("Curvature"));
    curvature->SetCaption(EnvelopeGraphMenuText("Curvature"), NCaptionType::Normal);
    (new NLayoutTop(this))->AddControl(curvature);
    DrawTypePictures();
    typeSelector = new NSelector(curvature, NString("Value"));
    for (int32_t type = 0; type < EnvelopePointTypeCount; ++type)
        typeSelector->AddItem(NContentData::CreateSharedWithTextAndBitmap(
            GetEnvelopePointTypeName(type), typePictures[type].get(), NContentData::PictureAbove));
    typeSelector->SetValue(NValueLink<int32_t>(std::clamp(first.Type, 0, EnvelopePointTypeCount - 1)), false);
    (new NLayoutTop(curvature))->AddControl(typeSelector);
    NEventBase::ConnectMember(&typeSelector->changed, this, &NEnvelopeGraphMenu::OnCurvatureChange);
    NButton* clearCurvature =
        EnvelopeGraphMenuButton(curvature, new NLayoutTop(curvature), "Clear", "Clear curvature",
                                "Makes the curvature default value, thus straight line.", NStdIcon::Delete);
    NEventBase::ConnectMember(&clearCurvature->clickEvent, this, &NEnvelopeGraphMenu::OnClearCurvature);

    auto* smoothing = new NPanel(this, NString("Smoothing"));
    smoothing->SetCaption(EnvelopeGraphMenuText("Smoothing"), NCaptionType::Normal);
    (new NLayoutTop(this))->AddControl(smoothing);
    auto* sides = new NLayoutTop(smoothing);
    lockSidesBox = EnvelopeGraphMenuCheckBox(smoothing, sides, "LockSides", "Lock sides",
                                             "If enabled smoothing factor will be equal on both sides.",
                                             (first.Flags & NEnvelopePoint::LockSides) != 0);
    NEventBase::ConnectMember(&lockSidesBox->changed, this, &NEnvelopeGraphMenu::OnLockSidesChange);
    proportionalBox =
        EnvelopeGraphMenuCheckBox(smoothing, sides, "Proportional", "Proportional",
                                  "If enabled the smoothing area size will be defined by the smaller side.",
                                  (first.Flags & NEnvelopePoint::Proportional) != 0);
    NEventBase::ConnectMember(&proportionalBox->changed, this, &NEnvelopeGraphMenu::OnProportionalChange);
    fasterSmoothingBox = EnvelopeGraphMenuCheckBox(
        smoothing, new NLayoutTop(smoothing), "FasterSmoothness", "Faster smoothing",
        "Enables slightly faster algorithm, which can however often cause unnecessary curving.",
        first.SmoothingType != 0);
    NEventBase::ConnectMember(&fasterSmoothingBox->changed, this, &NEnvelopeGraphMenu::OnSmoothnessCheckChange);
    NButton* clearSmoothing =
        EnvelopeGraphMenuButton(smoothing, new NLayoutTop(smoothing), "Clear", "Clear smoothing",
                                "Makes the smoothing length zero, thus disabled.", NStdIcon::Delete);
    NEventBase::ConnectMember(&clearSmoothing->clickEvent, this, &NEnvelopeGraphMenu::OnClearSmoothing);
}

void NEnvelopeGraphMenu::DrawTypePictures() {
    const NColor colour = editor->GetStateColor(NStdColor::Shape);
    constexpr int32_t size = EnvelopeGraphMenuPictureSize, low = EnvelopeGraphMenuPictureLow;
    constexpr double span = EnvelopeGraphMenuPictureSpan;
    const auto at = [&](double px, double v) { return NVector2DT<double>{px, low - span * v}; };
    for (int32_t type = 0; type < EnvelopePointTypeCount; ++type) {
        auto picture = std::make_unique<NBitmap>(NVector2DT<int>{size, size}, false);
        NDrawerToNBitmap drawer(*picture);
        drawer.FillRectangle({0, 0, size - 1, size - 1}, NColor::FromRGBA(0, 0, 0, 0), NColorOp::Copy);
        NBitmap& target = *picture;
        // A polyline from the icon's floating-point pen, drawn by the segment kernel with the line kernel's
        // zero-length test and pen update around each call.
        const auto lineTo = [&](NVector2DT<double> to) {
            NVector2DT<double>& pen = RasterPenOf(target);
            if (AntiAliasedLineIsPoint(pen, to)) return;
            AntiAliasedSegmentKernel<NColorOp::Overlay>(target, pen, to, colour);
            pen = to;
        };
        drawer.MoveToF(at(3.0, 0.0));
        if (type == EnvelopeStairs || type == EnvelopePulses) {
            // Four steps: stairs climb, pulses rise and fall back to the base.
            constexpr int32_t steps = 4;
            for (int32_t i = 0; i < steps; ++i) {
                const double x0 = 3.0 + span * i / steps, x1 = 3.0 + span * (i + 1) / steps;
                const double level = double(i + 1) / steps;
                if (type == EnvelopeStairs) {
                    lineTo(at(x0, level));
                    lineTo(at(x1, level));
                } else {
                    const double middle = (x0 + x1) / 2.0;
                    for (const NVector2DT<double>& p : {at(x0, level), at(middle, level), at(middle, 0.0), at(x1, 0.0)})
                        lineTo(p);
                }
            }
        } else {
            NEnvelope shape;
            NEnvelopePoint& start = shape.points.Add(NEnvelopePoint(0.0, 0.0));
            start.Type = type;
            EnvelopeGraphMenuExampleShape(start);
            shape.points.Add(NEnvelopePoint(1.0, 1.0));
            constexpr int32_t samples = EnvelopeGraphMenuPictureSpan;
            for (int32_t k = 1; k < samples; ++k)
                lineTo(at(k + 3.0, std::clamp(shape.ValueAt(double(k) / samples), -0.05, 1.05)));
            lineTo(at(3.0 + span, 1.0));
            if (type <= EnvelopeDouble1 && type != EnvelopeFree1) {
                const NVector2DT<double> middle = at(3.0 + span / 2.0, shape.ValueAt(0.5));
                FillCircleKernel<NColorOp::Overlay>(target, NVector2DT<int>{int(middle.x), int(middle.y + 0.5)}, 2,
                                                    colour);
            } else if (type == EnvelopeFree1) {
                FillCircleKernel<NColorOp::Overlay>(target, NVector2DT<int>{45, 37}, 2, colour);
            }
        }
        typePictures[type] = std::move(picture);
    }
}

NBitmap* NEnvelopeGraphMenu::TypePicture(int32_t type) const {
    return type >= 0 && type < EnvelopePointTypeCount ? typePictures[type].get() : nullptr;
}

int32_t NEnvelopeGraphMenu::ExecuteMenu() {
    UpdateMinimalSize();
    SetSize(std::max(width, minimalWidth), std::max(height, minimalHeight));
    NVector2DT<int> pointer{0, 0};
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->GetScreenCursorPos(pointer);
    SetPositionInWorkArea(pointer.x, pointer.y);
    const int32_t result = ShowModal(editor);
    if (result == InsertPointResult) {
        NCatchAll("NEnvelopeGraphMenu::ExecuteMenu", [&] {
            // The window lock before the graph's: snapping takes the window lock while the graph's is held.
            auto hold = editor->LockExclusive();
            graph->InsertPointAt(*editor, clickX, clickY, 0);
        });
    } else if (result == ClearPointsResult) {
        NCatchAll("NEnvelopeGraphMenu::ExecuteMenu", [&] { edits_.DeletePoints(); });
    }
    return result;
}

void NEnvelopeGraphMenu::NotifyGraphChanged() {
    graph->EnvelopeChanged();
    editor->Invalidate();
}

void NEnvelopeGraphMenu::Open(NEnvelopeGraph& graph, NGraphEditor& editor, int32_t x, int32_t y,
                              NList<NEnvelopePoint*>& menuPoints, bool offerInsert) {
    NEnvelopeGraphMenu menu(editor, graph, x, y, menuPoints, offerInsert);
    menu.ExecuteMenu();
}

void NEnvelopeGraphMenu::OnGlobalChange(NOnNotifyParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnGlobalChange", [&] {
        edits_.SetDrawingMode(EnvelopeGraphMenuIsOn(drawingModeBox));
        if (snapXBox != nullptr) edits_.SetSnapToGridX(EnvelopeGraphMenuIsOn(snapXBox));
        if (snapYBox != nullptr) edits_.SetSnapToGridY(EnvelopeGraphMenuIsOn(snapYBox));
    });
}

void NEnvelopeGraphMenu::OnLockChange(NOnNotifyParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnLockChange",
              [&] { edits_.SetPointFlags(NEnvelopePoint::Locked, EnvelopeGraphMenuIsOn(lockedBox)); });
}

void NEnvelopeGraphMenu::OnLockSidesChange(NOnNotifyParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnLockSidesChange",
              [&] { edits_.SetPointFlags(NEnvelopePoint::LockSides, EnvelopeGraphMenuIsOn(lockSidesBox)); });
}

void NEnvelopeGraphMenu::OnProportionalChange(NOnNotifyParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnProportionalChange",
              [&] { edits_.SetPointFlags(NEnvelopePoint::Proportional, EnvelopeGraphMenuIsOn(proportionalBox)); });
}

void NEnvelopeGraphMenu::OnSmoothnessCheckChange(NOnNotifyParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnSmoothnessCheckChange",
              [&] { edits_.SetFasterSmoothing(EnvelopeGraphMenuIsOn(fasterSmoothingBox)); });
}

void NEnvelopeGraphMenu::OnCurvatureChange(NOnNotifyParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnCurvatureChange", [&] {
        if (typeSelector != nullptr) edits_.SetType(typeSelector->GetSelected());
    });
}

void NEnvelopeGraphMenu::OnClearCurvature(NOnClickParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnClearCurvature", [&] { edits_.ClearCurvature(); });
}

void NEnvelopeGraphMenu::OnClearSmoothing(NOnClickParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnClearSmoothing", [&] { edits_.ClearSmoothing(); });
}

void NEnvelopeGraphMenu::OnDistribute(NOnClickParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnDistribute", [&] { edits_.Distribute(); });
}

void NEnvelopeGraphMenu::OnRandomize(NOnClickParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnRandomize", [&] { edits_.Randomize(); });
}

void NEnvelopeGraphMenu::OnStepSequencer(NOnClickParams*) {
    NCatchAll("NEnvelopeGraphMenu::OnStepSequencer", [&] {
        if (graph->stepCount < 0) {
            graph->stepCount = 8;
            std::fill(std::begin(graph->stepValues), std::end(graph->stepValues), float(graph->baseValue));
        }
        NStepSequencerEditor sequencer(NString("EnvelopeStepSequencerEditor"), EnvelopeGraphMenuText("Step sequencer"),
                                       &graph->stepCount, graph->stepValues, nullptr);
        sequencer.graph.minimum = envelope->MinY;
        sequencer.graph.maximum = envelope->MaxY;
        sequencer.graph.baseValue = graph->baseValue;
        sequencer.graphEditor->minimumY = envelope->MinY;
        sequencer.graphEditor->maximumY = envelope->MaxY;
        if (sequencer.ShowModal(this) != int32_t(NModalValue::Ok)) return;
        NEnvelopeGraphMenuEdits::ReplaceBySteps(*graph, view_, graph->stepCount, graph->stepValues);
        // The menu's points are gone with the old points: the menu has nothing left to edit.
        if (GetFlag(NControlFlag::ShownModally))
            NWindow::Close(this, int32_t(NModalValue::Ok));
        else
            NWindow::DoClose(this);
    });
}
