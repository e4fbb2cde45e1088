// Tests of event handler lists, posted calls and the event processor.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/threads/NEvent.h"
#include "core/AllocationTestSupport.h"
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

TEST(NEventTest, ForwardedPostedCallsRunLaterAndDirectCallsAtOnce) {
    std::vector<std::string> log;
    Receiver a(&log, "a"), b(&log, "b");
    ValueEvent source, target;
    // The forwarder comes first: a posted call reaches b only after the source's other handlers.
    NEventBase::ConnectNamedMember(&source, &target, &NEventBase::Forward<ValueParams>);
    NEventBase::ConnectMember(&source, &a, &Receiver::OnValue);
    NEventBase::ConnectMember(&target, &b, &Receiver::OnValue);
    NEventProcessor processor;
    Sender sender;
    ValueParams params;
    params.sender = &sender;
    params.value = 7;
    ASSERT_TRUE(source.Post(&processor, params));
    ExecuteQueuedEvents(&processor);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7"}));
    EXPECT_EQ(b.lastSender, &sender);
    EXPECT_EQ(b.lastQueue, &processor);

    // A direct call is passed on at once, in connection order.
    log.clear();
    ValueParams direct;
    direct.value = 8;
    source.CallNow(direct);
    EXPECT_EQ(log, (std::vector<std::string>{"b:8", "a:8"}));
    EXPECT_TRUE(processor.QueuedEvents().IsEmpty());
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

// ---- Handlers that disconnect or destroy while the list is walked -------------

// A receiver whose handler logs its name and then runs an action on the walked list.
class Remover : public NEventTarget {
public:
    Remover(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
    void OnValue(ValueParams*) {
        log_->push_back(name_);
        if (action) action();
    }
    std::function<void()> action;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Receivers A, B and C on one event, in that order; each case's handler removes one of them, and every
// handler still connected hears the event once: none is skipped, none removed is called. Posted, called at
// once, and through a callback list.
TEST(NEventTest, AHandlerThatRemovesARecordSkipsNoOtherHandler) {
    enum class Road { Posted, CalledNow, Callback };
    struct Case {
        const char* name;
        int32_t actor;   // the receiver whose handler acts
        int32_t victim;  // the receiver it disconnects or destroys
        bool destroy;
        std::vector<std::string> heard;
    };
    const Case cases[] = {{"A disconnects itself", 0, 0, false, {"A", "B", "C"}},
                          {"A destroys C's target", 0, 2, true, {"A", "B"}},
                          {"A disconnects B", 0, 1, false, {"A", "C"}},
                          {"B disconnects A", 1, 0, false, {"A", "B", "C"}}};
    for (Road road : {Road::Posted, Road::CalledNow, Road::Callback}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " road " + std::to_string(int(road)));
            std::vector<std::string> log;
            std::unique_ptr<Remover> receivers[3] = {std::make_unique<Remover>(&log, "A"),
                                                     std::make_unique<Remover>(&log, "B"),
                                                     std::make_unique<Remover>(&log, "C")};
            ValueEvent event;
            NCallback<ValueParams> callbacks;
            auto disconnect = [&](int32_t i) {
                if (road == Road::Callback)
                    callbacks.RemoveTarget(receivers[i].get());
                else
                    event.RemoveTarget(receivers[i].get());
            };
            receivers[c.actor]->action = [&, c] {
                if (c.destroy) {
                    if (road == Road::Callback) callbacks.RemoveTarget(receivers[c.victim].get());
                    receivers[c.victim].reset();
                } else {
                    disconnect(c.victim);
                }
                receivers[c.actor]->action = nullptr;
            };
            for (auto& r : receivers) {
                if (road == Road::Callback)
                    callbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(r.get(), &Remover::OnValue));
                else
                    NEventBase::ConnectMember(&event, r.get(), &Remover::OnValue);
            }
            ValueParams params;
            NEventProcessor processor;
            if (road == Road::Posted) {
                ASSERT_TRUE(event.Post(&processor, params));
                ExecuteQueuedEvents(&processor);
            } else if (road == Road::CalledNow) {
                event.CallNow(params);
            } else {
                callbacks.Call(params);
            }
            EXPECT_EQ(log, c.heard);
        }
    }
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

// ---- Keyboard shortcuts -------------------------------------------------

constexpr uint8_t LeftButton = 0x01, RightButton = 0x04, Ctrl = 0x10, Shift = 0x40;

class ShortcutReceiver : public NEventTarget {
public:
    void OnShortcut(NOnKeyboardShortcutParams* params) {
        numbers.push_back(params->number);
        data.push_back(params->shortcutData);
        modifiers.push_back(params->modifiers);
    }
    std::vector<int32_t> numbers;
    std::vector<intptr_t> data;
    std::vector<uint8_t> modifiers;
};

NKeyboardShortcut Shortcut(int32_t key, uint8_t modifiers, bool subset, uint8_t phase, int32_t number) {
    NKeyboardShortcut record;
    record.key = key;
    record.modifiers = modifiers;
    record.matchSubset = subset ? 1 : 0;
    record.phase = phase;
    record.number = number;
    record.shortcutData = number * 100;
    return record;
}

TEST(NKeyboardShortcutTest, PressesReachTheMatchingRecordsAndReleasesAreConsumed) {
    ShortcutReceiver receiver;
    NOnKeyboardShortcut shortcuts;
    for (const NKeyboardShortcut& record : {
             Shortcut('S', Ctrl, true, 1, 1),           // Ctrl+S, other modifiers allowed
             Shortcut('O', Ctrl, false, 1, 2),          // exactly Ctrl+O
             Shortcut('P', Ctrl | Shift, false, 1, 3),  // exactly Ctrl+Shift+P
             Shortcut('Q', 0, false, 0, 4),             // phase 0: neither presses nor releases
             Shortcut('S', Ctrl, false, 1, 5),          // exactly Ctrl+S, after the first
         })
        NEventBase::ConnectMember(&shortcuts, &receiver, &ShortcutReceiver::OnShortcut, record);

    struct Case {
        int32_t key;
        uint8_t modifiers;
        std::vector<int32_t> called;  // empty: nothing posted
        bool releaseUsed;
    };
    const Case cases[] = {
        {'S', Ctrl, {1, 5}, true},
        {'S', Ctrl | Shift, {1}, true},  // the subset record alone
        {'S', Shift, {}, false},
        {'S', 0, {}, false},
        {'O', Ctrl, {2}, true},
        {'O', Ctrl | Shift, {}, false},
        // A held mouse button is masked away from a press but not from a release.
        {'O', Ctrl | LeftButton, {2}, false},
        {'P', Ctrl | Shift | LeftButton | RightButton | 0x02, {3}, false},
        {'P', Ctrl | Shift, {3}, true},
        {'P', Ctrl, {}, false},
        {'Q', 0, {}, false},
        {'X', Ctrl, {}, false},
    };
    NEventProcessor processor;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << char(c.key) << " modifiers " << int(c.modifiers));
        receiver.numbers.clear();
        receiver.data.clear();
        receiver.modifiers.clear();
        NOnKeyboardShortcutParams call;
        call.key = c.key;
        call.modifiers = c.modifiers;
        call.phase = 1;
        EXPECT_EQ(shortcuts.Post(&processor, call), !c.called.empty());
        // Posted once however many records match.
        EXPECT_EQ(processor.QueuedEvents().Count(), c.called.empty() ? 0 : 1);
        ExecuteQueuedEvents(&processor);
        EXPECT_EQ(receiver.numbers, c.called);
        for (size_t i = 0; i < receiver.numbers.size(); ++i) {
            EXPECT_EQ(receiver.data[i], receiver.numbers[i] * 100);
            EXPECT_EQ(receiver.modifiers[i], c.modifiers & 0xF8);
        }
        EXPECT_EQ(shortcuts.MatchesRelease(c.key, c.modifiers), c.releaseUsed);
    }
}

