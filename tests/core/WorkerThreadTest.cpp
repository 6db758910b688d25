/*
 * Checks a worker thread wrapper and a named lock by running small routines on real threads. A
 * routine receives its thread object and reaches the test's data through GetContext(), so the
 * context has to outlive the Join that ends the run. What a routine did is checked after Join,
 * while checks on a running routine first wait for evidence that it has begun. The lock tests show
 * that no increments are lost between two threads and that a held lock keeps another thread
 * waiting.
 */
#include "core/NamedLock.h"
#include "core/Timer.h"
#include "core/WorkerThread.h"

#include "gtest/gtest.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

struct QuickContext {
    std::atomic<int> calls{0};
    // A plain pointer is enough: the worker writes it and the test reads it only after Join, when
    // the routine has ended.
    void* seenContext = nullptr;
};

void ReturnAtOnce(CWorkerThread* thread) {
    auto* context = static_cast<QuickContext*>(thread->GetContext());
    context->seenContext = thread->GetContext();
    context->calls.fetch_add(1);
}

// Works in rounds until the owner asks it to stop, reading the request under the
// thread's lock as an owner's worker would.
struct RoundsContext {
    std::atomic<int> rounds{0};
};

void WorkUntilStopped(CWorkerThread* thread) {
    auto* context = static_cast<RoundsContext*>(thread->GetContext());
    for (;;) {
        thread->GetLock()->Lock();
        const bool stop = thread->IsStopRequested();
        thread->GetLock()->Unlock();
        if (stop) return;
        context->rounds.fetch_add(1);
        Thread_Sleep(1);
    }
}

void WaitForRounds(const RoundsContext& context, int rounds) {
    while (context.rounds.load() < rounds) std::this_thread::yield();
}

TEST(WorkerThreadTest, NewThreadIsIdle) {
    CWorkerThread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_EQ(thread.GetContext(), nullptr);
    EXPECT_EQ(thread.GetErrorCode(), 0u);
    ASSERT_NE(thread.GetLock(), nullptr);
    EXPECT_STREQ(thread.GetLock()->GetName(), "TermMutex");
    thread.Join();  // nothing started: returns at once
}

TEST(WorkerThreadTest, RoutineThatReturnsAtOnceIsNotRunningAfterJoin) {
    CWorkerThread thread;
    QuickContext context;
    ASSERT_TRUE(thread.Start(&ReturnAtOnce, &context));
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(context.calls.load(), 1);
    EXPECT_EQ(context.seenContext, &context);
    EXPECT_EQ(thread.GetContext(), &context);
}

TEST(WorkerThreadTest, StopRequestEndsTheRoutine) {
    CWorkerThread thread;
    RoundsContext context;
    ASSERT_TRUE(thread.Start(&WorkUntilStopped, &context));
    // Two finished rounds prove that the routine is inside its loop, so IsRunning is checked on a
    // live thread and not on one still starting.
    WaitForRounds(context, 2);
    EXPECT_TRUE(thread.IsRunning());
    thread.RequestStop();
    EXPECT_TRUE(thread.IsStopRequested());
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(WorkerThreadTest, StartIsRefusedUntilTheRunningThreadIsJoined) {
    CWorkerThread thread;
    RoundsContext context;
    QuickContext other;
    ASSERT_TRUE(thread.Start(&WorkUntilStopped, &context));
    // The refused Start must leave the first run untouched: the error becomes EBUSY, the context
    // stays the first one, and ReturnAtOnce is not called for other.
    EXPECT_FALSE(thread.Start(&ReturnAtOnce, &other));
    EXPECT_EQ(thread.GetErrorCode(), static_cast<uint32_t>(EBUSY));
    EXPECT_EQ(thread.GetContext(), &context);
    thread.RequestStop();
    thread.Join();
    EXPECT_EQ(other.calls.load(), 0);

    // After Join the same object takes a new routine, although a stop was requested in the run
    // before.
    ASSERT_TRUE(thread.Start(&ReturnAtOnce, &other));
    thread.Join();
    EXPECT_EQ(other.calls.load(), 1);
}

TEST(NamedLockTest, KeepsItsName) {
    CNamedLock lock("OggMutex");
    EXPECT_STREQ(lock.GetName(), "OggMutex");
}

struct CounterContext {
    CNamedLock* lock;
    long counter = 0;  // plain on purpose: only the lock protects it
};

void IncrementUnderLock(CWorkerThread* thread) {
    auto* context = static_cast<CounterContext*>(thread->GetContext());
    for (int i = 0; i < 100000; ++i) {
        EXPECT_TRUE(context->lock->Lock());
        ++context->counter;
        context->lock->Unlock();
    }
}

TEST(NamedLockTest, ExcludesOtherThreads) {
    CNamedLock lock("Counter");
    CounterContext context{&lock};
    CWorkerThread first;
    CWorkerThread second;
    ASSERT_TRUE(first.Start(&IncrementUnderLock, &context));
    ASSERT_TRUE(second.Start(&IncrementUnderLock, &context));
    first.Join();
    second.Join();
    // Two threads add 100000 each; an increment lost to an overlap would leave less than 200000.
    EXPECT_EQ(context.counter, 200000);
}

TEST(NamedLockTest, LockBlocksWhileHeldElsewhere) {
    CNamedLock lock("Held");
    std::atomic<bool> started{false};
    std::atomic<bool> acquired{false};
    ASSERT_TRUE(lock.Lock());
    std::thread contender([&] {
        started = true;
        lock.Lock();
        acquired = true;
        lock.Unlock();
    });
    while (!started.load()) std::this_thread::yield();
    // The flag is set just before Lock, so this pause gives the contender time to reach it. A slow
    // contender only keeps acquired false, so timing alone cannot fail the check.
    Thread_Sleep(5);
    EXPECT_FALSE(acquired.load());
    lock.Unlock();
    contender.join();
    EXPECT_TRUE(acquired.load());
}

}  // namespace
