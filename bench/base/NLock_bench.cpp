// Acquire/release cost of the library's locks against the standard ones,
// uncontended (1 thread) and contended (2 and 4 threads on one lock). The
// read-write lock is taken without its yield on release in both modes: the
// standard shared mutex gives the processor up in neither.

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>

#include "core/threads/NLock.h"
#include "core/threads/NSynchronizationObject.h"

namespace {

void Contention(benchmark::internal::Benchmark* b) { b->Threads(1)->Threads(2)->Threads(4)->UseRealTime(); }

void BM_Lock_Ours(benchmark::State& state) {
    static NLock lock;
    for (auto _ : state) {
        lock.Lock(-1);
        lock.Unlock();
    }
}
BENCHMARK(BM_Lock_Ours)->Apply(Contention);

void BM_Lock_OursHolder(benchmark::State& state) {
    static NLock lock;
    for (auto _ : state) {
        NSynchronizerHolder hold(&lock, -1);
    }
}
BENCHMARK(BM_Lock_OursHolder)->Apply(Contention);

void BM_Lock_Std(benchmark::State& state) {
    static std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(BM_Lock_Std)->Apply(Contention);

void BM_ReadLock_Ours(benchmark::State& state) {
    static NERWLock lock;
    for (auto _ : state) {
        NSynchronizationObjectHolder hold(&lock, 0 | NSynchronizationObject::NoYieldOnRelease);
    }
}
BENCHMARK(BM_ReadLock_Ours)->Apply(Contention);

void BM_WriteLock_Ours(benchmark::State& state) {
    static NERWLock lock;
    for (auto _ : state) {
        NSynchronizationObjectHolder hold(&lock, 1 | NSynchronizationObject::NoYieldOnRelease);
    }
}
BENCHMARK(BM_WriteLock_Ours)->Apply(Contention);

void BM_ReadLock_Std(benchmark::State& state) {
    static std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock_shared();
        mutex.unlock_shared();
    }
}
BENCHMARK(BM_ReadLock_Std)->Apply(Contention);

void BM_WriteLock_Std(benchmark::State& state) {
    static std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(BM_WriteLock_Std)->Apply(Contention);

}  // namespace
