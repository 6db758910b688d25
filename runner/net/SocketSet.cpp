/*
 * Keeps socket pointers in a fixed array where null marks a free place, so removing one moves no
 * other.
 */
#include "net/SocketSet.h"

int32_t SocketSet::Add(qlSocket* socket) {
    // A socket already held counts as success and takes no second place.
    if (Contains(socket)) return 0;
    for (qlSocket*& place : m_Sockets) {
        if (place != nullptr) continue;
        place = socket;
        ++m_Count;
        return 0;
    }
    return -1;
}

bool SocketSet::Remove(qlSocket* socket) {
    if (socket == nullptr) return false;
    for (qlSocket*& place : m_Sockets) {
        if (place != socket) continue;
        place = nullptr;
        --m_Count;
        return true;
    }
    return false;
}

bool SocketSet::Contains(const qlSocket* socket) const {
    if (socket == nullptr) return false;
    for (const qlSocket* place : m_Sockets) {
        if (place == socket) return true;
    }
    return false;
}
