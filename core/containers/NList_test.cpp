#include "core/containers/NList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

template <class T>
std::vector<T> Contents(const NList<T>& list) {
    return std::vector<T>(list.begin(), list.end());
}

struct Named {
    NString name;
    int64_t value;
};

// Counts live instances, to show that records are deleted exactly when asked.
struct Tracked : NObject {
    explicit Tracked(int* live, NString n = NString()) : live(live), name(n) { ++*live; }
    Tracked(const Tracked& other) : NObject(other), live(other.live), name(other.name) { ++*live; }
    ~Tracked() override { --*live; }
    int* live;
    NString name;
};

}  // namespace

TEST(NList, WantedCapacity) {
    const int32_t expected[][2] = {{0, 0}, {1, 1}, {2, 2},  {3, 4},       {4, 4},
                                   {5, 8}, {8, 8}, {9, 16}, {1025, 2048}, {0x40000000, 0x40000000}};
    for (const auto& c : expected) EXPECT_EQ(NListWantedCapacity(c[0]), c[1]) << c[0];
}

TEST(NList, CapacityGrowsOnAddAndShrinksOnRemove) {
    NList<int32_t> list;
    EXPECT_EQ(list.Items(), nullptr);
    const int32_t capacities[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(list.Add(i * 10), i);
        EXPECT_EQ(list.Capacity(), capacities[i]) << "after add " << i + 1;
    }
    while (list.Count() > 5) list.RemoveAt(list.Count() - 1);
    EXPECT_EQ(list.Capacity(), 8);
    list.RemoveAt(0);  // 5 elements, capacity 8: 4 and 4
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(Contents(list), (std::vector<int32_t>{10, 20, 30, 40}));
    list.RemoveAt(1);
    EXPECT_EQ(list.Capacity(), 4);  // 3 elements keep 4
    list.RemoveAt(1);
    EXPECT_EQ(list.Capacity(), 2);
    list.RemoveAt(0);
    EXPECT_EQ(list.Capacity(), 1);
    list.RemoveAt(0);  // the last one frees the array
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Items(), nullptr);
}

TEST(NList, BadIndexesThrowAndLeaveTheListUnchanged) {
    NList<NString> list;
    list.Add("a");
    list.Add(u"b");
    list.Add("c");
    auto expectOutOfRange = [&](auto&& op) {
        try {
            op();
            ADD_FAILURE() << "no exception";
        } catch (const NException& e) {
            EXPECT_EQ(e.Message(), NString("Index out of range."));
            EXPECT_EQ(e.Code(), 0);
        }
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.Capacity(), 4);
        EXPECT_EQ(list[0], NString("a"));
        EXPECT_EQ(list[2], NString("c"));
    };
    expectOutOfRange([&] { list.RemoveAt(-1); });
    expectOutOfRange([&] { list.RemoveAt(3); });
    expectOutOfRange([&] { list.At(3); });
    expectOutOfRange([&] { list.Insert(4, NString("x")); });
    expectOutOfRange([&] { list.Insert(-1, NString("x")); });

    struct Plain {
        int32_t a, b;
    };
    NList<Plain*> records;
    records.Add(new Plain{1, 2});
    EXPECT_THROW(records.RemoveAt(1, false), NException);
    EXPECT_THROW(records.RemoveAndFreeAt(-1, false), NException);
    EXPECT_EQ(records.Count(), 1);
    records.RemoveAndFreeAt(0, false);
    EXPECT_EQ(records.Count(), 0);
}

