#pragma once
// NSpareObjects: a few objects of one kind kept between uses, for any thread
// to take and give back, so that what an object learned or allocated in one
// use serves the next. Take and Give never wait and never lock: each of the
// Count places holds one object or none, exchanged atomically; an object
// taken belongs to its taker alone until it is given back.
//
// Made for working state that would otherwise live per thread: a thread's
// own objects need cleaning up when a thread ends, which not every toolchain
// does soundly, and a host's threads come and go without telling a plug-in.
// Here nothing belongs to a thread, and at most Count objects are kept.
//
// A static store deletes the objects it keeps when the program (or the
// module) ends.

#include <atomic>
#include <memory>

template <class T, int Count = 8>
class NSpareObjects {
    static_assert(Count > 0);

public:
    constexpr NSpareObjects() noexcept = default;
    ~NSpareObjects() {
        for (std::atomic<T*>& place : places_) delete place.exchange(nullptr, std::memory_order_acquire);
    }
    NSpareObjects(const NSpareObjects&) = delete;
    NSpareObjects& operator=(const NSpareObjects&) = delete;

    // One of the kept objects, as its last user left it; a new one (T's
    // value initialisation) when none is kept. Throws what making a T throws.
    std::unique_ptr<T> Take() {
        for (std::atomic<T*>& place : places_) {
            if (place.load(std::memory_order_relaxed) == nullptr) continue;
            if (T* kept = place.exchange(nullptr, std::memory_order_acquire)) return std::unique_ptr<T>(kept);
        }
        return std::make_unique<T>();
    }

    // Keeps the object for a later Take in the first empty place, or
    // deletes it when every place is full. Null is ignored.
    void Give(std::unique_ptr<T> object) noexcept {
        if (!object) return;
        for (std::atomic<T*>& place : places_) {
            T* empty = nullptr;
            if (place.load(std::memory_order_relaxed) == nullptr &&
                place.compare_exchange_strong(empty, object.get(), std::memory_order_release,
                                              std::memory_order_relaxed)) {
                object.release();
                return;
            }
        }
    }

    // How many objects are kept now (a snapshot: other threads may change it).
    int Kept() const noexcept {
        int kept = 0;
        for (const std::atomic<T*>& place : places_) kept += place.load(std::memory_order_relaxed) != nullptr;
        return kept;
    }

private:
    std::atomic<T*> places_[Count] = {};
};
