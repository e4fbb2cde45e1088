#pragma once
// NList<T>: the library's growable array.
//
// T is the element type as stored: a pointer list is NList<Record*> (the list
// never deletes what its elements point to unless a member says so), a value
// list stores its elements in place (NList<int32_t>, NList<NString>, records).
// Values are constructed, moved and destroyed properly; trivially copyable
// elements are moved as bytes.
//
// Capacity rule: for n elements the capacity is n itself up to 2, else the
// smallest power of two not below n. Adding grows to that capacity when the
// current one is smaller; removing shrinks to it (an empty list holds no
// array). Reserve and RemoveAll are the two ways to hold more: room made
// ahead for a known count, and an array kept for refilling. A list that took
// over a ready array (AdoptArray) holds exactly its count until its first
// change, which brings it back to the rule. A bad index throws NException
// "Index out of range." and leaves the list unchanged.
//
// Arrays come from the C heap, unless the element type names memory of its
// own by specialising NListArrayMemory (see there).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/NAssert.h"
#include "core/NException.h"
#include "core/NObject.h"
#include "core/containers/NSortedSearch.h"
#include "core/text/NString.h"

// The capacity rule: n up to 2, else the next power of two (3 -> 4, 5 -> 8, 9 -> 16).
constexpr int32_t NListWantedCapacity(int32_t n) noexcept {
    if (n <= 2) return n < 0 ? 0 : n;
    // Callers keep n at or below 2^30, so the result fits.
    uint32_t v = static_cast<uint32_t>(n) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32_t>(v + 1);
}

// Where the arrays of lists of T come from and go. An element type may
// specialise it with the same members (Heap false): its lists then take and
// give back every array through Allocate and Free, never realloc.
template <class T>
struct NListArrayMemory {
    static constexpr bool Heap = true;
    // bytes for an array, or null.
    static void* Allocate(size_t bytes) noexcept { return std::malloc(bytes); }
    static void Free(void* array) noexcept { std::free(array); }
};

namespace nlist_detail {
// The name of a record kept in a name-sorted list: its `name` member, or its
// Name() accessor.
template <class R>
const NString& RecordName(const R& record) noexcept {
    if constexpr (requires { record.name; })
        return record.name;
    else
        return record.Name();
}
template <class E>
const NString& ElementName(const E& element) noexcept {
    if constexpr (std::is_pointer_v<E>)
        return RecordName(*element);
    else
        return RecordName(element);
}
}  // namespace nlist_detail

template <class T>
class NList {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>,
                  "elements move without throwing");
    static_assert(alignof(T) <= alignof(std::max_align_t), "the array comes from the C heap");
    static constexpr bool Trivial = std::is_trivially_copyable_v<T>;
    static constexpr bool PointerList = std::is_pointer_v<T>;
    using Memory = NListArrayMemory<T>;

