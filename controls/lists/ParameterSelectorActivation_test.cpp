// Which activated rows close the parameter selector with OK.

#include "controls/lists/ParameterSelectorActivation.h"

#include <gtest/gtest.h>

#include "controls/lists/NListBoxItem.h"

namespace {

TEST(ParameterSelectorActivation, ClosesOnlyOnARowHoldingAnItem) {
    NStringListBoxItem first, third;
    NList<NStringListBoxItem*> rows;
    rows.Add(&first);
    rows.Add(nullptr);
    rows.Add(&third);
    const NList<NStringListBoxItem*> empty;
    const struct {
        const NList<NStringListBoxItem*>* items;
        int32_t selected;
        int32_t result;
    } cases[] = {{&rows, 0, 1},  {&rows, 2, 1},  {&rows, 1, 0},  {&rows, 3, 0},
                 {&rows, -1, 0}, {&empty, 0, 0}, {nullptr, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << (c.items == nullptr ? " no list" : ""));
        EXPECT_EQ(ParameterSelectorActivationResult(c.selected, c.items), c.result);
    }
}

}  // namespace
