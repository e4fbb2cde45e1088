#include "shapes/gui/NStepSequencerEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/values/NTracker.h"
#include "core/NRandom.h"
#include "core/NRounding.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/style/NStyle.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "presets/gui/NPresetWindow.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t StepSequencerEditorMinimumCount = 2;
constexpr int32_t StepSequencerEditorAxisStep = 20;
constexpr int32_t StepSequencerEditorIconSide = 32;

NSharedContent StepSequencerEditorText(const char* text) {
    return NContentData::CreateSharedFromString(TranslateText(NString(text)), 24);
}

}  // namespace

// ---- The step data ------------------------------------------------------------------------------------------------

int32_t NStepSequencerGraphBase::StepCount() const noexcept {
    if (values == nullptr || count == nullptr) return 0;
    return std::clamp(*count, 0, MaxSteps);
}

void NStepSequencerGraphBase::SetStep(int32_t index, double value) {
    if (values == nullptr || index < 0 || index >= MaxSteps) return;
    if (generator != nullptr && selectedType >= 0) generator->Types[index] = static_cast<uint8_t>(selectedType);
    values[index] = static_cast<float>(value);
}

// ---- The bar graph ------------------------------------------------------------------------------------------------

void NBarGraph<NStepSequencerGraphBase>::Draw(NGraphEditor& editor, NDrawer& drawer) {
    NBarGraphGeometry::DrawBars(*this, editor, drawer, values, StepCount(), minimum, maximum, baseValue);
}

int32_t NBarGraph<NStepSequencerGraphBase>::OnEvent(NGraphEditor& editor, NSystemEvent& event) {
    const NBarGraphGeometry::PointerEdit edit = NBarGraphGeometry::EditAt(editor, event, StepCount(), minimum, maximum);
    if (edit.action == NBarGraphGeometry::PointerEdit::None) return 0;
    if (edit.index >= 0) {
        SetStep(edit.index, edit.action == NBarGraphGeometry::PointerEdit::SetValue ? edit.value : baseValue);
        NOnNotifyParams params;
        params.object = this;
        changed.CallNow(params);
        editor.Invalidate();
    }
    return 1;
}

// ---- The window ---------------------------------------------------------------------------------------------------

