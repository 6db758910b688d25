// The wire constants shared by both ends of a connection: the framed packet
// header, the debugger packet header, and the handshake a framed server and its
// clients exchange. Every word travels as unsigned 32-bit little-endian.
#pragma once

#include <cstdint>

namespace netwire {

// Framed packet: {kFramedMagic, kFramedHeaderSize, payload size} then the payload.
inline constexpr uint32_t kFramedMagic = 0xDEADC0DEu;
inline constexpr uint32_t kFramedHeaderSize = 12;

// Debugger packet: {kDebuggerMagic, kDebuggerHeaderSize, total size, command, ...};
// recognised only on debugger-link sockets.
inline constexpr uint32_t kDebuggerMagic = 0xBE11C0DEu;
inline constexpr uint32_t kDebuggerHeaderSize = 44;
// The debugger request header's length: the four words above; the smallest packet.
inline constexpr uint32_t kDebuggerRequestHeaderBytes = 16;

// The greeting a framed server sends on accept: 17 characters and the zero.
inline constexpr char kServerGreeting[] = "NET SERVER READY.";
inline constexpr int32_t kServerGreetingSize = 18;
static_assert(sizeof kServerGreeting == kServerGreetingSize);

// The client's answer (16 bytes): two fixed words, its length, a version word.
// The first word is neither packet magic, so a server reads it as raw data.
inline constexpr uint32_t kClientGreetingWord0 = 0x4E455431u;
inline constexpr uint32_t kClientGreetingWord1 = 0x48454C4Fu;
inline constexpr uint32_t kClientGreetingSize = 16;
inline constexpr uint32_t kClientGreetingVersion = 1;

// The server's reply (12 bytes): two fixed words and its length.
inline constexpr uint32_t kServerReplyWord0 = 0x4E455432u;
inline constexpr uint32_t kServerReplyWord1 = 0x57454C43u;
inline constexpr uint32_t kServerReplySize = 12;

// What a full server sends to a client it refuses (no terminating zero).
inline constexpr char kRefusal[] = "FW:BYE";
inline constexpr int32_t kRefusalSize = 6;

static_assert(kClientGreetingWord0 != kFramedMagic && kClientGreetingWord0 != kDebuggerMagic);

inline uint32_t ReadWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

inline void WriteWord(uint8_t* at, uint32_t word) {
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}

}  // namespace netwire
