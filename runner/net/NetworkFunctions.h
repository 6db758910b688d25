// The network_* built-ins: sockets and servers in the 64-slot table, sends,
// name resolution, timeouts and the connect settings.
#pragma once

// Empties the slot table and registers the built-ins.
void InitNetworkingFunctions();
