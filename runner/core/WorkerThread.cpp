/*
 * Start stores the routine and its context before creating the thread, ThreadMain runs the routine
 * and then clears the running flag, and Join frees the handle; until then another Start fails with
 * EBUSY, even if the routine has returned.
 */
#include "core/WorkerThread.h"

#include <cerrno>

CWorkerThread::CWorkerThread() : m_lock(std::make_unique<CNamedLock>("TermMutex")) {}

CWorkerThread::~CWorkerThread() { Join(); }

bool CWorkerThread::Start(Routine routine, void* context) {
    if (m_hasHandle) {
        m_errorCode = EBUSY;
        return false;
    }
    m_context = context;
    m_routine = routine;
    // Set before the thread exists: set later, it could overwrite the false stored by a routine
    // that ended at once.
    m_running.store(true, std::memory_order_release);
    const int error = pthread_create(&m_handle, nullptr, &CWorkerThread::ThreadMain, this);
    if (error != 0) {
        m_errorCode = static_cast<uint32_t>(error);
        m_running.store(false, std::memory_order_release);
        return false;
    }
    m_hasHandle = true;
    return true;
}

void CWorkerThread::Join() {
    if (!m_hasHandle) return;
    pthread_join(m_handle, nullptr);
    m_hasHandle = false;
}

void CWorkerThread::RequestStop() {
    m_lock->Lock();
    m_stopRequest.store(true, std::memory_order_release);
    m_lock->Unlock();
}

void* CWorkerThread::ThreadMain(void* self) {
    auto* thread = static_cast<CWorkerThread*>(self);
    if (thread->m_routine != nullptr) thread->m_routine(thread);
    thread->m_running.store(false, std::memory_order_release);
    return nullptr;
}
