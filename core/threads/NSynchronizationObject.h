#pragma once
// Emulated synchronization objects: their state lives in ordinary fields
// guarded by a short internal critical section, and a waiting thread spins,
// yielding its time slice, instead of blocking in the system. NERWLock, the
// re-entrant reader-writer lock of every top-level window, is the one
// concrete class.

#include <cstdint>

#include "core/threads/NLock.h"
#include "core/NObject.h"

class NSynchronizationObjectHolder;

class NSynchronizationObject : public NObject {
public:
    // Bits of the holder's mode word above the mode itself.
    static constexpr int32_t ModeMask = 0x0FFFFFFF;
    // Set: do not yield after a release that frees the object.
    static constexpr int32_t NoYieldOnRelease = 0x40000000;

    NSynchronizationObject() = default;
    ~NSynchronizationObject() override = default;
    NSynchronizationObject(const NSynchronizationObject&) = delete;
    NSynchronizationObject& operator=(const NSynchronizationObject&) = delete;

    // Acquires in the mode of modeWord (its low 28 bits); ms = -1 waits
    // without limit, any other value tries at least once and gives up once
    // ms milliseconds have passed (0: exactly one try). Returns 0 when
    // acquired, 1 when timed out; a time-out leaves the object as it was.
    // The internal lock is never held while the caller yields.
    int32_t Acquire(int32_t modeWord, int32_t ms);

protected:
    // The hooks below run with the internal lock held.
    virtual void BeginWait(int32_t mode);
    virtual bool TryAcquire(int32_t mode) = 0;
    virtual void OnAcquired(int32_t mode);
    virtual void EndWait(bool acquired, int32_t mode);
    // Returns true when the object became free.
    virtual bool Release(int32_t mode);

    // Guards the object's own fields.
    NLock lock_;

private:
    friend class NSynchronizationObjectHolder;
};

// Re-entrant reader-writer lock, writers first. Mode 0 reads (shared), any
// other mode writes (exclusive). A thread holding a write may read and write
// again without waiting; a new reader waits while any writer waits; a reader
// may become a writer once every other read hold belongs to threads that are
// themselves waiting to write. A thread's nesting is bounded at 65535 holds
// of each kind per lock.
class NERWLock : public NSynchronizationObject {
public:
    NERWLock();
    ~NERWLock() override;

    // Counters over all threads (for inspection; read under the internal lock).
    struct Counters {
        int32_t readHolds;
        int32_t writeHolds;
        int32_t waitingWriters;
        int32_t waitingWriterReadHolds;
    };
    Counters GetCounters();
    // The calling thread's own holds of this lock.
    int32_t OwnReadHolds() const;
    int32_t OwnWriteHolds() const;

protected:
    void BeginWait(int32_t mode) override;
    bool TryAcquire(int32_t mode) override;
    void OnAcquired(int32_t mode) override;
    void EndWait(bool acquired, int32_t mode) override;
    bool Release(int32_t mode) override;

private:
    uint32_t OwnWord() const;
    void SetOwnWord(uint32_t word) const;

    int32_t readHolds_ = 0;
    int32_t writeHolds_ = 0;
    int32_t waitingWriters_ = 0;
    int32_t waitingWriterReadHolds_ = 0;
    // Identifies this lock in every thread's table of per-thread words;
    // never reused, so a word can never be read by a later lock.
    uint64_t key_;
};

// Holds an emulated synchronization object for the holder's scope.
class NSynchronizationObjectHolder {
public:
    // Callers pass mode word 0 (shared) or 1 (exclusive), optionally with
    // NoYieldOnRelease. A null object gives an empty holder. When the object
    // cannot be acquired within ms, NException "Could not acquire emulated
    // synchronization object." (code 0) is thrown and nothing is held.
    NSynchronizationObjectHolder(NSynchronizationObject* object, int32_t modeWord, int32_t ms = -1);
    ~NSynchronizationObjectHolder() { Release(); }
    NSynchronizationObjectHolder(const NSynchronizationObjectHolder&) = delete;
    NSynchronizationObjectHolder& operator=(const NSynchronizationObjectHolder&) = delete;

    // Releases early; the holder is empty afterwards. When the object became
    // free, the thread yields once unless the mode word asks not to.
    void Release();

private:
    NSynchronizationObject* object_;
    int32_t modeWord_;
};
