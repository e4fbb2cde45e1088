#include "values/NAlignment.h"

#include <gtest/gtest.h>

TEST(NAlignment, ParsesCommaSeparatedWords) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"", 0},          {"center,center", 0},    {"left,center", 1}, {"left,top", 5},      {"left,bottom", 9},
        {"right,top", 6}, {" Right , BOTTOM", 10}, {"top", 4},         {"diagonal,left", 1}, {"left;top", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NAlignment::Parse(c.text), c.expected) << c.text;
}
