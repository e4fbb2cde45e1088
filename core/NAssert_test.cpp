#include "core/NAssert.h"

#include <gtest/gtest.h>

namespace {
int AssertProbeCalls = 0;
bool CountedTrue() {
    ++AssertProbeCalls;
    return true;
}
}  // namespace

TEST(NAssertTest, AKeptContractPassesAndIsEvaluatedOnlyWhenChecked) {
    AssertProbeCalls = 0;
    QD_ASSERT(CountedTrue(), "always kept");
    EXPECT_EQ(AssertProbeCalls, NAssertionsChecked ? 1 : 0);
}

TEST(NAssertDeathTest, ABrokenContractAbortsWithItsMessageWhenChecked) {
    if (!NAssertionsChecked) GTEST_SKIP() << "contracts are not checked in this build";
    const int index = 7, count = 3;
    EXPECT_DEATH(QD_ASSERT(index < count, "index within the list"),
                 "NAssert_test.cpp:[0-9]+: contract broken: index within the list \\(index < count\\)");
}