public:
    using ValueType = T;

    // An empty list: capacity 0, count 0, no array. Also known as InitEmptyItemList and NList::NList.
    NList() noexcept = default;
    // Copies the elements (pointer lists copy the pointers); capacity by the rule.
    NList(const NList& other) { CopyFrom(other); }
    // Takes over the other's array; the other becomes empty.
    NList(NList&& other) noexcept : capacity_(other.capacity_), count_(other.count_), items_(other.items_) {
        other.Forget();
    }
    NList& operator=(const NList& other) {
        if (this != &other) {
            NList copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    NList& operator=(NList&& other) noexcept {
        if (this != &other) {
            Clear();
            capacity_ = other.capacity_;
            items_ = other.items_;
            count_ = other.count_;
            other.Forget();
        }
        return *this;
    }
    ~NList() { Clear(); }

    int32_t Count() const noexcept { return count_; }
    int32_t Capacity() const noexcept { return capacity_; }
    bool IsEmpty() const noexcept { return count_ == 0; }
    // The element array (null when nothing is allocated).
    T* Items() noexcept { return items_; }
    const T* Items() const noexcept { return items_; }

    // Unchecked access (0 <= i < Count()).
    T& operator[](int32_t i) noexcept {
        QD_ASSERT(i >= 0 && i < count_, "index within the list");
        return items_[i];
    }
    const T& operator[](int32_t i) const noexcept {
        QD_ASSERT(i >= 0 && i < count_, "index within the list");
        return items_[i];
    }
    // Checked access: "Index out of range." outside 0..Count()-1.
    T& At(int32_t i) {
        CheckIndex(i);
        return items_[i];
    }
    const T& At(int32_t i) const {
        CheckIndex(i);
        return items_[i];
    }

    T* begin() noexcept { return items_; }
    T* end() noexcept { return items_ + count_; }
    const T* begin() const noexcept { return items_; }
    const T* end() const noexcept { return items_ + count_; }

    // ---- Growth and insertion -------------------------------------------

    // Stores the element last; returns its index.
    int32_t Add(const T& element) { return Emplace(count_, element); }
    int32_t Add(T&& element) { return Emplace(count_, std::move(element)); }
    // Add, for pointer lists.
    int32_t AddPointer(T pointer) requires PointerList { return Emplace(count_, pointer); }

    // Inserts before index (0..Count(); Count() appends); the elements from
    // index on move up. Another index throws "Index out of range.".
    void Insert(int32_t index, const T& element) {
        CheckInsertIndex(index);
        Emplace(index, element);
    }
    void Insert(int32_t index, T&& element) {
        CheckInsertIndex(index);
        Emplace(index, std::move(element));
    }

    // Inserts before index clamped to 0..Count() (below 0 inserts first, past the end appends); returns
    // the index where the element went. The markup code keeps attribute lists ordered this way.
    // Also known as NList<NAttribute>::Insert.
    int32_t InsertClamped(int32_t index, const T& element) {
        index = index < 0 ? 0 : index > count_ ? count_ : index;
        return Emplace(index, element);
    }

    // Grows the array to the capacity the rule gives for n elements, unless
    // it is that large already; never shrinks. A list filled to a count known
    // beforehand then allocates once.
    void Reserve(int32_t n) {
        if (n > count_) GrowFor(n);
    }

    // Takes over the source's elements, appended in order; the source is
    // left empty with no array (also one that held none). An empty target
    // takes over the array itself.
    void MoveAppend(NList& source) {
        if (&source == this) return;
        if (count_ == 0) {
            *this = std::move(source);
            return;
        }
        GrowFor(static_cast<int64_t>(count_) + source.count_);
        RelocateInto(items_ + count_, source.items_, source.count_);
        count_ += source.count_;
        Memory::Free(source.items_);
        source.Forget();
    }

    // Pointer lists: appends a new copy of every record the other list points
    // to (null stays null); the array grows once for the total.
    void AppendCopies(const NList& other) requires PointerList {
        using Record = std::remove_pointer_t<T>;
        int32_t n = other.count_;
        GrowFor(static_cast<int64_t>(count_) + n);
        const T* source = other.items_;  // stable: no growth below, even when other is *this
        for (int32_t i = 0; i < n; ++i) {
            items_[count_] = source[i] != nullptr ? new Record(*source[i]) : nullptr;
            ++count_;
        }
    }

    // ---- Removal --------------------------------------------------------

    // Removes the element at index: a value is destroyed, a pointer only
    // detached. The array shrinks by the capacity rule.
    void RemoveAt(int32_t index) {
        CheckIndex(index);
        if constexpr (Trivial) {
            std::memmove(static_cast<void*>(items_ + index), static_cast<const void*>(items_ + index + 1),
                         static_cast<size_t>(count_ - index - 1) * sizeof(T));
        } else {
            for (int32_t i = index; i + 1 < count_; ++i) items_[i] = std::move(items_[i + 1]);
            items_[count_ - 1].~T();
        }
        --count_;
        ShrinkToRule();
    }

    // Pointer lists: unless keep, the record is deleted (through its virtual
    // destructor for polymorphic records) before it is removed.
    // Also known as NList::RemoveNamedTreeNodeAt on a list of named tree nodes.
    void RemoveAt(int32_t index, bool keep) requires PointerList {
        CheckIndex(index);
        if (!keep) {
            delete items_[index];
            items_[index] = nullptr;
        }
        RemoveAt(index);
    }

    // Pointer lists of plain records: unless keep, the record is freed.
    void RemoveAndFreeAt(int32_t index, bool keep) requires PointerList {
        static_assert(std::is_trivially_destructible_v<std::remove_pointer_t<T>>, "plain records only");
        RemoveAt(index, keep);
    }

    // Destroys the values (pointed records are not deleted) but keeps the
    // array, for a list that is filled and emptied over and over.
    void RemoveAll() noexcept {
        if constexpr (!Trivial)
            for (int32_t i = 0; i < count_; ++i) items_[i].~T();
        count_ = 0;
    }

    // Frees the array; values are destroyed, pointed records are not deleted.
    void Clear() noexcept {
        if constexpr (!Trivial)
            for (int32_t i = 0; i < count_; ++i) items_[i].~T();
        Memory::Free(items_);
        Forget();
    }

    // Takes over items, an array of count constructed elements that
    // NListArrayMemory<T>::Allocate gave (or count 0 and null); what the list
    // held before is cleared. The capacity is count until the next change.
    // For a builder that knows the final count before it fills the array.
    void AdoptArray(T* items, int32_t count) noexcept {
        Clear();
        if (count <= 0) {
            Memory::Free(items);
            return;
        }
        items_ = items;
        count_ = count;
        capacity_ = count;
    }

    // Gives up the array, which the caller frees with
    // NListArrayMemory<T>::Free; the list is left empty. The elements are
    // not destroyed: for a caller that has moved or released every one of
    // them (a null owning holder needs no destruction).
    T* DetachArray() noexcept {
        T* items = items_;
        Forget();
        return items;
    }

    // Pointer lists that own their records: deletes every non-null record,
    // clearing its slot, then frees the array. This one member is the release
    // routine of every owning list (string pairs, file entries, XML items,
    // meter items, band points, text-pair tables): each record's destructor
    // releases what it owns, so no list needs a routine of its own.
    // Also known as NList::DeleteNamedItems, NList::DeleteOwnedObjectEntries and NList::DeleteRecordsWithLists.
    void DeleteAll() noexcept requires PointerList {
        for (int32_t i = 0; i < count_; ++i) {
            delete items_[i];
            items_[i] = nullptr;
        }
        Clear();
    }

    // Also known as DeleteChildTreeItems, on a tree item's child list; as NList::DeleteNamedTreeNodes on a
    // list of named nodes, and as NList::DeleteMenuItems on the directory tree's item lists.
    // Pointer lists of owned tree nodes: empties the list and frees its
    // array. Unless detach, every non-null node is deleted first (its
    // destructor takes its own children with it); with detach the nodes live
    // on, now the caller's.
    void DeleteTreeNodes(bool detach) noexcept requires PointerList {
        if (detach)
            Clear();
        else
            DeleteAll();
    }

    // ---- Name-sorted lists ----------------------------------------------
    // For elements (or pointed records) that begin with an NString name,
    // reachable as a `name` member or a Name() accessor, kept in ascending
    // order by NString::CompareNoCase.

    // Inserts before the first element whose name is not less than the new
    // one (an equal name therefore ends up after it), else at the end.
    // Returns the index where it was put.
    int32_t InsertSortedByName(const T& element) {
        const NString& name = nlist_detail::ElementName(element);
        const int32_t index =
            NLowerBound(items_, count_, [&](const T& e) { return nlist_detail::ElementName(e).CompareNoCase(name); });
        return InsertClamped(index, element);
    }

    // Binary search between first and last inclusive (clamped to the list);
    // returns the index of an element with an equal name (without regard to
    // case and accents), or -1; an empty or reversed range gives -1.
    int32_t FindSortedByName(int32_t first, int32_t last, const NString& name) const noexcept {
        return NFindSorted(items_, count_, first, last,
                           [&](const T& e) { return nlist_detail::ElementName(e).CompareNoCase(name); });
    }
    int32_t FindSortedByName(const NString& name) const noexcept { return FindSortedByName(0, count_ - 1, name); }

private:
    void Forget() noexcept {
        capacity_ = 0;
        items_ = nullptr;
        count_ = 0;
    }

    void CheckIndex(int32_t index) const {
        if (index < 0 || index >= count_) NThrowIndexOutOfRange();
    }
    void CheckInsertIndex(int32_t index) const {
        if (index < 0 || index > count_) NThrowIndexOutOfRange();
    }

    // Moves n elements from src into raw storage at dst (no overlap); the
    // source slots are left destroyed.
    static void RelocateInto(T* dst, T* src, int32_t n) noexcept {
        if (n <= 0) return;
        if constexpr (Trivial) {
            std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), static_cast<size_t>(n) * sizeof(T));
        } else {
            for (int32_t i = 0; i < n; ++i) {
                ::new (static_cast<void*>(dst + i)) T(std::move(src[i]));
                src[i].~T();
            }
        }
    }

    // Gives the array exactly newCapacity slots (>= count). A failed shrink
    // keeps the larger array; a failed growth throws "Out of memory.".
    void Reallocate(int32_t newCapacity) {
        if (newCapacity == 0) {
            Memory::Free(items_);
            items_ = nullptr;
            capacity_ = 0;
            return;
        }
        size_t bytes = static_cast<size_t>(newCapacity) * sizeof(T);
        T* fresh;
        if constexpr (Trivial && Memory::Heap) {
            fresh = static_cast<T*>(std::realloc(static_cast<void*>(items_), bytes));
        } else {
            fresh = static_cast<T*>(Memory::Allocate(bytes));
            if (fresh != nullptr) {
                RelocateInto(fresh, items_, count_);
                Memory::Free(items_);
            }
        }
        if (fresh == nullptr) {
            if (newCapacity < capacity_) return;
            NThrowOutOfMemory();
        }
        items_ = fresh;
        capacity_ = newCapacity;
    }

    // Makes room for n elements by the capacity rule.
    void GrowFor(int64_t n) {
        if (n > 0x40000000 || static_cast<int64_t>(sizeof(T)) * n > 0x7FFFFFFF) NThrowOutOfMemory();
        int32_t wanted = NListWantedCapacity(static_cast<int32_t>(n));
        if (capacity_ < wanted) Reallocate(wanted);
    }

    void ShrinkToRule() noexcept {
        int32_t wanted = NListWantedCapacity(count_);
        if (wanted != capacity_) Reallocate(wanted);  // shrinking never throws
    }

    // Constructs an element from value at index (0..count), moving the later
    // ones up. The value is copied before the array may move, so it may
    // refer to an element of this list.
    template <class V>
    int32_t Emplace(int32_t index, V&& value) {
        // Capacities follow the rule or equal the count (an adopted array),
        // so one past the capacity is the first count that needs more room.
        if (count_ >= capacity_ || count_ >= 0x40000000) {
            T element(std::forward<V>(value));
            GrowFor(static_cast<int64_t>(count_) + 1);
            PlaceAt(index, std::move(element));
        } else if (index == count_) {
            ::new (static_cast<void*>(items_ + count_)) T(std::forward<V>(value));
            ++count_;
        } else {
            T element(std::forward<V>(value));
            PlaceAt(index, std::move(element));
        }
        return index;
    }

    // Room is there: moves [index, count) up by one and moves element in.
    void PlaceAt(int32_t index, T&& element) noexcept {
        if constexpr (Trivial) {
            std::memmove(static_cast<void*>(items_ + index + 1), static_cast<const void*>(items_ + index),
                         static_cast<size_t>(count_ - index) * sizeof(T));
            ::new (static_cast<void*>(items_ + index)) T(std::move(element));
        } else if (index == count_) {
            ::new (static_cast<void*>(items_ + count_)) T(std::move(element));
        } else {
            ::new (static_cast<void*>(items_ + count_)) T(std::move(items_[count_ - 1]));
            for (int32_t i = count_ - 1; i > index; --i) items_[i] = std::move(items_[i - 1]);
            items_[index] = std::move(element);
        }
        ++count_;
    }

    void CopyFrom(const NList& other) {
        // Never negative; the test says so to the compiler, which otherwise warns of a huge memcpy length.
        if (other.count_ <= 0) return;
        GrowFor(other.count_);
        if constexpr (Trivial) {
            std::memcpy(static_cast<void*>(items_), static_cast<const void*>(other.items_),
                        static_cast<size_t>(other.count_) * sizeof(T));
            count_ = other.count_;
        } else {
            // count_ follows the constructed elements, so a throwing copy leaves
            // a list the destructor cleans up.
            try {
                for (int32_t i = 0; i < other.count_; ++i) {
                    ::new (static_cast<void*>(items_ + i)) T(other.items_[i]);
                    ++count_;
                }
            } catch (...) {
                Clear();
                throw;
            }
        }
    }

    // The two counts side by side: a list is two words, not three.
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    T* items_ = nullptr;
};

// A polymorphic container whose last member is a pointer list of owned
// objects: destroying it deletes every object through its virtual destructor.
template <class T>
class NObjectList : public NObject {
public:
    NObjectList() = default;
    NObjectList(const NObjectList&) = delete;
    NObjectList& operator=(const NObjectList&) = delete;
    ~NObjectList() override { items.DeleteAll(); }

    NList<T*> items;
};