// ---- Callback lists -----------------------------------------------------

class CallbackReceiver : public NEventTarget {
public:
    CallbackReceiver(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
    void OnValue(ValueParams* params) { log_->push_back(name_ + ":" + std::to_string(params->value)); }
    static void OnValuePlain(CallbackReceiver* self, ValueParams*) { self->log_->push_back(self->name_ + " plain"); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

TEST(NCallbackTest, CallsInOrderAndRemovesEveryRecordOfATarget) {
    std::vector<std::string> log;
    CallbackReceiver a(&log, "a"), b(&log, "b");
    NCallback<ValueParams> callbacks;
    callbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&a, &CallbackReceiver::OnValue));
    callbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&b, &CallbackReceiver::OnValue));
    callbacks.Add(NEventBase::FunctionRecord<NHandlerNoAdditionals>(&a, &CallbackReceiver::OnValuePlain));
    // The targets do not list the callback list.
    EXPECT_TRUE(a.ConnectedEvents().IsEmpty());

    ValueParams params;
    params.value = 4;
    callbacks.Call(params);
    EXPECT_EQ(log, (std::vector<std::string>{"a:4", "b:4", "a plain"}));
    log.clear();
    callbacks.RemoveTarget(&a);
    EXPECT_EQ(callbacks.Count(), 1);
    callbacks.Call(params);
    EXPECT_EQ(log, (std::vector<std::string>{"b:4"}));
}

