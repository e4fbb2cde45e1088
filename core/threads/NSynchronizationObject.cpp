#include "core/threads/NSynchronizationObject.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/NException.h"
#include "core/threads/NPlatformSync.h"

namespace {

// Takes an NLock for a scope, without a time-out.
class SectionHold {
public:
    explicit SectionHold(NLock& lock, bool alreadyHeld = false) : lock_(lock) {
        if (!alreadyHeld) lock_.Lock(-1);
    }
    ~SectionHold() { lock_.Unlock(); }
    SectionHold(const SectionHold&) = delete;
    SectionHold& operator=(const SectionHold&) = delete;

private:
    NLock& lock_;
};

// The per-thread words of every NERWLock. Thousands of windows and controls
// each own a lock, so a system thread-local slot per lock would run out; a
// thread instead keeps one small table of the locks it currently holds. An
// entry is dropped when its word returns to 0, so a thread normally ends
// with an empty table and the table needs no destructor.
struct OwnWordEntry {
    uint64_t key;
    uint32_t word;
};

struct OwnWordTable {
    static constexpr int32_t InlineCapacity = 8;
    OwnWordEntry inlineEntries[InlineCapacity];
    OwnWordEntry* heapEntries;  // in use while more locks are held than fit inline
    int32_t heapCapacity;
    int32_t count;

    OwnWordEntry* Entries() noexcept { return heapEntries ? heapEntries : inlineEntries; }
    int32_t Capacity() const noexcept { return heapEntries ? heapCapacity : InlineCapacity; }

    uint32_t Get(uint64_t key) noexcept {
        OwnWordEntry* entries = Entries();
        for (int32_t i = 0; i < count; ++i)
            if (entries[i].key == key) return entries[i].word;
        return 0;
    }

    void Set(uint64_t key, uint32_t word) {
        OwnWordEntry* entries = Entries();
        for (int32_t i = 0; i < count; ++i) {
            if (entries[i].key != key) continue;
            if (word != 0) {
                entries[i].word = word;
                return;
            }
            entries[i] = entries[--count];
            if (count == 0 && heapEntries) {
                std::free(heapEntries);
                heapEntries = nullptr;
                heapCapacity = 0;
            }
            return;
        }
        if (word == 0) return;
        if (count == Capacity()) {
            int32_t capacity = Capacity() * 2;
            auto* grown = static_cast<OwnWordEntry*>(std::malloc(sizeof(OwnWordEntry) * size_t(capacity)));
            if (!grown) throw std::bad_alloc();
            std::memcpy(grown, entries, sizeof(OwnWordEntry) * size_t(count));
            std::free(heapEntries);
            heapEntries = grown;
            heapCapacity = capacity;
            entries = grown;
        }
        entries[count++] = OwnWordEntry{key, word};
    }
};

thread_local constinit OwnWordTable ownWords{};

std::atomic<uint64_t> nextLockKey{1};

constexpr int32_t WriteHolds(uint32_t word) { return int32_t(word >> 16); }
constexpr int32_t ReadHolds(uint32_t word) { return int32_t(word & 0xFFFF); }
constexpr uint32_t MakeWord(int32_t writes, int32_t reads) { return uint32_t(writes) * 65536u + uint32_t(reads); }

}  // namespace

// ---- NSynchronizationObject -------------------------------------------

void NSynchronizationObject::BeginWait(int32_t) {}

void NSynchronizationObject::OnAcquired(int32_t) {}

void NSynchronizationObject::EndWait(bool, int32_t) {}

bool NSynchronizationObject::Release(int32_t) { return false; }

