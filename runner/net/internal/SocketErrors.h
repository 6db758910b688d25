// Socket error numbers as the runner reports them: errno values and name-lookup
// failures mapped to the classic socket error numbers, the console line for the
// last error, and the process-wide last network result.
#pragma once

#include <cstdint>

inline constexpr int32_t kNetWouldBlock = 10035;
inline constexpr int32_t kNetHostNotFound = 11001;

// The socket error number of an errno value; a connect's EINPROGRESS is the
// would-block case. An errno without a socket number is returned unchanged.
int32_t NetError_FromErrno(int errnoValue, bool connecting = false);
// The error number of a getaddrinfo failure (always positive).
int32_t NetError_FromLookup(int lookupError);

// The number of the last socket failure on this thread's calls (errno mapped).
int32_t NetError_Last();

// The process-wide last network result: failed lookups leave their number here.
int32_t Network_LastResult();
void Network_SetLastResult(int32_t result);

// Writes "Error (NAME): text\n" for a known number; nothing for others.
void NetError_Log(int32_t code);
// NetError_Log of the last socket failure.
void Winsock_LogLastError();
// The name and text of a number, or null for a number not in the table.
const char* NetError_Name(int32_t code);
const char* NetError_Text(int32_t code);
