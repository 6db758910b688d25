// A packet source whose bytes arrive in portions: each pass of the packet
// reader sees only the portions fed so far.
#pragma once

#include "net/PacketReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class PortionPacketSource final : public PacketSource {
public:
    void Feed(const std::string& bytes) { m_Waiting += bytes; }
    void Feed(const uint8_t* data, size_t size) { m_Waiting.append(reinterpret_cast<const char*>(data), size); }
    int32_t Available() override { return static_cast<int32_t>(m_Waiting.size()); }
    int32_t Receive(uint8_t* into, int32_t length) override {
        const int32_t count = std::min(length, static_cast<int32_t>(m_Waiting.size()));
        std::memcpy(into, m_Waiting.data(), static_cast<size_t>(count));
        m_Waiting.erase(0, static_cast<size_t>(count));
        return count;
    }

private:
    std::string m_Waiting;
};
