// The labelled value controls of the editor modes and where they land in the parent's layout.

#include "controls/values/NValueEditorControl.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/content/NStatic.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NValueControlTestSupport.h"
#include "gui/layout/NLayoutGrid.h"

namespace {

using namespace NValueControlTestSupport;

using ValueEditorControlMaker = NControlValue* (*)(NControl*, int32_t, const NSharedContent&, const NString&, NValue*,
                                                   bool);

NControlValue* ValueEditorControlEditor(NControl* parent, int32_t mode, const NSharedContent& label, const NString& id,
                                        NValue* value, bool owns) {
    return CreateValueEditorControl(parent, mode, label, id, value, owns);
}

NControlValue* ValueEditorControlNoKnob(NControl* parent, int32_t mode, const NSharedContent& label, const NString& id,
                                        NValue* value, bool owns) {
    return CreateTrackerOrValueButton(parent, mode, label, id, value, owns);
}

std::string ValueEditorControlKind(const NControl* control) {
    if (control == nullptr) return "none";
    if (dynamic_cast<const NKnob*>(control) != nullptr) return "knob";
    if (dynamic_cast<const NTracker*>(control) != nullptr) return "tracker";
    if (dynamic_cast<const NValueButton*>(control) != nullptr) return "button";
    return "other";
}

class ValueEditorControl : public ValueWindow {};

// Each mode into a parent without layouts, then a slider after it: the kind made, who shows the label, the
// cells of the grid made for the parent, and the value's fate.
TEST_F(ValueEditorControl, TheModeChoosesTheKindTheLabelAndTheCells) {
    const struct {
        const char* name;
        ValueEditorControlMaker make;
        int32_t mode;
        const char* kind;
    } cases[] = {
        {"editor 0", &ValueEditorControlEditor, 0, "tracker"},  {"editor 1", &ValueEditorControlEditor, 1, "knob"},
        {"editor 2", &ValueEditorControlEditor, 2, "button"},   {"editor 3", &ValueEditorControlEditor, 3, "none"},
        {"editor -1", &ValueEditorControlEditor, -1, "none"},   {"no knob 0", &ValueEditorControlNoKnob, 0, "tracker"},
        {"no knob 1", &ValueEditorControlNoKnob, 1, "tracker"}, {"no knob 2", &ValueEditorControlNoKnob, 2, "button"},
        {"no knob 3", &ValueEditorControlNoKnob, 3, "none"},    {"no knob -1", &ValueEditorControlNoKnob, -1, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = new NPanel(window.get(), NString("panel"), false);  // owned by the window
        int32_t live = 0;
        auto* value = new CountedIntValue(&live);
        NControlValue* control = c.make(parent, c.mode, NContentData::CreateSharedFromString(NString("Gain"), 24),
                                        NString("v"), value, true);
        const std::string kind = c.kind;
        EXPECT_EQ(ValueEditorControlKind(control), kind);
        if (control == nullptr) {
            EXPECT_EQ(live, 0);  // the owned value went with the refusal
            EXPECT_TRUE(parent->layouts.IsEmpty());
            EXPECT_TRUE(parent->children.IsEmpty());
        } else {
            EXPECT_EQ(control->parent, parent);
            EXPECT_EQ(control->id, NString("v"));
            EXPECT_EQ(control->GetValue(), value);
        }
        // A slider after it starts the next row of the same grid.
        NControlValue* next = CreateValueEditorControl(
            parent, 0, NContentData::CreateSharedFromString(NString("Next"), 24), NString("next"), nullptr, false);
        ASSERT_EQ(parent->layouts.Count(), 1);
        auto* grid = dynamic_cast<NLayoutGrid*>(parent->layouts[0]);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->ColumnCount(), 2);
        const int32_t nextRow = control == nullptr ? 0 : 1;
        ASSERT_EQ(grid->RowCount(), nextRow + 1);
        EXPECT_EQ(grid->Cell(nextRow, 1), next);
        ASSERT_NE(grid->Cell(nextRow, 0), nullptr);
        EXPECT_EQ(grid->Cell(nextRow, 0)->id, NString("nextLabel"));
        if (kind == "knob") {
            // The knob shows the label itself and covers the row.
            EXPECT_EQ(Text(static_cast<NKnob*>(control)->GetLabel()->GetText()), "Gain");
            EXPECT_EQ(grid->Cell(0, 0), control);
            EXPECT_EQ(grid->Cell(0, 1), nullptr);
            EXPECT_EQ(NLayoutGrid::ColumnSpan(control), 2);
            EXPECT_EQ(parent->children.Count(), 3);  // knob, then the next label and slider
        } else if (control != nullptr) {
            // A static in front of the control shows the label; the control stretches and keeps it chained.
            auto* label = dynamic_cast<NStatic*>(grid->Cell(0, 0));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->id, NString("vLabel"));
            EXPECT_EQ(Text(label->GetContent()->GetText()), "Gain");
            EXPECT_EQ(grid->Cell(0, 1), control);
            EXPECT_EQ(control->chainedControl, label);
            EXPECT_EQ(control->layoutRatioX, 100);
            EXPECT_EQ(NLayoutGrid::ColumnSpan(control), 1);
        }
        delete parent;
        EXPECT_EQ(live, 0);  // an owned value dies with its control
    }
}

// A control goes into the parent's last layout, whatever layouts came before it.
TEST_F(ValueEditorControl, TheControlJoinsTheParentsLastLayout) {
    auto* parent = new NPanel(window.get(), NString("panel"), false);  // owned by the window
    auto* first = new NLayoutGrid(parent, 6, 0);                       // owned by the panel
    auto* last = new NLayoutGrid(parent, 4, 0);                        // owned by the panel
    IntValue borrowed(NValueLink<int>(1), 0, 3);
    NControlValue* knob = CreateValueEditorControl(parent, 1, NContentData::CreateSharedFromString(NString("A"), 24),
                                                   NString("a"), &borrowed, false);
    NControlValue* slider = CreateValueEditorControl(parent, 0, NContentData::CreateSharedFromString(NString("B"), 24),
                                                     NString("b"), &borrowed, false);
    EXPECT_EQ(first->RowCount(), 0);
    ASSERT_EQ(last->RowCount(), 1);
    EXPECT_EQ(last->Cell(0, 0), knob);
    EXPECT_EQ(last->Cell(0, 1), nullptr);
    EXPECT_EQ(last->Cell(0, 2)->id, NString("bLabel"));
    EXPECT_EQ(last->Cell(0, 3), slider);
    delete parent;
    EXPECT_EQ(borrowed.Get(), 1);  // a borrowed value stays its owner's
}

}  // namespace
