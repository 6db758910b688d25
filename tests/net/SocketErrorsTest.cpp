// Socket failures as the runner reports them: errno and name-lookup failures
// mapped to the classic socket error numbers, and the console line of each.
#include "net/Socket.h"
#include "net/internal/SocketErrors.h"
#include "support/CapturingConsole.h"

#include "gtest/gtest.h"

#include <cerrno>
#include <netdb.h>
#include <string>

namespace {

TEST(SocketErrorsTest, ErrnoValuesMapToSocketErrorNumbers) {
    // EINPROGRESS is listed twice because its number depends on the flag: during a connect it
    // becomes 10035, the would-block number Winsock gives for a pending non-blocking connect, and
    // otherwise 10036.
    const struct {
        int errnoValue;
        bool connecting;
        int32_t code;
    } cases[] = {
        {EINTR, false, 10004},       {EBADF, false, 10009},        {EACCES, false, 10013},
        {EINVAL, false, 10022},      {EAGAIN, false, 10035},       {EINPROGRESS, false, 10036},
        {EINPROGRESS, true, 10035},  {EMSGSIZE, false, 10040},     {ENOPROTOOPT, false, 10042},
        {ECONNRESET, false, 10054},  {ETIMEDOUT, false, 10060},    {ECONNREFUSED, false, 10061},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(NetError_FromErrno(test.errnoValue, test.connecting), test.code) << test.errnoValue;
    }
}

// The EAI constants are negative in glibc, so handing them on unchanged would break the rule of
// positive numbers. For EAI_FAIL the test pins the sign alone, not the number.
TEST(SocketErrorsTest, LookupFailuresArePositiveNumbers) {
    EXPECT_EQ(NetError_FromLookup(EAI_NONAME), kNetHostNotFound);
    EXPECT_EQ(NetError_FromLookup(EAI_AGAIN), 11002);
    EXPECT_GT(NetError_FromLookup(EAI_FAIL), 0);
}

TEST(SocketErrorsTest, KnownNumbersWriteTheirLineAndOthersNothing) {
    CapturingConsole console(g_NormalConsole);
    NetError_Log(10004);
    NetError_Log(10040);
    NetError_Log(10042);
    NetError_Log(10061);
    NetError_Log(10108);
    NetError_Log(10054);  // no line of its own
    // Comparing the whole text checks the order of the lines and also that 10054, logged last,
    // added nothing.
    EXPECT_EQ(console.text,
              "Error (WSAEINTR): interrupted system call\n"
              "Error (WSAEMSGSIZE): message too long\n"
              "Error (WSAENOPROTOOPT): bad protocol option\n"
              "Error (WSAECONNREFUSED): Connection refused.\n"
              "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n");
}

}  // namespace

namespace {

TEST(SocketHexDumpTest, EachLineHoldsSixteenBytesInHexThenAsCharacters) {
    CapturingConsole console;
    // 18 bytes: the first 16, up to and including the newline, fill one line, and the remaining
    // two start a second one at offset 0x10. The newline and the byte 0x01 are shown as dots. The
    // escape \x01 ends before Z because Z is no hex digit.
    const std::string bytes = std::string("Hello, network!\n") + "\x01Z";
    Socket_HexDump(&console, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(console.text,
              "00000000 ::  48 65 6c 6c 6f 2c 20 6e 65 74 77 6f 72 6b 21 0a\t H e l l o ,   n e t w o r k ! .\n"
              "00000010 ::  01 5a\t . Z\n");
}

}  // namespace