NStepSequencerEditor::NStepSequencerEditor(const NString& name, const NString& title, int32_t* count, float* values,
                                           NSignalGenerator* generator)
    : NWindow(nullptr, name),
      savedCount(*count),
      // The "Base on 0%" switch is a caption button of this window: Cancel puts it back too, or a cancelled
      // edit would stay.
      savedBaseLowest(generator != nullptr && generator->StepBaseLowest),
      countValue(NValueLink<int>(count), StepSequencerEditorMinimumCount, NStepSequencerGraphBase::MaxSteps),
      graph(*this),
      renderedSequence(NSignalGenerator::TableSize, 0.0f) {
    NWindow::InitializeWindow(this, nullptr, title, true, 0, 0, 1, 1, 0);
    graph.values = values;
    graph.count = count;
    graph.generator = generator;
    graph.selectedType = -1;
    std::memcpy(savedValues, values, sizeof savedValues);
    if (generator != nullptr)
        std::memcpy(savedTypes, generator->Types, sizeof savedTypes);
    else
        std::memset(savedTypes, 0, sizeof savedTypes);
    countValue.increment = 1;
    countValue.maximalIncrement = 10;
    levelAxis.SetRange(0, 100, StepSequencerEditorAxisStep);

    SetCaptionType(NCaptionType::Normal);
    SetCaptionFlags(8);  // the help button in the caption
    SetFlag(NControlFlag::SaveSubControlState, false);
    // Every step drawn with the mouse reaches the opener as the window's own change.
    NEventBase::ConnectNamedMember(&graph.changed, &changed, &NEventBase::Forward<NOnNotifyParams>);

    countTracker = new NTracker(this, NString("Count"), &countValue, false);  // owned by the tree
    NControl::AddLabel(this, StepSequencerEditorText("Number of steps"), countTracker);
    NEventBase::ConnectMember(&countTracker->changed, this, &NStepSequencerEditor::OnCountChanged);

    if (generator != nullptr) {
        auto button = std::make_unique<NCaptionButton>(NString("StepBaseLowest"), StepSequencerEditorText("Base on 0%"),
                                                       true, NValueLink<bool>(&generator->StepBaseLowest));
        NEventBase::ConnectMember(&button->OnCaptionButtonClick, this, &NStepSequencerEditor::OnBaseModeChanged);
        baseButton = button.get();
        InsertCaptionButton(captionButtons.Count(), button.release());  // owned by the window
    }

    graphEditor = new NGraphEditor(this, NString("graph"));  // owned by the tree
    graphEditor->AddGraph(&graph, true);
    graphEditor->minimalClientWidth = 300;
    graphEditor->minimalClientHeight = 200;
    graphEditor->SetOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY, false);
    SetClientControl(graphEditor);

    // The OK button is made the window's default control with the row.
    buttons = NControl::AddOkCancelButtons(this, true);
    NEventBase::ConnectMember(&buttons.cancel->clickEvent, this, &NStepSequencerEditor::OnCancel);

    presetManager.Kind = NString("NStepSequence");
    presetManager.Target = this;
    presetManager.CreateRandomButton(this);
    presetManager.CreatePresetButtons(this, true, false);

    if (generator != nullptr) {
        auto* side = new NLayoutLeft(this);  // the layouts belong to their owners
        auto* panel = new NPanel(this, NString("Types"), false);
        side->AddControl(panel);
        auto* first = new NLayoutTop(panel);
        auto* grid = new NLayoutGrid(panel, 4, 0);
        NColor colour{0, 0, 0, 255};
        if (NStyle* style = GetStyle()) style->GetColor(colour, NStdColor::Shape, this, 1);
        for (int32_t t = 0; t < NSignalGenerator::StepShapeCount; ++t) {
            typeIcons[t] = MakeTypeIcon(t, colour);
            NString number;
            NString id("Type");
            id += NString::FromInteger(number, t, 10);
            auto* typeButton = new NButton(panel, id, NContentData::CreateSharedWithBitmap(typeIcons[t].get(), 0));
            typeButton->buttonFlags |= NButton::Switchable | NButton::Unswitchable;
            typeButton->switchedValue = t;
            typeButton->deselectValue = -1;
            NEventBase::ConnectMember(&typeButton->clickEvent, this, &NStepSequencerEditor::OnTypeButton);
            typeButtons[t] = typeButton;
            if (t == 0)
                first->AddControl(typeButton);
            else
                grid->AddControl(typeButton);
        }
        NButton::LinkGroup(typeButtons, NSignalGenerator::StepShapeCount, &graph.selectedType);

        auto* row = new NLayoutTop(this);
        randomValuesButton = new NButton(this, NString("RandomValues"), StepSequencerEditorText("Random values"));
        NEventBase::ConnectMember(&randomValuesButton->clickEvent, this, &NStepSequencerEditor::OnRandomValues);
        row->AddControl(randomValuesButton);
        randomShapesButton = new NButton(this, NString("RandomShapes"), StepSequencerEditorText("Random shapes"));
        NEventBase::ConnectMember(&randomShapesButton->clickEvent, this, &NStepSequencerEditor::OnRandomShapes);
        row->AddControl(randomShapesButton);
    }

    UpdateStepAxis();
    UpdateBaseMode();
}

NStepSequencerEditor::~NStepSequencerEditor() {
    auto hold = LockExclusive();
    DeleteChildren(0);
}

int32_t NStepSequencerEditor::ShowModal(NControl* owner) {
    restored_ = false;
    // Every end but OK is a cancel: the close box or a quitting loop would otherwise keep the edits the user
    // dropped, in the caller's data and in the sound.
    const int32_t result = NWindow::ShowModal(owner);
    if (result != int32_t(NModalValue::Ok)) Restore();
    return result;
}

std::unique_ptr<NBitmap> NStepSequencerEditor::MakeTypeIcon(int32_t type, NColor colour) {
    constexpr int32_t side = StepSequencerEditorIconSide;
    auto icon = std::make_unique<NBitmap>(NVector2DT<int>{side, side}, false);
    NColor clear = colour;
    clear.alpha = 0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) icon->PixelAt(x, y) = clear;
    const float* shape = NSignalGenerator::StepShape(std::clamp(type, 0, NSignalGenerator::StepShapeCount - 1));
    double heights[side];
    for (int32_t k = 0; k < side; ++k) {
        const double v = shape[side * k];
        // The bank's samples lie within 0..1; the guards keep every row inside the picture whatever they hold.
        heights[k] = std::isfinite(v) ? side * v : 0.0;
        const int32_t top = std::clamp(side - 1 - static_cast<int32_t>(std::trunc(heights[k])), 0, side);
        for (int32_t y = top; y < side; ++y) {
            NColor& pixel = icon->PixelAt(k, y);
            pixel.blue = static_cast<uint8_t>(255 - pixel.blue);
            pixel.green = static_cast<uint8_t>(255 - pixel.green);
            pixel.red = static_cast<uint8_t>(255 - pixel.red);
        }
    }
    NDrawerToNBitmap drawer(*icon);
    NColor ink = colour;
    ink.alpha = 255;
    for (int32_t k = 0; k < side; ++k) {
        const NVector2DT<double> point{double(k), side - 1 - heights[k]};
        if (k == 0)
            drawer.MoveToF(point);
        else
            drawer.LineToF(point, ink, NColorOp::Overlay);  // the clear picture takes the line's alpha too
    }
    return icon;
}

