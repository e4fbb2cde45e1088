// The value control of an editor mode.

#include "controls/values/NValueEditorControl.h"

#include <gtest/gtest.h>

#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NValueControlTestSupport.h"

namespace {

using namespace NValueControlTestSupport;

class ValueEditorControl : public ValueWindow {};

TEST_F(ValueEditorControl, TheModeChoosesTheKindAndTheControlOwnsItsValue) {
    enum Kind { Slider, Knob, Button };
    const struct {
        int32_t mode;
        Kind kind;
    } cases[] = {{0, Slider}, {1, Knob}, {2, Button}, {3, Slider}, {-1, Slider}};
    for (const auto& c : cases) {
        IntValue* value = MakeInt(0, 10, 4);
        NControlValue* control = CreateValueEditorControl(window.get(), NString("v"), value, c.mode);
        ASSERT_NE(control, nullptr) << c.mode;
        EXPECT_EQ(control->parent, window.get()) << c.mode;
        EXPECT_EQ(control->id, NString("v")) << c.mode;
        EXPECT_EQ(control->GetValue(), value) << c.mode;
        EXPECT_EQ(dynamic_cast<NKnob*>(control) != nullptr, c.kind == Knob) << c.mode;
        EXPECT_EQ(dynamic_cast<NValueButton*>(control) != nullptr, c.kind == Button) << c.mode;
        EXPECT_EQ(dynamic_cast<NTracker*>(control) != nullptr, c.kind == Slider) << c.mode;
    }
    // The window deletes the controls, each its value (the leak check of the sanitizer build sees a slip).
}

}  // namespace
