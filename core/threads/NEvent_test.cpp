// Tests of event handler lists, posted calls and the event processor.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/threads/NEvent.h"
#include "core/NException.h"

namespace {

struct ValueParams : NEventParams {
    int32_t value = 0;
};

using ValueEvent = NEvent<ValueParams>;

// A receiver that records the calls it gets.
class Receiver : public NEventTarget {
public:
    explicit Receiver(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
    void OnValue(ValueParams* params) {
        log_->push_back(name_ + ":" + std::to_string(params->value));
        lastQueue = params->queue;
        lastSender = params->sender;
    }
    static void OnValuePlain(Receiver* self, ValueParams* params) {
        self->log_->push_back(self->name_ + " plain:" + std::to_string(params->value));
    }
    NEventProcessor* lastQueue = nullptr;
    NObject* lastSender = nullptr;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class Sender : public NObject {};

bool Lists(const NList<NEventBase*>& list, std::vector<NEventBase*> expected) {
    std::vector<NEventBase*> actual(list.begin(), list.end());
    return actual == expected;
}

TEST(NEventTest, SameTargetTwiceGivesTwoHandlersAndOneListEntry) {
    std::vector<std::string> log;
    Receiver receiver(&log, "r");
    ValueEvent event;
    NEventBase::ConnectMember(&event, &receiver, &Receiver::OnValue);
    NEventBase::ConnectNamedMember(&event, &receiver, &Receiver::OnValuePlain);
    EXPECT_EQ(event.HandlerCount(), 2);
    EXPECT_TRUE(Lists(receiver.ConnectedEvents(), {&event}));

    NEventProcessor processor;
    ValueParams params;
    params.value = 7;
    ASSERT_TRUE(event.Post(&processor, params));
    ExecuteQueuedEvents(&processor);
    EXPECT_EQ(log, (std::vector<std::string>{"r:7", "r plain:7"}));  // connection order
}

TEST(NEventTest, PostingWithoutHandlersChangesNothing) {
    ValueEvent event;
    NEventProcessor processor;
    ValueParams params;
    params.value = 1;
    EXPECT_FALSE(event.Post(&processor, params));
    EXPECT_EQ(params.queue, nullptr);
    EXPECT_EQ(event.Processor(), nullptr);
    EXPECT_TRUE(processor.QueuedEvents().IsEmpty());
}

TEST(NEventTest, PostedCallsRunOldestFirstWithTheProcessorInTheirFirstWord) {
    std::vector<std::string> log;
    Receiver a(&log, "a"), b(&log, "b");
    ValueEvent first, second;
    NEventBase::ConnectMember(&first, &a, &Receiver::OnValue);
    NEventBase::ConnectMember(&second, &b, &Receiver::OnValue);
    NEventProcessor processor;
    Sender sender;
    for (int32_t value : {1, 2, 3}) {
        ValueParams params;
        params.sender = &sender;
        params.value = value;
        ASSERT_TRUE((value == 2 ? second : first).Post(&processor, params));
        EXPECT_EQ(params.queue, &processor);
    }
    EXPECT_EQ(first.Processor(), &processor);
    // One queue entry per pending call.
    EXPECT_TRUE(Lists(processor.QueuedEvents(), {&first, &second, &first}));
    ExecuteQueuedEvents(&processor);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:2", "a:3"}));
    EXPECT_EQ(a.lastQueue, &processor);
    EXPECT_EQ(a.lastSender, &sender);
    EXPECT_TRUE(processor.QueuedEvents().IsEmpty());
    EXPECT_THROW(first.RunPending(), NException);  // nothing pending: "Index out of range."
}

// Posts another call from inside a handler.
class Reposter : public NEventTarget {
public:
    ValueEvent* event = nullptr;
    NEventProcessor* processor = nullptr;
    std::vector<int32_t> seen;
    void OnValue(ValueParams* params) {
        seen.push_back(params->value);
        if (params->value < 3) {
            ValueParams next;
            next.value = params->value + 1;
            event->Post(processor, next);
        }
    }
};

TEST(NEventTest, CallPostedByARunningHandlerRunsInTheSamePass) {
    Reposter target;
    ValueEvent event;
    NEventProcessor processor;
    target.event = &event;
    target.processor = &processor;
    NEventBase::ConnectMember(&event, &target, &Reposter::OnValue);
    ValueParams params;
    params.value = 1;
    event.Post(&processor, params);
    ExecuteQueuedEvents(&processor);
    EXPECT_EQ(target.seen, (std::vector<int32_t>{1, 2, 3}));
}

TEST(NEventTest, DestructionDisconnectsTargetsEventsAndQueues) {
    std::vector<std::string> log;
    auto kept = std::make_unique<Receiver>(&log, "kept");
    auto gone = std::make_unique<Receiver>(&log, "gone");
    ValueEvent event;
    NEventBase::ConnectMember(&event, kept.get(), &Receiver::OnValue);
    NEventBase::ConnectMember(&event, gone.get(), &Receiver::OnValue);
    NEventBase::ConnectNamedMember(&event, gone.get(), &Receiver::OnValuePlain);
    gone.reset();  // its two handlers leave; the other target's stays
    EXPECT_EQ(event.HandlerCount(), 1);

    NEventProcessor processor;
    {
        ValueEvent shortLived;
        NEventBase::ConnectMember(&shortLived, kept.get(), &Receiver::OnValue);
        EXPECT_EQ(kept->ConnectedEvents().Count(), 2);
        ValueParams params;
        shortLived.Post(&processor, params);
        shortLived.Post(&processor, params);
        event.Post(&processor, params);
    }
    // The destroyed event left the queue and the target's list.
    EXPECT_TRUE(Lists(processor.QueuedEvents(), {&event}));
    EXPECT_TRUE(Lists(kept->ConnectedEvents(), {&event}));
    event.CancelPending();
    EXPECT_TRUE(processor.QueuedEvents().IsEmpty());
    ExecuteQueuedEvents(&processor);
    EXPECT_TRUE(log.empty());

    // A processor destroyed with calls queued runs none of them.
    {
        NEventProcessor doomed;
        ValueParams params;
        params.value = 9;
        event.Post(&doomed, params);
    }
    EXPECT_EQ(event.Processor(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(NEventTest, PostsFromManyThreadsEachRunOnce) {
    std::vector<std::string> log;
    Receiver receiver(&log, "r");
    ValueEvent event;
    NEventBase::ConnectMember(&event, &receiver, &Receiver::OnValue);
    NEventProcessor processor;
    constexpr int Threads = 4, PerThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                ValueParams params;
                params.value = t * 1000 + i;
                event.Post(&processor, params);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(processor.QueuedEvents().Count(), Threads * PerThread);
    ExecuteQueuedEvents(&processor);
    ASSERT_EQ(log.size(), size_t(Threads * PerThread));
    // Each thread's calls run in the order that thread posted them.
    std::vector<int> next(Threads, 0);
    for (const std::string& entry : log) {
        int value = std::stoi(entry.substr(2));
        EXPECT_EQ(value % 1000, next[value / 1000]++);
    }
}

}  // namespace
