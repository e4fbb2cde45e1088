// The union of two inclusive rectangles, by which invalid areas grow request by request.

#include "graphics/NRect.h"

#include <gtest/gtest.h>

namespace {

TEST(NRect, UnitedCoversBothAndAnEmptyRectangleAddsNothing) {
    const NRect empty;
    const NRect a{2, 3, 10, 8};
    const struct {
        const char* name;
        NRect first;
        NRect second;
        NRect united;
    } cases[] = {
        {"both empty", empty, empty, empty},
        {"empty first", empty, a, a},
        {"empty second", a, empty, a},
        // An empty rectangle away from the origin adds nothing either: its corners are no points.
        {"empty elsewhere", a, NRect{50, 50, 40, 60}, a},
        {"inside", a, NRect{4, 4, 5, 5}, a},
        {"overlapping", a, NRect{8, -1, 12, 4}, NRect{2, -1, 12, 8}},
        {"apart", NRect{0, 0, 0, 0}, NRect{20, 30, 21, 31}, NRect{0, 0, 21, 31}},
        {"negative", NRect{-5, -6, -2, -3}, NRect{1, 1, 1, 1}, NRect{-5, -6, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.first.United(c.second), c.united) << c.name;
        EXPECT_EQ(c.second.United(c.first), c.united) << c.name;
    }
}

}  // namespace
