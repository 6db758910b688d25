// A mutual-exclusion lock carrying a name for diagnostics ("TermMutex",
// "OggMutex"); the name is not shared with the operating system.
#pragma once

#include <mutex>
#include <string>

class CNamedLock {
public:
    explicit CNamedLock(const char* name);
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;

    const char* GetName() const { return m_name.c_str(); }

    // Blocks until the calling thread holds the lock; always true.
    bool Lock();
    void Unlock();

private:
    std::string m_name;
    std::mutex m_mutex;
};