// A handler that disconnects itself during a walk: the records after it move down one place, and every one
// of them is still called, on each road a walk takes (a posted call, a direct call, a callback list).
class SelfRemover : public NEventTarget {
public:
    SelfRemover(std::vector<std::string>* log, ValueEvent* event, NCallback<ValueParams>* callbacks)
        : log_(log), event_(event), callbacks_(callbacks) {}
    void OnValue(ValueParams*) {
        log_->push_back("leaver");
        if (event_ != nullptr) event_->RemoveTarget(this);
        if (callbacks_ != nullptr) callbacks_->RemoveTarget(this);
    }

private:
    std::vector<std::string>* log_;
    ValueEvent* event_;
    NCallback<ValueParams>* callbacks_;
};

TEST(NEventTest, AHandlerThatDisconnectsItselfSkipsNoneOfTheOthers) {
    enum Road { Posted, Direct, Callbacks };
    for (const Road road : {Posted, Direct, Callbacks}) {
        SCOPED_TRACE(road);
        std::vector<std::string> log;
        ValueEvent event;
        NCallback<ValueParams> callbacks;
        SelfRemover leaver(&log, road == Callbacks ? nullptr : &event, road == Callbacks ? &callbacks : nullptr);
        CallbackReceiver b(&log, "b"), c(&log, "c");
        if (road == Callbacks) {
            callbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&leaver, &SelfRemover::OnValue));
            callbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&b, &CallbackReceiver::OnValue));
            callbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&c, &CallbackReceiver::OnValue));
        } else {
            NEventBase::ConnectMember(&event, &leaver, &SelfRemover::OnValue);
            NEventBase::ConnectMember(&event, &b, &CallbackReceiver::OnValue);
            NEventBase::ConnectMember(&event, &c, &CallbackReceiver::OnValue);
        }
        ValueParams params;
        params.value = 1;
        NEventProcessor processor;
        if (road == Posted) {
            ASSERT_TRUE(event.Post(&processor, params));
            ExecuteQueuedEvents(&processor);
        } else if (road == Direct) {
            event.CallNow(params);
        } else {
            callbacks.Call(params);
        }
        EXPECT_EQ(log, (std::vector<std::string>{"leaver", "b:1", "c:1"}));
        // The second call finds the leaver gone.
        log.clear();
        if (road == Callbacks)
            callbacks.Call(params);
        else
            event.CallNow(params);
        EXPECT_EQ(log, (std::vector<std::string>{"b:1", "c:1"}));
    }
}

