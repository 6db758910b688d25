/*
 * Holds the network settings shared by the whole process, handed out by reference; the payload
 * limit is clamped to at least 1.
 */
#include "net/internal/NetworkConfig.h"

#include "net/PacketReader.h"

#include <algorithm>

namespace {

NetworkConfig g_Config;

}  // namespace

NetworkConfig& Network_Config() { return g_Config; }

void Network_ResetConfig() { g_Config = NetworkConfig{}; }

void Network_SetMaxPayload(uint32_t bytes) { g_Config.maxPayload = std::clamp<uint32_t>(bytes, 1, kLargestMaxPayload); }