void NStepSequencerEditor::UpdateStepAxis() {
    // Nothing paints the axis while it is rebuilt.
    graphEditor->bottomAxisRenderer = nullptr;
    stepAxis.RemoveAll();
    const int32_t n = graph.count != nullptr ? *graph.count : 0;
    for (int32_t i = 0; i <= n; ++i) {
        NString label;
        NString::FromInteger(label, i, 10);
        stepAxis.AddItem(label, n > 0 ? double(i) / n : 0.0);
    }
    graphEditor->bottomAxisRenderer = &stepAxis;
}

void NStepSequencerEditor::UpdateBaseMode() {
    const bool lowest = graph.generator != nullptr && graph.generator->StepBaseLowest;
    graph.baseValue = lowest ? -1.0 : 0.0;
    graphEditor->minimumY = lowest ? 0.0 : -1.0;
    graphEditor->leftAxisRenderer = nullptr;
    levelAxis.SetRange(lowest ? 0 : -100, 100, StepSequencerEditorAxisStep);
    graphEditor->leftAxisRenderer = &levelAxis;
    graphEditor->Invalidate();
}

void NStepSequencerEditor::OnCountChanged(NOnNotifyParams*) {
    UpdateStepAxis();
    graphEditor->Invalidate();
    NotifyChanged();
}

void NStepSequencerEditor::OnBaseModeChanged(NOnItemParams<NCaptionButton*>*) {
    UpdateBaseMode();
    graphEditor->Invalidate();
    NotifyChanged();
}

void NStepSequencerEditor::OnTypeButton(NOnClickParams*) { Invalidate(); }

void NStepSequencerEditor::OnRandomValues(NOnClickParams*) {
    const int32_t n = graph.StepCount();
    for (int32_t k = 0; k < n; ++k) {
        const int32_t r = static_cast<int32_t>(NextRandom() & 0x7FFFu);
        graph.values[k] = static_cast<float>((r - 16383) / 16384.0);
    }
    graphEditor->Invalidate();
    NotifyChanged();
}

void NStepSequencerEditor::OnRandomShapes(NOnClickParams*) {
    if (graph.generator == nullptr) return;
    const int32_t n = graph.StepCount();
    for (int32_t k = 0; k < n; ++k)
        graph.generator->Types[k] = static_cast<uint8_t>(NextRandom() % uint32_t(NSignalGenerator::StepShapeCount));
    graphEditor->Invalidate();
    NotifyChanged();
}

void NStepSequencerEditor::OnCancel(NOnClickParams*) { Restore(); }

void NStepSequencerEditor::Restore() {
    if (restored_) return;
    restored_ = true;
    {
        auto hold = LockExclusive();
        std::memcpy(graph.values, savedValues, sizeof savedValues);
        *graph.count = savedCount;
        if (graph.generator != nullptr) {
            std::memcpy(graph.generator->Types, savedTypes, sizeof savedTypes);
            graph.generator->StepBaseLowest = savedBaseLowest;
        }
        graphEditor->Invalidate();
    }
    // At once: the opener usually destroys the window as soon as ShowModal returns.
    NotifyChanged();
}

