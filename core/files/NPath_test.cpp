#include "core/files/NPath.h"

#include <gtest/gtest.h>

namespace {

struct CombineCase {
    const char* base;
    const char* relative;
    const char* expected;
};

TEST(CombinePaths, JoinsAndClimbs) {
    const CombineCase cases[] = {
        {"", "x", "x"},
        {"C:/a", "", "C:/a"},
        {"", "", ""},
        {"C:/a", "b", "C:/a/b"},
        {"C:/a/", "b", "C:/a/b"},
        {"C:/a", "/b", "C:/a/b"},
        {"C:/a/", "//b", "C:/a//b"},  // only one leading '/' is dropped
        {"C:/a/b", "../c", "C:/a/c"},
        {"C:/a/b", "../../c", "C:/c"},
        {"C:/a/b", "..", "C:/a/"},
        {"C:/a/b/", "../c/../d", "C:/a/c/../d"},  // only leading ".." climb
        {"C:/a", "../../c", "c"},                 // climbing past the drive leaves no base
        {"a", "../b", "b"},
        {"../x", "../y", "../y"},
        {"..", "../y", "../../y"},  // a base ending in ".." stops the climb
        {"a/..", "../y", "a/../../y"},
        {"/", "x", "/x"},
        {"/", "../x", "/../x"},  // a base of one character never climbs
        {"C:/a/b", "..x", "C:/a/b/..x"},
        {"C:/a/b", "./c", "C:/a/b/./c"},
        {"C:\\a", "b", "C:\\a/b"},  // only '/' separates components
        {"C:\\a\\b", "../c", "c"},
    };
    for (const CombineCase& c : cases) {
        EXPECT_TRUE(CombinePaths(NString(c.base), NString(c.relative)) == NString(c.expected))
            << c.base << " + " << c.relative << " should give " << c.expected;
    }
}

TEST(CombinePaths, LeavesItsArgumentsAlone) {
    NString base(u"C:/ä/b");
    NString relative("../c");
    NString result = CombinePaths(base, relative);
    EXPECT_TRUE(result == NString(u"C:/ä/c"));
    EXPECT_TRUE(base == NString(u"C:/ä/b"));
    EXPECT_TRUE(relative == NString("../c"));
}

}  // namespace
