// Acquire/release cost of the library's locks against the standard ones,
// uncontended (1 thread) and contended (2 and 4 threads on one lock).

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>

#include "core/NLock.h"
#include "core/NSynchronizationObject.h"

namespace {

void Contention(benchmark::internal::Benchmark* b) { b->Threads(1)->Threads(2)->Threads(4)->UseRealTime(); }

void BM_NLock(benchmark::State& state) {
    static NLock lock;
    for (auto _ : state) {
        lock.Lock(-1);
        lock.Unlock();
    }
}
BENCHMARK(BM_NLock)->Apply(Contention);

void BM_NLockHolder(benchmark::State& state) {
    static NLock lock;
    for (auto _ : state) {
        NSynchronizerHolder hold(&lock, -1);
    }
}
BENCHMARK(BM_NLockHolder)->Apply(Contention);

void BM_StdRecursiveMutex(benchmark::State& state) {
    static std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(BM_StdRecursiveMutex)->Apply(Contention);

void BM_NERWLockRead(benchmark::State& state) {
    static NERWLock lock;
    for (auto _ : state) {
        NSynchronizationObjectHolder hold(&lock, 0 | NSynchronizationObject::NoYieldOnRelease);
    }
}
BENCHMARK(BM_NERWLockRead)->Apply(Contention);

void BM_NERWLockWrite(benchmark::State& state) {
    static NERWLock lock;
    for (auto _ : state) {
        NSynchronizationObjectHolder hold(&lock, 1);
    }
}
BENCHMARK(BM_NERWLockWrite)->Apply(Contention);

void BM_StdSharedMutexRead(benchmark::State& state) {
    static std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock_shared();
        mutex.unlock_shared();
    }
}
BENCHMARK(BM_StdSharedMutexRead)->Apply(Contention);

void BM_StdSharedMutexWrite(benchmark::State& state) {
    static std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(BM_StdSharedMutexWrite)->Apply(Contention);

}  // namespace
