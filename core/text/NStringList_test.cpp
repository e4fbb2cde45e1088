#include "core/text/NStringTestSupport.h"
#include "core/text/NStringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string ListText(const NString& s) { return NStringTestSupport::Escaped(s); }

std::vector<std::string> Items(const NStringList& list) {
    std::vector<std::string> out;
    for (const NString& s : list) out.push_back(ListText(s));
    return out;
}

NStringList ListOf(std::initializer_list<NString> items) {
    NStringList list;
    for (const NString& s : items) list.Add(s);
    return list;
}

int32_t Compare(const NString& a, const NString& b) { return NString::CompareNoCase(a, 0, b, 0, NString::WholeText); }

// Sorted without regard to case and accents, and a permutation of the input.
void ExpectSortedPermutation(const NStringList& sorted, std::vector<NString> input, const std::string& label) {
    ASSERT_EQ(sorted.Count(), static_cast<int32_t>(input.size())) << label;
    std::vector<NString> reference = input;
    std::stable_sort(reference.begin(), reference.end(),
                     [](const NString& a, const NString& b) { return Compare(a, b) < 0; });
    for (int32_t i = 0; i < sorted.Count(); ++i)
        ASSERT_EQ(Compare(sorted[i], reference[static_cast<size_t>(i)]), 0) << label << " at " << i;
    // The same texts, unit for unit.
    auto units = [](const NString& s) {
        std::u16string out;
        for (int32_t k = 0; k < s.Length(); ++k) out += s[k];
        return out;
    };
    std::vector<std::u16string> got, want;
    for (const NString& s : sorted) got.push_back(units(s));
    for (const NString& s : input) want.push_back(units(s));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << label;
}

}  // namespace

TEST(NStringList, SortIgnoresCaseAndAccents) {
    NStringList list = ListOf({"b", "A", "c"});
    list.Sort();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"A", "b", "c"}));

    NStringList accents = ListOf({NString(u"\u00C9te"), "eta", "Ear", "", "d", NString(u"\u00E9tz")});
    accents.Sort();
    EXPECT_EQ(Items(accents), (std::vector<std::string>{"", "d", "Ear", "eta", "\\u00C9te", "\\u00E9tz"}));
}

TEST(NStringList, SmallRangesChooseTheFirstOfEqualGreatest) {
    // The greatest item (the first of equal ones) goes to the end of the range:
    // the sort is not stable.
    NStringList list = ListOf({"B", "a", "b"});
    list.SortSmallRange(0, 2);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "B"}));
    NStringList same = ListOf({"B", "a", "b"});
    same.Sort();
    EXPECT_EQ(Items(same), (std::vector<std::string>{"a", "b", "B"}));
}

// The stable form: only the given range moves, and items that compare equal keep their order. Lengths
// beyond the small-range size, so that the plain form's partitioning would reorder equal keys.
TEST(NStableSortRange, EqualItemsKeepTheirOrder) {
    struct Item {
        int key, tag;
    };
    const auto byKey = [](const Item& a, const Item& b) { return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0); };
    for (const int n : {0, 1, 2, 7, 8, 9, 33, 200}) {
        SCOPED_TRACE(n);
        std::vector<Item> items;
        for (int i = 0; i < n + 2; ++i) items.push_back({(i * 7) % 3, i});
        const Item outside = items.back();
        NStableSortRange(items.data(), 1, n, byKey);
        EXPECT_EQ(items[0].tag, 0);
        EXPECT_EQ(items[static_cast<size_t>(n) + 1].tag, outside.tag);
        for (int i = 2; i <= n; ++i) {
            const Item& a = items[static_cast<size_t>(i) - 1];
            const Item& b = items[static_cast<size_t>(i)];
            ASSERT_TRUE(a.key < b.key || (a.key == b.key && a.tag < b.tag)) << i;
        }
    }
}

TEST(NStringList, SortsOnlyTheGivenRange) {
    NStringList list = ListOf({"z", "c", "b", "a", "y"});
    list.Sort(1, 3);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"z", "a", "b", "c", "y"}));
    // Ranges are clipped to the list; empty and reversed ranges do nothing.
    list.Sort(-5, 100);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "c", "y", "z"}));
    NStringList reversed = ListOf({"b", "a"});
    reversed.Sort(1, 0);
    EXPECT_EQ(Items(reversed), (std::vector<std::string>{"b", "a"}));
    NStringList empty;
    empty.Sort();
    EXPECT_EQ(empty.Count(), 0);
}

TEST(NStringList, QuicksortAgreesWithAReferenceSortOnManyShapes) {
    std::mt19937 random(7);
    const char16_t alphabet[] = {u'a', u'A', u'b', u'B', u'e', u'E', u'\u00E9', u'\u00C9', u'z', u'0'};
    auto randomText = [&](int maxLength) {
        const int length = static_cast<int>(random() % static_cast<unsigned>(maxLength + 1));
        std::u16string units;
        for (int i = 0; i < length; ++i) units += alphabet[random() % std::size(alphabet)];
        return NString(units.c_str(), static_cast<int32_t>(units.size()));
    };
    std::vector<int> sizes;
    for (int n = 0; n <= 40; ++n) sizes.push_back(n);
    for (int n : {63, 64, 65, 100, 257, 1000, 5000}) sizes.push_back(n);
    for (int n : sizes) {
        for (int shape = 0; shape < 6; ++shape) {
            std::vector<NString> input;
            for (int i = 0; i < n; ++i) {
                switch (shape) {
                case 0: input.push_back(randomText(3)); break;                              // many duplicates
                case 1: input.push_back(randomText(8)); break;                              // mostly distinct
                case 2: input.push_back(i % 2 ? NString("same") : NString("SAME")); break;  // all equal
                case 3: input.push_back(NString::CopyText(std::to_string(100000 + i).c_str())); break;
                case 4: input.push_back(NString::CopyText(std::to_string(100000 + n - i).c_str())); break;
                default:  // organ pipe
                    input.push_back(NString::CopyText(std::to_string(100000 + std::min(i, n - i)).c_str()));
                }
            }
            NStringList list;
            for (const NString& s : input) list.Add(s);
            list.Sort();
            ExpectSortedPermutation(list, input, "size " + std::to_string(n) + " shape " + std::to_string(shape));
        }
    }
}

