#pragma once
// NStringArena: texts cut from a few large shared blocks instead of a heap
// block each, for readers that make thousands of short texts at once (a
// document's attribute values). The texts are ordinary NStrings: copies
// share, the first write makes a private copy, and a block is freed when its
// last text goes (texts may outlive the arena and move to other threads). A
// text kept alone keeps its whole block alive, so blocks stay small
// (4 KB growing to 64 KB).
//
// Counting: a block starts with a provisional count far above any number of
// texts it can hold; texts released while the arena fills it count down from
// there. When the arena leaves the block it takes back the provisional count
// less the texts it handed out, in one step, so that making a text costs no
// atomic operation.
//
// One arena is used by one thread.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/text/NString.h"

class NStringArena {
public:
    NStringArena() = default;
    NStringArena(const NStringArena&) = delete;
    NStringArena& operator=(const NStringArena&) = delete;
    // Leaves the current block: it goes now if none of its texts is left.
    ~NStringArena() { Leave(); }

    // The text of count units (no terminator needed in the source); count 0
    // or less gives the empty text. Long texts get a heap block of their own.
    NString Make(const char16_t* units, int32_t count) {
        if (count <= 0) return NString();
        if (count > LongestText) return NString(units, count);
        const size_t size = SlotSize(count);
        if (static_cast<size_t>(end_ - next_) < size) NewBlock();
        // The fields are done with before the copy, which may write any
        // memory as far as the compiler knows, so that it need not read
        // them again.
        char* const at = next_;
        next_ = at + size;
        ++handed_;
        auto* header = reinterpret_cast<NString::BlockHeader*>(at);
        header->capacity = -static_cast<int32_t>(at - block_);
        header->references = 0;
        auto* text = reinterpret_cast<char16_t*>(at + NString::HeaderSize);
        CopyUnits(text, units, static_cast<size_t>(count) * sizeof(char16_t));
        text[count] = 0;
        return NString::Adopt(text, count);
    }

    // Make for a text of 1 to ShortText units, of which ShortText can be
    // read from units on (the rest is copied too, and the next text made
    // writes over it): one copy of a fixed size.
    static constexpr int32_t ShortText = 16;
    NString MakeShort(const char16_t* units, int32_t count) {
        if (static_cast<size_t>(end_ - next_) < NString::HeaderSize + ShortText * sizeof(char16_t) + 4) NewBlock();
        char* const at = next_;
        next_ = at + SlotSize(count);
        ++handed_;
        auto* header = reinterpret_cast<NString::BlockHeader*>(at);
        header->capacity = -static_cast<int32_t>(at - block_);
        header->references = 0;
        auto* text = reinterpret_cast<char16_t*>(at + NString::HeaderSize);
        std::memcpy(text, units, ShortText * sizeof(char16_t));
        text[count] = 0;
        return NString::Adopt(text, count);
    }

    // A text of at most room units that write(units) puts in place and
    // returns the count of (room 0 or less, or a count of 0, gives the empty
    // text). Long texts get a heap block of their own.
    template <class Write>
    NString MakeWritten(int32_t room, Write&& write) {
        if (room <= 0) return NString();
        if (room > LongestText) {
            NString own;
            own.Reserve(room + 1);
            own.SetLength(write(own.Buffer()));
            return own;
        }
        if (static_cast<size_t>(end_ - next_) < SlotSize(room)) NewBlock();
        auto* text = reinterpret_cast<char16_t*>(next_ + NString::HeaderSize);
        const int32_t count = write(text);
        if (count <= 0) return NString();
        auto* header = reinterpret_cast<NString::BlockHeader*>(next_);
        header->capacity = -static_cast<int32_t>(next_ - block_);
        header->references = 0;
        text[count] = 0;
        next_ += SlotSize(count);
        ++handed_;
        return NString::Adopt(text, count);
    }

    // Longest text kept in a shared block, in units.
    static constexpr int32_t LongestText = 1024;

    // Releases texts one after another with one change of a shared block's
    // count per run of texts from the same block, instead of one per text
    // (a tree's texts lie mostly in the order they were read). Each text
    // handed in is left empty; texts of other kinds are released as usual.
    // The last run is counted when the batch ends.
    class ReleaseBatch {
    public:
        ReleaseBatch() = default;
        ReleaseBatch(const ReleaseBatch&) = delete;
        ReleaseBatch& operator=(const ReleaseBatch&) = delete;
        ~ReleaseBatch() { Flush(); }
        void Release(NString& text) noexcept {
            if (text.IsLiteral()) return;
            Forget(text);
            text.InitLiteral(NStringEmptyText);
        }
        // Release for a text whose holder goes without being destroyed (its
        // memory is freed as it is): the holder is only read, so memory
        // about to be freed is not written.
        void Forget(const NString& text) noexcept {
            if (text.IsLiteral()) return;
            // The common case, a text from the block of the run: no call,
            // and known by its address alone. Only the run's block holds
            // texts at addresses inside it, and the text's own header is
            // left unread: in a large tree those headers are as much memory
            // again as the holders being released.
            const auto at = reinterpret_cast<uintptr_t>(text.RawText());
            if (at - runStart_ < runBytes_) {
                ++count_;
                return;
            }
            ForgetOther(text);
        }

    private:
        // Forget for a text of its own or of another block.
        void ForgetOther(const NString& text) noexcept;
        void Flush() noexcept;

        NString::BlockHeader* block_ = nullptr;
        // The run's block as an address range (empty without a run).
        uintptr_t runStart_ = 0;
        uintptr_t runBytes_ = 0;
        int32_t count_ = 0;
    };

private:
    // Far above the texts any block can hold (a text takes 12 bytes at least).
    static constexpr int32_t ProvisionalCount = 0x40000000;
    // Blocks stay below the C heap's threshold for mapping blocks of their
    // own, which would cost page faults on every document.
    static constexpr size_t FirstBlockSize = 4096 - 64;
    static constexpr size_t LargestBlockSize = 65536 - 64;

    // Header, units and terminator, rounded to 4 bytes for the next header.
    // Most texts are a few units long: two overlapping moves of a fixed size
    // instead of a call of the general copy, never touching a byte outside
    // either range.
    static void CopyUnits(void* to, const void* from, size_t bytes) noexcept {
        auto* d = static_cast<char*>(to);
        const auto* s = static_cast<const char*>(from);
        if (bytes > 32) {
            std::memcpy(d, s, bytes);
        } else if (bytes >= 16) {
            char a[16], b[16];
            std::memcpy(a, s, 16);
            std::memcpy(b, s + bytes - 16, 16);
            std::memcpy(d, a, 16);
            std::memcpy(d + bytes - 16, b, 16);
        } else if (bytes >= 8) {
            uint64_t a, b;
            std::memcpy(&a, s, 8);
            std::memcpy(&b, s + bytes - 8, 8);
            std::memcpy(d, &a, 8);
            std::memcpy(d + bytes - 8, &b, 8);
        } else if (bytes >= 4) {
            uint32_t a, b;
            std::memcpy(&a, s, 4);
            std::memcpy(&b, s + bytes - 4, 4);
            std::memcpy(d, &a, 4);
            std::memcpy(d + bytes - 4, &b, 4);
        } else if (bytes >= 2) {
            std::memcpy(d, s, 2);
        }
    }
    static size_t SlotSize(int32_t count) noexcept {
        return (NString::HeaderSize + 2 * static_cast<size_t>(count) + 2 + 3) & ~static_cast<size_t>(3);
    }
    void NewBlock();
    void Leave() noexcept;

    char* block_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    int32_t handed_ = 0;
    size_t nextSize_ = FirstBlockSize;
};
