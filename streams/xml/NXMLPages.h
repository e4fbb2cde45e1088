#pragma once
// Memory for the items and list arrays of one document being read.
//
// A document's items and the arrays of its attribute lists (which hold the
// pairs themselves) and sub-item lists are most of the allocations of a
// load. The reader takes them from large pages instead, one after another,
// and each object remembers its page in the word before it. Every object is
// still deleted on its own (NXMLItem and the lists' arrays have their own
// allocation functions): a
// page goes when the last of its objects does and the reader
// has moved on from it. Objects of one page may end up in different trees,
// and trees on different threads, so a page counts its objects atomically.
// A page held by one surviving object keeps the whole page.

#include <cstddef>
#include <cstdint>

namespace NLibraryInternals {

class NXMLPages {
public:
    NXMLPages() = default;
    NXMLPages(const NXMLPages&) = delete;
    NXMLPages& operator=(const NXMLPages&) = delete;
    // Gives up the current page: it goes now if none of its objects is left.
    ~NXMLPages();

    // size bytes for one object, aligned for pointers (an object larger
    // than a page comes alone).
    void* Allocate(size_t size) {
        const size_t slot = WordSize + (size + WordSize - 1) / WordSize * WordSize;
        // Most objects fit the current page: no call for them.
        if (static_cast<size_t>(end_ - next_) < slot) return AllocateOnNewPage(size);
        void* object = next_ + WordSize;
        *reinterpret_cast<Page**>(next_) = page_;
        next_ += slot;
        ++handed_;
        return object;
    }

    // The free room at the end of the current page, for an array built in
    // place before its final size is known: where it would start, and in
    // room how many bytes it may take there. A page with less than minimum
    // bytes free is left for a new one first. The room stays free until
    // TakeTail or the next allocation.
    void* Tail(size_t minimum, size_t& room) {
        const size_t wanted = WordSize + (minimum + WordSize - 1) / WordSize * WordSize;
        if (static_cast<size_t>(end_ - next_) < wanted) NewPage();
        const size_t free = static_cast<size_t>(end_ - next_);
        room = (free - WordSize) / WordSize * WordSize;
        return next_ + WordSize;
    }
    // Hands out the first bytes of the room Tail gave as one object (at most
    // that room, more than zero); returns the object, the start Tail gave.
    void* TakeTail(size_t bytes) noexcept {
        const size_t slot = WordSize + (bytes + WordSize - 1) / WordSize * WordSize;
        void* object = next_ + WordSize;
        *reinterpret_cast<Page**>(next_) = page_;
        next_ += slot;
        ++handed_;
        return object;
    }

    // size bytes for one object of its own, outside any page.
    static void* AllocateAlone(size_t size);
    // The same, null when memory is short.
    static void* TryAllocateAlone(size_t size) noexcept;
    // Frees an object of either kind (null: nothing).
    static void Free(void* object) noexcept;

    // A page's header (defined with the allocation functions).
    struct Page;

    // Frees objects one after another with one change of a page's count per
    // run of objects from the same page (a tree's objects lie mostly in the
    // order they were read), instead of one per object. Objects of any kind
    // (in a page or alone) may be handed in; the last run is counted when
    // the batch ends.
    class FreeBatch {
    public:
        FreeBatch() = default;
        FreeBatch(const FreeBatch&) = delete;
        FreeBatch& operator=(const FreeBatch&) = delete;
        ~FreeBatch() { Flush(); }
        void Free(void* object) noexcept {
            // The common cases, no object (a list without an array) and an
            // object of the run's page: no call.
            if (object == nullptr) return;
            if (page_ != nullptr &&
                *reinterpret_cast<Page**>(static_cast<unsigned char*>(object) - WordSize) == page_) {
                ++count_;
                return;
            }
            FreeOther(object);
        }

    private:
        // Free for an object alone or of another page.
        void FreeOther(void* object) noexcept;
        void Flush() noexcept;

        Page* page_ = nullptr;
        int32_t count_ = 0;
    };

private:
    // The word before each object: its page, or null for an object alone.
    static constexpr size_t WordSize = sizeof(void*);

    // Allocate when the current page has no room (or there is none).
    void* AllocateOnNewPage(size_t size);
    void NewPage();
    void Leave() noexcept;

    Page* page_ = nullptr;
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
    // Objects handed out from the current page.
    int32_t handed_ = 0;
    // Pages made so far, as far as their growth goes.
    int32_t pagesMade_ = 0;
};

}  // namespace NLibraryInternals