// ---- A handler destroying the owner of the running call -----------------

// Owns an event and a callback list, as a button owns its click event.
class Owner : public NObject {
public:
    ValueEvent event;
    NCallback<ValueParams> callbacks;
};

// First handler: deletes the owner on the value given (running the queue
// again first when asked, as a modal loop inside a click handler does).
class Closer : public NEventTarget {
public:
    Owner* owner = nullptr;
    NEventProcessor* nested = nullptr;
    int32_t deleteOn = 0;
    std::vector<int32_t> seen;
    void OnValue(ValueParams* params) {
        seen.push_back(params->value);
        if (nested && params->value != deleteOn) ExecuteQueuedEvents(nested);
        if (params->value == deleteOn) {
            delete owner;
            owner = nullptr;
        }
    }
};

TEST(NEventTest, AHandlerDestroyingItsEventEndsTheCall) {
    std::vector<std::string> log;
    Receiver after(&log, "after");
    NEventProcessor processor;
    enum How { Posted, Immediate, Nested, Callback };
    for (How how : {Posted, Immediate, Nested, Callback}) {
        SCOPED_TRACE(how);
        log.clear();
        Closer closer;
        closer.owner = new Owner;
        closer.deleteOn = 1;
        ValueParams params;
        if (how == Callback) {
            closer.owner->callbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&closer, &Closer::OnValue));
            closer.owner->callbacks.Add(NEventBase::MemberRecord<NHandlerNoAdditionals>(&after, &Receiver::OnValue));
            params.value = 1;
            closer.owner->callbacks.Call(params);
        } else {
            NEventBase::ConnectMember(&closer.owner->event, &closer, &Closer::OnValue);
            NEventBase::ConnectMember(&closer.owner->event, &after, &Receiver::OnValue);
            if (how == Immediate) {
                params.value = 1;
                closer.owner->event.CallNow(params);
            } else {
                // Nested: the call of 2 runs the queue again, where the call of 1
                // deletes the owner under the outer call.
                if (how == Nested) closer.nested = &processor;
                params.value = how == Nested ? 2 : 1;
                closer.owner->event.Post(&processor, params);
                if (how == Nested) {
                    params.value = 1;
                    closer.owner->event.Post(&processor, params);
                    params.value = 3;  // stays queued until the owner goes, and leaves with it
                    closer.owner->event.Post(&processor, params);
                }
                ExecuteQueuedEvents(&processor);
            }
        }
        EXPECT_EQ(closer.owner, nullptr);
        EXPECT_EQ(closer.seen, how == Nested ? (std::vector<int32_t>{2, 1}) : (std::vector<int32_t>{1}));
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(after.ConnectedEvents().IsEmpty());
        EXPECT_TRUE(processor.QueuedEvents().IsEmpty());
    }
}

// ---- Threads --------------------------------------------------------------

// Counts the calls it gets; only the draining thread calls it.
class Counter : public NEventTarget {
public:
    void OnValue(ValueParams* params) {
        ++calls;
        sum += params->value;
    }
    int64_t calls = 0;
    int64_t sum = 0;
};

TEST(NEventTest, FourThreadsPostWhileTheGuiThreadDrains) {
    Counter counter;
    ValueEvent event;
    NEventBase::ConnectMember(&event, &counter, &Counter::OnValue);
    NEventProcessor processor;
    constexpr int Threads = 4, PerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&event, &processor] {
            for (int i = 1; i <= PerThread; ++i) {
                ValueParams params;
                params.value = i;
                ASSERT_TRUE(event.Post(&processor, params));
            }
        });
    while (counter.calls < Threads * PerThread) ExecuteQueuedEvents(&processor);
    for (auto& thread : threads) thread.join();
    ExecuteQueuedEvents(&processor);
    EXPECT_EQ(counter.calls, Threads * PerThread);
    EXPECT_EQ(counter.sum, int64_t(Threads) * PerThread * (PerThread + 1) / 2);
}