int32_t NSynchronizationObject::Acquire(int32_t modeWord, int32_t ms) {
    const int32_t mode = modeWord & ModeMask;
    {
        SectionHold hold(lock_);
        BeginWait(mode);
    }
    if (ms == -1) {
        lock_.Lock(-1);
        while (!TryAcquire(mode)) {
            lock_.Unlock();
            NPlatform::YieldThread();
            lock_.Lock(-1);
        }
        SectionHold hold(lock_, true);
        try {
            OnAcquired(mode);
        } catch (...) {
            // Not acquired after all: the wait must still be undone, or a
            // writer that is not there would keep every reader out.
            EndWait(false, mode);
            throw;
        }
        EndWait(true, mode);
        return 0;
    }
    // The timer wraps at 2^32 ms; the unsigned difference of two readings
    // stays right across the wrap.
    const uint32_t start = NPlatform::MillisecondTimer();
    for (;;) {
        lock_.Lock(-1);
        if (TryAcquire(mode)) break;
        lock_.Unlock();
        NPlatform::YieldThread();
        if (int64_t(uint32_t(NPlatform::MillisecondTimer() - start)) >= int64_t(ms)) {
            SectionHold hold(lock_);
            EndWait(false, mode);
            return 1;
        }
    }
    SectionHold hold(lock_, true);
    EndWait(true, mode);
    OnAcquired(mode);
    return 0;
}

// ---- NERWLock ---------------------------------------------------------

NERWLock::NERWLock() : key_(nextLockKey.fetch_add(1, std::memory_order_relaxed)) {}

NERWLock::~NERWLock() = default;

uint32_t NERWLock::OwnWord() const { return ownWords.Get(key_); }

void NERWLock::SetOwnWord(uint32_t word) const { ownWords.Set(key_, word); }

int32_t NERWLock::OwnReadHolds() const { return ReadHolds(OwnWord()); }

int32_t NERWLock::OwnWriteHolds() const { return WriteHolds(OwnWord()); }

NERWLock::Counters NERWLock::GetCounters() {
    SectionHold hold(lock_);
    return Counters{readHolds_, writeHolds_, waitingWriters_, waitingWriterReadHolds_};
}

void NERWLock::BeginWait(int32_t mode) {
    if (mode == 0) return;
    ++waitingWriters_;
    waitingWriterReadHolds_ += ReadHolds(OwnWord());
}

bool NERWLock::TryAcquire(int32_t mode) {
    const uint32_t own = OwnWord();
    if (mode != 0) {
        if (WriteHolds(own) > 0) return true;
        if (writeHolds_ > 0) return false;
        return readHolds_ == waitingWriterReadHolds_;
    }
    if (WriteHolds(own) > 0 || ReadHolds(own) > 0) return true;
    return writeHolds_ == 0 && waitingWriters_ == 0;
}

void NERWLock::OnAcquired(int32_t mode) {
    const uint32_t own = OwnWord();
    // The thread's word first: it is the only step that can fail (memory).
    if (mode != 0) {
        SetOwnWord(MakeWord(WriteHolds(own) + 1, ReadHolds(own)));
        ++writeHolds_;
    } else {
        SetOwnWord(MakeWord(WriteHolds(own), ReadHolds(own) + 1));
        ++readHolds_;
    }
}

void NERWLock::EndWait(bool, int32_t mode) {
    if (mode == 0) return;
    --waitingWriters_;
    waitingWriterReadHolds_ -= ReadHolds(OwnWord());
}

bool NERWLock::Release(int32_t mode) {
    const uint32_t own = OwnWord();
    if (mode != 0) {
        --writeHolds_;
        SetOwnWord(MakeWord(WriteHolds(own) - 1, ReadHolds(own)));
    } else {
        --readHolds_;
        SetOwnWord(MakeWord(WriteHolds(own), ReadHolds(own) - 1));
    }
    return readHolds_ == 0 && writeHolds_ == 0;
}

// ---- NSynchronizationObjectHolder -------------------------------------

NSynchronizationObjectHolder::NSynchronizationObjectHolder(NSynchronizationObject* object, int32_t modeWord, int32_t ms)
    : object_(nullptr), modeWord_(modeWord) {
    if (!object) return;
    if (object->Acquire(modeWord, ms) != 0) NThrowGeneral("Could not acquire emulated synchronization object.");
    object_ = object;
}

void NSynchronizationObjectHolder::Release() {
    NSynchronizationObject* object = object_;
    if (!object) return;
    object_ = nullptr;
    bool becameFree;
    {
        SectionHold hold(object->lock_);
        becameFree = object->Release(modeWord_ & NSynchronizationObject::ModeMask);
    }
    if (becameFree && (modeWord_ & NSynchronizationObject::NoYieldOnRelease) == 0) NPlatform::YieldThread();
}
