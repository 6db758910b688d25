// The process-wide network settings: what network_set_config changes, and the
// settings the runner and its tests give in code.
#pragma once

#include <cstdint>
#include <string>

struct NetworkConfig {
    int32_t connectTimeoutMs = 5000;  // how long a blocking connect waits
    bool nonBlockingConnect = false;  // connects return at once and finish with an event
    uint32_t maxPayload = 16u * 1024u * 1024u;  // the largest packet a header may announce
    std::string bindAddress;  // the local address servers bind; empty: every address
    bool debugDump = false;   // sent and received packets are dumped to the console
};

NetworkConfig& Network_Config();
// Back to the values at start.
void Network_ResetConfig();
// The packet limit, kept within 1 byte and 1 GiB.
void Network_SetMaxPayload(uint32_t bytes);
