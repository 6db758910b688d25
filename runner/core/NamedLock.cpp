/*
 * Wraps a standard mutex; a null name becomes empty text.
 */
#include "core/NamedLock.h"

CNamedLock::CNamedLock(const char* name) : m_name(name != nullptr ? name : "") {}

bool CNamedLock::Lock() {
    m_mutex.lock();
    return true;
}

void CNamedLock::Unlock() { m_mutex.unlock(); }
