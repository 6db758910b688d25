// The sockets a server watches: at most 128, in fixed places (a removed socket
// leaves its place free for the next one).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class qlSocket;

class SocketSet {
public:
    static constexpr int32_t kCapacity = 128;

    // 0, or -1 when every place is taken.
    int32_t Add(qlSocket* socket);
    // Whether the socket was there.
    bool Remove(qlSocket* socket);
    bool Contains(const qlSocket* socket) const;
    int32_t Count() const { return m_Count; }
    qlSocket* At(int32_t place) const { return m_Sockets[static_cast<size_t>(place)]; }

private:
    std::array<qlSocket*, kCapacity> m_Sockets{};
    int32_t m_Count = 0;
};
