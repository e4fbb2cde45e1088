// Posting calls to a queue and running them on the draining thread: the
// library's events through an event processor against a plain queue of
// std::function objects under a std::mutex. Each round posts a batch of
// calls carrying one int and then drains the queue, one handler a call.
// The plain queue does less work: it has no handler list to look up, no
// target bookkeeping and no guard against a handler destroying the event.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "core/threads/NEvent.h"

namespace {

constexpr int Batch = 64;

struct ValueParams : NEventParams {
    int32_t value = 0;
};

class Sink : public NEventTarget {
public:
    void OnValue(ValueParams* params) { sum += params->value; }
    int64_t sum = 0;
};

void BM_EventPostRun_Ours(benchmark::State& state) {
    Sink sink;
    NEvent<ValueParams> event;
    NEventBase::ConnectMember(&event, &sink, &Sink::OnValue);
    NEventProcessor processor;
    for (auto _ : state) {
        for (int i = 0; i < Batch; ++i) {
            ValueParams params;
            params.value = i;
            event.Post(&processor, params);
        }
        ExecuteQueuedEvents(&processor);
    }
    benchmark::DoNotOptimize(sink.sum);
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_EventPostRun_Ours);

// The peer: a queue of callables, popped under the mutex and run outside it.
class FunctionQueue {
public:
    void Post(std::function<void()> call) {
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.push_back(std::move(call));
    }
    void Run() {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard<std::mutex> hold(mutex_);
                if (calls_.empty()) return;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

void BM_EventPostRun_StdFunction(benchmark::State& state) {
    state.SetLabel("plain std::function queue under std::mutex (no handler list)");
    Sink sink;
    FunctionQueue queue;
    for (auto _ : state) {
        for (int i = 0; i < Batch; ++i) {
            ValueParams params;
            params.value = i;
            queue.Post([&sink, params]() mutable { sink.OnValue(&params); });
        }
        queue.Run();
    }
    benchmark::DoNotOptimize(sink.sum);
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_EventPostRun_StdFunction);

}  // namespace