TEST(NStringList, InsertSortedGoesBeforeEqualItems) {
    NStringList list = ListOf({"Alpha", "Beta", "Gamma"});
    EXPECT_EQ(list.InsertSorted("beta"), 1);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Alpha", "beta", "Beta", "Gamma"}));
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.InsertSorted("zeta"), 4);
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(list.InsertSorted(""), 0);
    NStringList empty;
    EXPECT_EQ(empty.InsertSorted("x"), 0);
    // The list holds a shared copy.
    const NString text(u"shared");
    NStringList holder;
    holder.InsertSorted(text);
    EXPECT_EQ(holder[0].RawText(), text.RawText());
    EXPECT_EQ(text.ReferenceCount(), 2);
}

TEST(NStringList, FindSortedSearchesWithoutRegardToCaseAndAccents) {
    NStringList list = ListOf({"", "alpha", "beta", NString(u"CAF\u00C9"), "delta", "gamma", "omega"});
    EXPECT_EQ(list.FindSorted("GAMMA"), 5);
    EXPECT_EQ(list.FindSorted("cafe"), 3);
    EXPECT_EQ(list.FindSorted(""), 0);
    EXPECT_EQ(list.FindSorted("alpha"), 1);
    EXPECT_EQ(list.FindSorted("omega"), 6);
    EXPECT_EQ(list.FindSorted("epsilon"), -1);
    EXPECT_EQ(list.FindSorted("zeta"), -1);
    EXPECT_EQ(list.FindSorted("gamma", 0, 4), -1);
    EXPECT_EQ(list.FindSorted("gamma", 5, 5), 5);
    EXPECT_EQ(list.FindSorted("gamma", 6, 5), -1);
    EXPECT_EQ(list.FindSorted("gamma", -3, 99), 5);
    EXPECT_EQ(NStringList().FindSorted("x"), -1);
    // Every item of a long list is found.
    NStringList numbers;
    for (int i = 0; i < 300; ++i) numbers.Add(NString::CopyText(std::to_string(1000 + i).c_str()));
    for (int i = 0; i < 300; ++i) EXPECT_EQ(numbers.FindSorted(numbers[i]), i);
}

TEST(NStringList, CopiesShareTheTexts) {
    NStringList list = ListOf({NString(u"a"), NString(u"b"), NString(u"c"), NString(u"d"), NString(u"e")});
    NStringList copy(list);
    EXPECT_EQ(copy.Count(), 5);
    EXPECT_EQ(copy.Capacity(), 8);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(copy[i].RawText(), list[i].RawText());
        EXPECT_EQ(list[i].ReferenceCount(), 2);
    }
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.Capacity(), 0);
    EXPECT_EQ(list[0].ReferenceCount(), 1);
}

TEST(NStringList, PointerListsAndRecordsSortAndSearchTheSameWay) {
    const NString texts[] = {"pear", "Apple", "fig", "banana", "Cherry", "date", "elder", "grape", "kiwi", "lime"};
    NList<const NString*> pointers;
    for (const NString& s : texts) pointers.Add(&s);
    SortTextPointers(pointers, 0, pointers.Count() - 1);
    std::vector<std::string> order;
    for (const NString* p : pointers) order.push_back(ListText(*p));
    EXPECT_EQ(order, (std::vector<std::string>{"Apple", "banana", "Cherry", "date", "elder", "fig", "grape", "kiwi",
                                               "lime", "pear"}));

    struct Record {
        NString name;
        int value;
    };
    NList<Record> records;
    for (const char* name : {"alpha", "Beta", "gamma"}) records.Add(Record{name, 0});
    EXPECT_EQ(FindSortedRecordByName(records, "BETA", 0, 2), 1);
    EXPECT_EQ(FindSortedRecordByName(records, "delta", 0, 2), -1);
    EXPECT_EQ(FindSortedRecordByName(records, "gamma", 2, 1), -1);
}

TEST(NStringList, GetTextJoinsWithTheSeparatorBetweenNeighbours) {
    struct Case {
        std::vector<const char*> texts;
        const char* separator;
        const char* expected;
    } const cases[] = {
        {{}, ", ", ""},
        {{"only"}, ", ", "only"},
        {{"a", "", "b"}, ", ", "a, , b"},
        {{"x", "y"}, "", "xy"},
    };
    for (const Case& c : cases) {
        NStringList list;
        for (const char* t : c.texts) list.Add(NString(t));
        EXPECT_EQ(ListText(list.GetText(NString(c.separator))), c.expected) << c.texts.size() << " texts";
    }
}

TEST(NStringList, GetFirstTextSkipsEmptyItems) {
    struct Case {
        std::vector<const char*> texts;
        const char* expected;
    } const cases[] = {
        {{}, ""},
        {{"", ""}, ""},
        {{"", "b", "c"}, "b"},
        {{"a", ""}, "a"},
    };
    for (const Case& c : cases) {
        NStringList list;
        for (const char* t : c.texts) list.Add(NString(t));
        EXPECT_EQ(ListText(list.GetFirstText()), c.expected) << c.texts.size() << " texts";
    }
}
