// A worker thread: runs one routine on its own thread. The owner asks it to stop
// through the stop request (set under the thread's lock) and joins it; the
// routine reads the request under the same lock between rounds of work.
#pragma once

#include "core/NamedLock.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>

class CWorkerThread {
public:
    using Routine = void (*)(CWorkerThread* thread);

    CWorkerThread();
    // Joins a thread the owner left running rather than abandoning it.
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts routine(this) on a new thread. False when the thread cannot be
    // created (the system's error code is kept) or a started thread has not
    // been joined yet.
    bool Start(Routine routine, void* context);
    // Waits without a time limit until the thread has ended.
    void Join();

    void* GetContext() const { return m_context; }
    uint32_t GetErrorCode() const { return m_errorCode; }
    CNamedLock* GetLock() const { return m_lock.get(); }

    // True from Start until the routine has returned.
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }

    // Sets the stop request under the thread's lock.
    void RequestStop();
    // Read by the routine while it holds the thread's lock.
    bool IsStopRequested() const { return m_stopRequest.load(std::memory_order_acquire); }

private:
    static void* ThreadMain(void* self);

    pthread_t m_handle{};
    bool m_hasHandle = false;
    uint32_t m_errorCode = 0;
    std::atomic<bool> m_stopRequest{false};
    std::atomic<bool> m_running{false};
    void* m_context = nullptr;
    Routine m_routine = nullptr;
    std::unique_ptr<CNamedLock> m_lock;
};