void NStepSequencerEditor::DrawSequence(NGraphEditor& editor, NDrawer& drawer) {
    NSignalGenerator* generator = graph.generator;
    if (generator == nullptr) {
        graph.NBarGraph<NStepSequencerGraphBase>::Draw(editor, drawer);
        return;
    }
    const double depth = 1.0;
    generator->RenderSteps(renderedSequence.data(), &depth);
    const NRect& area = editor.plotRect;
    const double span = editor.visibleYEnd - editor.visibleYStart;
    const int32_t width = area.right - area.left + 1;
    if (!(span > 0.0) || width < 1 || area.bottom < area.top) return;
    NSavedClipRect saved(drawer);
    const NRect& was = saved.rect;
    const NRect clip{std::max(was.left, area.left), std::max(was.top, area.top), std::min(was.right, area.right),
                     std::min(was.bottom, area.bottom)};
    if (clip.right < clip.left || clip.bottom < clip.top) return;
    drawer.SetClipRect(clip);
    const NColor outline = graph.GetItemColor(0, drawer);
    NColor fill = outline;
    fill.alpha = static_cast<uint8_t>(((outline.alpha + 1u) * 100u) >> 8);
    const double y0 = editor.visibleYStart;
    auto rowOf = [&](double v) { return area.bottom - (area.bottom - area.top) * ((v + 1.0) / 2.0 - y0) / span; };
    // Rows far outside the plot are clipped; the limit keeps them within 32 bits in a deep zoom.
    auto pixelRow = [&](double row) {
        return RoundHalfUpToInt32(std::clamp(row, area.top - 1.0e6, area.bottom + 1.0e6));
    };
    const int32_t baseRow = pixelRow(rowOf(graph.baseValue));
    double previousRow = 0.0;
    for (int32_t x = clip.left; x <= clip.right; ++x) {
        const int64_t index = int64_t(x - area.left) * NSignalGenerator::TableSize / width;
        float s = renderedSequence[static_cast<size_t>(std::clamp<int64_t>(index, 0, NSignalGenerator::TableSize - 1))];
        // A non-finite sample (a damaged level in loaded settings) has no row: converting it to a pixel
        // would be undefined, so it is drawn as 0.
        s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        const double row = std::clamp(rowOf(s), area.top - 1.0e6, area.bottom + 1.0e6);
        const int32_t pixel = pixelRow(row);
        drawer.FillRectangle(NRect{x, std::min(pixel, baseRow), x, std::max(pixel, baseRow)}, fill,
                             NColorOp::Alphablend);
        if (x > clip.left) {
            drawer.MoveToF(NVector2DT<double>{double(x - 1), previousRow});
            drawer.LineToF(NVector2DT<double>{double(x), row}, outline, NColorOp::Alphablend);
        }
        previousRow = row;
    }
}

// ---- Presets ------------------------------------------------------------------------------------------------------

bool NStepSequencerEditor::SavePreset(NXMLItem& preset, int32_t index, NControl* parent, bool quiet) {
    if (!NPresetManagerBase::AskNewPresetName(preset, index, parent, quiet)) return false;
    const NStorage storage{true, &preset};
    preset.SetIntegerAttribute(NString("Count"), *graph.count);
    storage.StoreFloatArray(graph.values, NString("Item"), 0);
    if (graph.generator != nullptr)
        storage.StoreByteArray(reinterpret_cast<int8_t*>(graph.generator->Types), graph.StepCount(), NString("Types"),
                               0, 0);
    return true;
}

bool NStepSequencerEditor::LoadPreset(NXMLItem& preset) {
    const NStorage storage{false, &preset};
    // The count is kept within the range the window's count tracker holds it in from the moment it binds it:
    // the step axis makes one label per step, so a damaged preset's count of a few billion would hang the
    // window, and the opener's own steps are never more than MaxSteps.
    if (preset.HasAttribute(NString("Count")))
        *graph.count = std::clamp(NStorageValues::ReadInteger(preset.GetAttribute()), StepSequencerEditorMinimumCount,
                                  NStepSequencerGraphBase::MaxSteps);
    // A preset's levels stay within the graph's range: the storage only keeps a level finite, so a damaged
    // preset's level of up to 3e38 would otherwise become the modulation's size and overflow the sound to
    // infinity.
    float levels[NStepSequencerGraphBase::MaxSteps];
    storage.StoreFloatArray(levels, NString("Item"), 0);
    const double lowest = std::min(graph.minimum, graph.maximum), highest = std::max(graph.minimum, graph.maximum);
    for (int32_t i = 0; i < NStepSequencerGraphBase::MaxSteps; ++i)
        graph.values[i] = static_cast<float>(std::clamp(double(levels[i]), lowest, highest));
    if (graph.generator != nullptr) {
        // A type is the step's shape (0 flat, else one of the step shapes), as the generator's own settings
        // store it, not an on/off flag: reading any value but 0 as 1 would turn every shaped step of a
        // preset into the first shape. A stored 5 loads as shape 5 and is saved back as 5.
        uint8_t* types = graph.generator->Types;
        storage.StoreByteArray(reinterpret_cast<int8_t*>(types), graph.StepCount(), NString("Types"), 0, 0);
        // A damaged preset's type beyond the shape bank is no step shape at all; kept within the bank as the
        // generator's own settings loader keeps it, so no index past the bank reaches the generator's steps.
        for (int32_t i = 0; i < NStepSequencerGraphBase::MaxSteps; ++i)
            types[i] = static_cast<uint8_t>(std::clamp<int32_t>(types[i], 0, NSignalGenerator::StepShapeCount - 1));
    }
    NotifyChanged();
    // A preset's count differs from the shown one: without the new axis the step numbers would stay those of
    // the old count.
    UpdateStepAxis();
    countTracker->Actualise();
    graphEditor->Invalidate();
    return true;
}