TEST(NList, ReserveAndRemoveAllHoldMoreThanTheRule) {
    NString shared(u"shared");
    NList<NString> list;
    list.Reserve(5);  // the rule's capacity for 5, allocated once
    EXPECT_EQ(list.Capacity(), 8);
    const NString* items = list.Items();
    for (int i = 0; i < 8; ++i) list.Add(shared);
    EXPECT_EQ(list.Items(), items);
    list.Reserve(3);  // never shrinks
    EXPECT_EQ(list.Capacity(), 8);
    list.RemoveAll();  // elements released, array kept
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(list.Items(), items);
    EXPECT_EQ(shared.ReferenceCount(), 1);
    list.Add(shared);
    EXPECT_EQ(list.Items(), items);
    list.RemoveAt(0);  // removing goes back to the rule
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(NList, TextElementsAreConstructedAndReleased) {
    NString shared(u"shared");
    {
        NList<NString> list;
        for (int i = 0; i < 20; ++i) list.Add(shared);  // moved by every growth
        EXPECT_EQ(shared.ReferenceCount(), 21);
        list.Insert(3, NString(u"inserted"));
        EXPECT_EQ(list[3], NString("inserted"));
        EXPECT_EQ(list[4], shared);
        list.RemoveAt(3);
        list.RemoveAt(0);
        EXPECT_EQ(shared.ReferenceCount(), 20);
        list.Add(list[0]);  // an element of the list itself, across a growth
        NList<NString> copy(list);
        EXPECT_EQ(copy.Capacity(), 32);
        EXPECT_EQ(shared.ReferenceCount(), 41);
        copy.Clear();
        EXPECT_EQ(copy.Capacity(), 0);
        EXPECT_EQ(shared.ReferenceCount(), 21);
    }
    EXPECT_EQ(shared.ReferenceCount(), 1);
}

TEST(NList, InsertKeepsOrder) {
    NList<int32_t> list;
    for (int32_t v : {1, 2, 4}) list.Add(v);
    list.Insert(2, 3);
    list.Insert(0, 0);
    list.Insert(5, 5);
    EXPECT_EQ(Contents(list), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.Capacity(), 8);
}

TEST(NList, InsertClampedClampsTheIndexAndSharesTheTexts) {
    // An attribute list: name/value pairs held by value.
    NList<Named> list;
    NString shared = NString(u"value").Mid(0, 5);  // a counted block, not a literal
    struct Case {
        int32_t index;
        const char* name;
        int32_t expected;
        int32_t capacity;
    };
    const Case cases[] = {{-5, "b", 0, 1}, {7, "d", 1, 2}, {1, "c", 1, 4}, {0, "a", 0, 4}, {4, "e", 4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.InsertClamped(c.index, Named{NString(c.name), 0}), c.expected);
        EXPECT_EQ(list.Capacity(), c.capacity);
    }
    std::string order;
    for (const Named& n : list) order += static_cast<char>(n.name[0]);
    EXPECT_EQ(order, "abcde");
    const int32_t before = shared.ReferenceCount();
    list.InsertClamped(2, Named{shared, 1});
    EXPECT_EQ(shared.ReferenceCount(), before + 1) << "the copy shares the text block";
}

TEST(NList, PointerRemovalDetachesOrDeletes) {
    int live = 0;
    NList<Tracked*> list;
    for (int i = 0; i < 3; ++i) list.Add(new Tracked(&live));
    EXPECT_EQ(list.AddPointer(new Tracked(&live)), 3);
    Tracked* detached = list[0];
    list.RemoveAt(0);  // detached only
    EXPECT_EQ(live, 4);
    Tracked* kept = list[0];
    list.RemoveAt(0, true);  // kept: alive, the caller's now
    EXPECT_EQ(live, 4);
    list.RemoveAt(0, false);  // deleted
    EXPECT_EQ(live, 3);
    EXPECT_EQ(list.Count(), 1);
    list.DeleteAll();
    EXPECT_EQ(live, 2);
    delete detached;
    delete kept;
    EXPECT_EQ(live, 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Items(), nullptr);
}

TEST(NList, DeletingTreeNodesEmptiesTheListAndDeletesUnlessDetached) {
    for (const bool detach : {false, true}) {
        SCOPED_TRACE(detach ? "detach" : "delete");
        int live = 0;
        NList<Tracked*> list;
        Tracked* first = new Tracked(&live);
        Tracked* last = new Tracked(&live);
        list.Add(first);
        list.Add(nullptr);
        list.Add(last);
        list.DeleteTreeNodes(detach);
        EXPECT_EQ(live, detach ? 2 : 0);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Capacity(), 0);
        EXPECT_EQ(list.Items(), nullptr);
        if (detach) {
            delete first;
            delete last;
        }
        list.DeleteTreeNodes(detach);  // a list without an array stays empty
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(NList, OwningObjectListDeletesItsObjects) {
    int live = 0;
    {
        NObjectList<Tracked> owner;
        owner.items.Add(new Tracked(&live));
        owner.items.Add(nullptr);
        owner.items.Add(new Tracked(&live));
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
    {
        NObject* asBase = new NObjectList<Tracked>();
        static_cast<NObjectList<Tracked>*>(asBase)->items.Add(new Tracked(&live));
        delete asBase;  // through the root class
    }
    EXPECT_EQ(live, 0);
}

TEST(NList, MoveAppendAndAppendCopies) {
    NList<int32_t> target;
    NList<int32_t> source;
    for (int32_t v : {1, 2, 3}) source.Add(v);
    const int32_t* array = source.Items();
    target.MoveAppend(source);  // an empty target takes the array itself
    EXPECT_EQ(target.Items(), array);
    EXPECT_EQ(source.Count(), 0);
    EXPECT_EQ(source.Items(), nullptr);
    for (int32_t v : {4, 5, 6}) source.Add(v);
    target.MoveAppend(source);
    EXPECT_EQ(Contents(target), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(target.Capacity(), 8);
    EXPECT_EQ(source.Capacity(), 0);
    // A source emptied but still holding its array gives the array up too.
    for (int32_t v : {7, 8, 9}) source.Add(v);
    source.RemoveAll();
    target.MoveAppend(source);
    EXPECT_EQ(target.Count(), 6);
    EXPECT_EQ(source.Capacity(), 0);
    EXPECT_EQ(source.Items(), nullptr);

    int live = 0;
    NList<Tracked*> records;
    records.Add(new Tracked(&live, "one"));
    records.Add(nullptr);
    NList<Tracked*> copies;
    copies.AppendCopies(records);
    copies.AppendCopies(copies);  // copies of its own records
    EXPECT_EQ(copies.Count(), 4);
    EXPECT_EQ(live, 3);
    EXPECT_NE(copies[0], records[0]);
    EXPECT_EQ(copies[1], nullptr);
    EXPECT_EQ(copies[2]->name, NString("one"));
    copies.DeleteAll();
    records.DeleteAll();
    EXPECT_EQ(live, 0);
}

TEST(NList, InsertSortedByNamePutsANewNameBeforeAnEqualOne) {
    int live = 0;
    NList<Tracked*> list;
    for (const char* n : {"Alpha", "Beta", "Gamma"}) list.InsertSortedByName(new Tracked(&live, n));
    Tracked* beta = new Tracked(&live, "beta");
    EXPECT_EQ(list.InsertSortedByName(beta), 1);
    EXPECT_EQ(list[1], beta);
    EXPECT_EQ(list[2]->name, NString("Beta"));
    EXPECT_EQ(list.InsertSortedByName(new Tracked(&live, u"\u00C9psilon")), 3);  // É sorts as e
    EXPECT_EQ(list.InsertSortedByName(new Tracked(&live, "zeta")), 5);
    EXPECT_EQ(list.InsertSortedByName(new Tracked(&live, "")), 0);
    list.DeleteAll();
    EXPECT_EQ(live, 0);
}

TEST(NList, FindSortedByName) {
    NList<Named> pairs;
    const char* names[] = {"alpha", "beta", "delta", "epsilon", "gamma", "kappa", "omega"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(pairs.InsertSortedByName(Named{names[i], i}), i);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pairs.FindSortedByName(0, 6, names[i]), i) << names[i];
        EXPECT_EQ(pairs.FindSortedByName(i, i, names[i]), i);
    }
    EXPECT_EQ(pairs.FindSortedByName(0, 6, "GAMMA"), 4);
    EXPECT_EQ(pairs.FindSortedByName(0, 6, u"\u00C9PSILON"), 3);
    EXPECT_EQ(pairs.FindSortedByName(0, 6, "zeta"), -1);
    EXPECT_EQ(pairs.FindSortedByName(0, 6, "a"), -1);
    EXPECT_EQ(pairs.FindSortedByName(0, 3, "gamma"), -1);    // outside the range
    EXPECT_EQ(pairs.FindSortedByName(3, 2, "delta"), -1);    // reversed
    EXPECT_EQ(pairs.FindSortedByName(0, -1, "alpha"), -1);   // empty
    EXPECT_EQ(pairs.FindSortedByName(-5, 100, "omega"), 6);  // clamped to the list
    NList<Named> empty;
    EXPECT_EQ(empty.FindSortedByName("x"), -1);
}

namespace {

// Elements whose lists take their arrays from a counted source that hands out
// blocks at an offset, so that freeing or reallocating one through the C heap
// would be caught by the sanitizers. One type moves as bytes, one does not.
struct NListTestPlainElement {
    int32_t value;
};
struct NListTestTextElement {
    NString value;
};

struct NListTestArrayCounts {
    int32_t allocated = 0;
    int32_t freed = 0;
};
NListTestArrayCounts nlistTestArrays;

constexpr size_t NListTestArrayOffset = 16;

struct NListTestArrayMemory {
    static constexpr bool Heap = false;
    static void* Allocate(size_t bytes) noexcept {
        auto* block = static_cast<unsigned char*>(std::malloc(bytes + NListTestArrayOffset));
        if (block == nullptr) return nullptr;
        ++nlistTestArrays.allocated;
        return block + NListTestArrayOffset;
    }
    static void Free(void* array) noexcept {
        if (array == nullptr) return;
        ++nlistTestArrays.freed;
        std::free(static_cast<unsigned char*>(array) - NListTestArrayOffset);
    }
};

}  // namespace

template <>
struct NListArrayMemory<NListTestPlainElement> : NListTestArrayMemory {};
template <>
struct NListArrayMemory<NListTestTextElement> : NListTestArrayMemory {};

namespace {

template <class T>
T NListTestMake(int32_t v) {
    if constexpr (std::is_same_v<T, NListTestPlainElement>)
        return T{v};
    else
        return T{NString::FormatInteger(v, 10)};
}

template <class T>
int32_t NListTestValue(const T& element) {
    if constexpr (std::is_same_v<T, NListTestPlainElement>)
        return element.value;
    else
        return static_cast<int32_t>(element.value.ToInteger(10));
}

template <class T>
std::vector<int32_t> NListTestValues(const NList<T>& list) {
    std::vector<int32_t> out;
    for (const T& e : list) out.push_back(NListTestValue(e));
    return out;
}

// A list holding 1, 2, 3 in an adopted array of exactly three elements.
template <class T>
void NListTestAdoptThree(NList<T>& list) {
    T* array = static_cast<T*>(NListArrayMemory<T>::Allocate(3 * sizeof(T)));
    for (int32_t i = 0; i < 3; ++i) ::new (static_cast<void*>(array + i)) T(NListTestMake<T>(i + 1));
    list.AdoptArray(array, 3);
}

template <class T>
void NListTestEditAdoptedArrays() {
    struct Case {
        const char* what;
        void (*edit)(NList<T>& list, NList<T>& other);
        std::vector<int32_t> expected;
        // The adopted array is the list's still.
        bool keepsArray;
    };
    const Case cases[] = {
        {"nothing", [](NList<T>&, NList<T>&) {}, {1, 2, 3}, true},
        {"add", [](NList<T>& l, NList<T>&) { l.Add(NListTestMake<T>(4)); }, {1, 2, 3, 4}, false},
        {"insert first", [](NList<T>& l, NList<T>&) { l.Insert(0, NListTestMake<T>(0)); }, {0, 1, 2, 3}, false},
        {"remove middle", [](NList<T>& l, NList<T>&) { l.RemoveAt(1); }, {1, 3}, false},
        {"bad index", [](NList<T>& l, NList<T>&) { EXPECT_THROW(l.RemoveAt(3), NException); }, {1, 2, 3}, true},
        {"remove all, add",
         [](NList<T>& l, NList<T>&) {
             l.RemoveAll();
             l.Add(NListTestMake<T>(7));
         },
         {7},
         true},
        {"reserve", [](NList<T>& l, NList<T>&) { l.Reserve(4); }, {1, 2, 3}, false},
        {"clear", [](NList<T>& l, NList<T>&) { l.Clear(); }, {}, false},
        {"copied",
         [](NList<T>& l, NList<T>&) {
             NList<T> copy(l);
             copy.Add(NListTestMake<T>(4));
             EXPECT_EQ(NListTestValues(copy), (std::vector<int32_t>{1, 2, 3, 4}));
         },
         {1, 2, 3},
         true},
        {"moved away and back",
         [](NList<T>& l, NList<T>& other) {
             other = std::move(l);
             l = std::move(other);
         },
         {1, 2, 3},
         true},
        {"appended to a full list",
         [](NList<T>& l, NList<T>& other) {
             other.Add(NListTestMake<T>(0));
             other.MoveAppend(l);
             l = std::move(other);
         },
         {0, 1, 2, 3},
         false},
        {"appended to an empty list",
         [](NList<T>& l, NList<T>& other) {
             other.MoveAppend(l);
             l = std::move(other);
         },
         {1, 2, 3},
         true},
    };
    for (const Case& c : cases) {
        nlistTestArrays = {};
        {
            NList<T> list;
            NList<T> other;
            NListTestAdoptThree(list);
            T* adopted = list.Items();
            EXPECT_EQ(list.Capacity(), 3) << c.what;
            c.edit(list, other);
            EXPECT_EQ(NListTestValues(list), c.expected) << c.what;
            EXPECT_EQ(list.Items() == adopted, c.keepsArray) << c.what;
            // A list that left the adopted array follows the rule again.
            if (!c.keepsArray) {
                EXPECT_EQ(list.Capacity(), NListWantedCapacity(list.Count())) << c.what;
            }
        }
        // Every array went back where it came from, once.
        EXPECT_EQ(nlistTestArrays.freed, nlistTestArrays.allocated) << c.what;
    }
}

}  // namespace

TEST(NList, AdoptedArraysAreEditedAndFreedThroughTheirMemory) {
    NListTestEditAdoptedArrays<NListTestPlainElement>();
    NListTestEditAdoptedArrays<NListTestTextElement>();
}

TEST(NList, AdoptingAndDetachingArrays) {
    nlistTestArrays = {};
    NList<NListTestTextElement> list;
    list.Add(NListTestMake<NListTestTextElement>(9));
    // What the list held goes; an empty array is freed at once.
    list.AdoptArray(static_cast<NListTestTextElement*>(NListTestArrayMemory::Allocate(8)), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Items(), nullptr);
    EXPECT_EQ(nlistTestArrays.freed, 2);
    NListTestAdoptThree(list);
    for (auto& element : list) element.~NListTestTextElement();
    NListTestTextElement* array = list.DetachArray();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Items(), nullptr);
    NListTestArrayMemory::Free(array);
    EXPECT_EQ(nlistTestArrays.freed, nlistTestArrays.allocated);
}