TEST(NEventTest, ImmediateCallsWhileAnotherThreadConnects) {
    Counter counter;
    ValueEvent event;
    NEventBase::ConnectMember(&event, &counter, &Counter::OnValue);
    std::vector<std::string> log;  // written by the calling thread only
    Receiver quiet(&log, "quiet");
    std::atomic<bool> done{false};
    // Connecting and disconnecting grows and shrinks the handler array under
    // the walk; a walk without the lock reads a freed array.
    std::thread other([&event, &quiet, &done] {
        for (int i = 0; i < 2000; ++i) {
            for (int j = 0; j < 5; ++j) NEventBase::ConnectNamedMember(&event, &quiet, &Receiver::OnValuePlain);
            event.RemoveTarget(&quiet);
        }
        done = true;
    });
    int64_t calls = 0;
    while (!done) {
        ValueParams params;
        params.value = 1;
        event.CallNow(params);
        ++calls;
    }
    other.join();
    EXPECT_EQ(counter.calls, calls);
}

TEST(NEventTest, EventsDestroyedOnAnotherThreadWhileTheGuiThreadDrains) {
    // An event taken from the queue must not be read once it has left the
    // lock: the other thread may destroy it right then.
    Counter counter;
    NEventProcessor processor;
    constexpr int Events = 3000;
    std::atomic<bool> done{false};
    std::thread other([&counter, &processor, &done] {
        for (int i = 0; i < Events; ++i) {
            auto event = std::make_unique<ValueEvent>();
            NEventBase::ConnectMember(event.get(), &counter, &Counter::OnValue);
            ValueParams params;
            params.value = 1;
            event->Post(&processor, params);
            event->Post(&processor, params);
        }
        done = true;
    });
    while (!done) ExecuteQueuedEvents(&processor);
    other.join();
    ExecuteQueuedEvents(&processor);
    EXPECT_LE(counter.calls, 2 * Events);
    EXPECT_TRUE(processor.QueuedEvents().IsEmpty());
    EXPECT_TRUE(counter.ConnectedEvents().IsEmpty());
}

// Marks its call as running and takes a while over it.
class SlowHandler : public NEventTarget {
public:
    void OnValue(ValueParams*) {
        running = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        finished = true;
    }
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
};

TEST(NEventTest, CancelAndWaitForCallsWaitsForACallRunningOnAnotherThread) {
    SlowHandler handler;
    NEventProcessor processor;
    ValueEvent event;
    NEventBase::ConnectMember(&event, &handler, &SlowHandler::OnValue);
    ValueParams params;
    ASSERT_TRUE(event.Post(&processor, params));
    ASSERT_TRUE(event.Post(&processor, params));  // the second one is cancelled
    bool finishedBeforeReturn = false;
    std::thread owner([&] {
        while (!handler.running) std::this_thread::yield();
        event.CancelAndWaitForCalls();
        finishedBeforeReturn = handler.finished;
    });
    event.RunPending();
    owner.join();
    EXPECT_TRUE(finishedBeforeReturn);
    EXPECT_TRUE(processor.QueuedEvents().IsEmpty());
}

}  // namespace

namespace {

// Made on first use without the heap: a failing allocation at that moment cannot end the program. The check runs
// in a fresh process, where the processor does not exist yet.
TEST(NEventDeathTest, TheGlobalProcessorIsMadeWithoutAllocating) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            NEventProcessor* processor = nullptr;
            const bool failed =
                AllocationTestSupport::RunWithFailure(0, [&] { processor = GetGlobalEventProcessor(); });
            std::_Exit(!failed && processor != nullptr && processor == GetGlobalEventProcessor() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
