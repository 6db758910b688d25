/*
 * Turns errno values and getaddrinfo failures into one range of socket error numbers and prints a
 * console line for those that have one. Two constant tables are scanned in turn: the first leads
 * from errno to a number, the second from a number to its name and text. The second covers only
 * part of the first: a reset connection maps to 10054, which has no line, so logging it prints
 * nothing. The last network result is separate state that changes only through its setter; logging
 * an error leaves it alone.
 */
#include "net/internal/SocketErrors.h"

#include "core/Console.h"

#include <cerrno>
#include <netdb.h>

namespace {

struct ErrnoMapping {
    int errnoValue;
    int32_t code;
};

// Failures the socket calls can give, as socket error numbers.
constexpr ErrnoMapping kErrnoMappings[] = {
    {EINTR, 10004},        {EBADF, 10009},        {EACCES, 10013},        {EFAULT, 10014},
    {EINVAL, 10022},       {EMFILE, 10024},       {EWOULDBLOCK, 10035},   {EINPROGRESS, 10036},
    {EALREADY, 10037},     {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},  {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},     {ENETUNREACH, 10051},
    {ECONNABORTED, 10053}, {ECONNRESET, 10054},   {ENOBUFS, 10055},       {EISCONN, 10056},
    {ENOTCONN, 10057},     {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},  {EHOSTUNREACH, 10065},
};

struct ErrorLine {
    int32_t code;
    const char* name;
    const char* text;
};

// The numbers that have a console line.
constexpr ErrorLine kErrorLines[] = {
    {10004, "WSAEINTR", "interrupted system call"},
    {10009, "WSAEBADF", "bad file number"},
    {10013, "WSAEACCES", "permission denied"},
    {10014, "WSAEFAULT", "bad address"},
    {10022, "WSAEINVAL", "invalid argument"},
    {10024, "WSAEMFILE", "too many open files"},
    {10035, "WSAEWOULDBLOCK", "operation would block"},
    {10036, "WSAEINPROGRESS", "operation now in progress"},
    {10037, "WSAEALREADY", "operation already in progress"},
    {10038, "WSAENOTSOCK", "socket operation on non-socket"},
    {10039, "WSAEDESTADDRREQ", "destination address required"},
    {10040, "WSAEMSGSIZE", "message too long"},
    {10041, "WSAEPROTOTYPE", "protocol wrong type for socket"},
    {10042, "WSAENOPROTOOPT", "bad protocol option"},
    {10043, "WSAEPROTONOSUPPORT", "protocol not suppported"},
    {10045, "WSAEOPNOTSUPP", "operation not supported on socket"},
    {10060, "WSAETIMEDOUT", "Connection timed out."},
    {10061, "WSAECONNREFUSED", "Connection refused."},
    {10108, "WSASERVICE_NOT_FOUND", "(Winsock2)"},
};

// Null tells the callers that the number has no line; they pass it on or print nothing.
const ErrorLine* FindLine(int32_t code) {
    for (const ErrorLine& line : kErrorLines) {
        if (line.code == code) return &line;
    }
    return nullptr;
}

// One value for the whole process, whereas errno is kept per thread.
int32_t g_LastResult = 0;

}  // namespace

int32_t NetError_FromErrno(int errnoValue, bool connecting) {
    // Has to come before the table, which would turn EINPROGRESS into 10036.
    if (connecting && errnoValue == EINPROGRESS) return kNetWouldBlock;
    // POSIX allows EAGAIN and EWOULDBLOCK to differ, and the table lists only the second.
    if (errnoValue == EAGAIN) return kNetWouldBlock;
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.errnoValue == errnoValue) return mapping.code;
    }
    // An errno of 0 also ends here and stays 0.
    return errnoValue;
}

int32_t NetError_FromLookup(int lookupError) {
    switch (lookupError) {
        case EAI_AGAIN: return 11002;
        case EAI_FAIL: return 11003;
        case EAI_NODATA: return 11004;
        default: return kNetHostNotFound;
    }
}

// Reads errno as it stands, so call it before anything that may overwrite it. Connecting stays
// false, so EINPROGRESS comes out as 10036.
int32_t NetError_Last() { return NetError_FromErrno(errno); }

int32_t Network_LastResult() { return g_LastResult; }
void Network_SetLastResult(int32_t result) { g_LastResult = result; }

const char* NetError_Name(int32_t code) {
    const ErrorLine* line = FindLine(code);
    return line != nullptr ? line->name : nullptr;
}

const char* NetError_Text(int32_t code) {
    const ErrorLine* line = FindLine(code);
    return line != nullptr ? line->text : nullptr;
}

void NetError_Log(int32_t code) {
    const ErrorLine* line = FindLine(code);
    if (line != nullptr) g_NormalConsole->Output("Error (%s): %s\n", line->name, line->text);
}

void Winsock_LogLastError() { NetError_Log(NetError_Last()); }
