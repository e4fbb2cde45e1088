#include "core/containers/NSortedSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/containers/NList.h"

namespace {

// Every non-decreasing array of up to 5 elements over the values 0..3, so
// that runs of equal elements of every length and position occur.
std::vector<std::vector<int>> SortedArrays() {
    std::vector<std::vector<int>> out{{}};
    for (size_t length = 1; length <= 5; ++length) {
        std::vector<std::vector<int>> grown;
        for (const auto& a : out) {
            if (a.size() != length - 1) continue;
            for (int v = a.empty() ? 0 : a.back(); v <= 3; ++v) {
                grown.push_back(a);
                grown.back().push_back(v);
            }
        }
        out.insert(out.end(), grown.begin(), grown.end());
    }
    return out;
}

}  // namespace

TEST(NSortedSearch, LowerBoundAndFindAgreeWithAScan) {
    for (const auto& a : SortedArrays()) {
        const int32_t n = static_cast<int32_t>(a.size());
        for (int key = -1; key <= 4; ++key) {
            auto order = [key](int e) { return e - key; };
            int32_t smaller = 0;
            while (smaller < n && a[static_cast<size_t>(smaller)] < key) ++smaller;
            EXPECT_EQ(NLowerBound(a.data(), n, order), smaller) << "n " << n << " key " << key;

            // Every range, including clipped and reversed ones.
            for (int32_t first = -1; first <= n; ++first) {
                for (int32_t last = first - 1; last <= n; ++last) {
                    bool present = false;
                    for (int32_t i = std::max(first, 0); i <= std::min(last, n - 1); ++i)
                        present = present || a[static_cast<size_t>(i)] == key;
                    int32_t at = NFindSorted(a.data(), n, first, last, order);
                    if (!present) {
                        EXPECT_EQ(at, -1) << "n " << n << " key " << key << " range " << first << ".." << last;
                    } else {
                        ASSERT_GE(at, std::max(first, 0));
                        ASSERT_LE(at, std::min(last, n - 1));
                        EXPECT_EQ(a[static_cast<size_t>(at)], key);
                    }
                }
            }
        }
    }
}

TEST(NSortedSearch, FindProbesTheLowerMiddleFirst) {
    // Several equal elements: the first one met by the bisection is the
    // answer, never a scan for the first or the last of them.
    const int a[] = {1, 2, 2, 2, 2, 2, 3};
    auto order = [](int e) { return e - 2; };
    EXPECT_EQ(NFindSorted(a, 7, 0, 6, order), 3);
    EXPECT_EQ(NFindSorted(a, 7, 0, 5, order), 2);
    EXPECT_EQ(NFindSorted(a, 7, 4, 6, order), 5);
    EXPECT_EQ(NLowerBound(a, 7, order), 1);
}

// The sorted insertion: a new entry goes before the entries of an equal key, and its index comes back.
TEST(NSortedSearch, InsertIdentifierEntryPutsANewEntryBeforeItsEqualsAndGivesItsIndex) {
    struct Entry {
        int key;
        char tag;
    };
    struct Case {
        std::vector<int> keys;
        int key;
        int32_t index;
    } const cases[] = {{{}, 5, 0}, {{1, 3}, 0, 0}, {{1, 3}, 4, 2}, {{1, 3, 3, 5}, 3, 1}, {{1, 1}, 1, 0}};
    for (const Case& c : cases) {
        NList<Entry> list;
        for (int k : c.keys) list.Add(Entry{k, 'o'});
        EXPECT_EQ(InsertIdentifierEntry(list, Entry{c.key, 'n'}, [](const Entry& e) { return e.key; }), c.index);
        ASSERT_EQ(list.Count(), int32_t(c.keys.size()) + 1);
        EXPECT_EQ(list[c.index].tag, 'n');
        for (int32_t i = 1; i < list.Count(); ++i) EXPECT_LE(list[i - 1].key, list[i].key);
    }
}
