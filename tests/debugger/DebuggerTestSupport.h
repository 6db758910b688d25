// What the debugger-link tests share: a debugging tool over a real loopback
// TCP connection (the handshake, requests, replies), byte writers and readers
// for the protocol's encoding, and a fixture with a live link, a room of
// instances and scripts compiled from text.
#pragma once

#include "code/ScriptTestSupport.h"
#include "core/Timer.h"
#include "ds/BufferHandles.h"
#include "ds/DsGrid.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsResultMaps.h"
#include "ds/DsStackQueue.h"
#include "net/NetProtocol.h"
#include "net/internal/NetworkConfig.h"
#include "net/NetworkServer.h"
#include "net/NetworkSlots.h"
#include "support/CapturingConsole.h"
#include "debugger/DebuggerLink.h"
#include "app/ProcessEntry.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dbgtest {

// Whole milliseconds, with the remainder dropped by the integer division. The waiting loops below
// add a limit to it to get a deadline and compare against that.
inline uint64_t NowMs() { return static_cast<uint64_t>(Timer_GetMicroseconds() / 1000); }

// Request data in the protocol's encoding.
class Bytes {
public:
    Bytes& U32(uint32_t v) { return Put(&v, 4); }
    Bytes& S32(int32_t v) { return Put(&v, 4); }
    Bytes& U64(uint64_t v) { return Put(&v, 8); }
    Bytes& F64(double v) { return Put(&v, 8); }
    // The length word counts the closing zero byte: "abc" is written as the length 4 followed by
    // four bytes, and an empty text as length 1 and one zero. Reader::Str relies on this and
    // rejects a length of 0.
    Bytes& Str(const std::string& text) {
        U32(static_cast<uint32_t>(text.size() + 1));
        text_.append(text);
        text_.push_back('\0');
        return *this;
    }
    // Adds bytes that are already encoded, with no length in front, so whole records can be joined
    // into a larger one.
    Bytes& Raw(const std::string& raw) {
        text_ += raw;
        return *this;
    }
    const std::string& Data() const { return text_; }

private:
    // Copies the value's bytes as they lie in memory, so numbers go out in the host's byte order
    // and without padding. Returning the object is what lets the writers be chained.
    Bytes& Put(const void* v, size_t n) {
        text_.append(static_cast<const char*>(v), n);
        return *this;
    }
    std::string text_;
};

// A request packet: the 16-byte header, then the data.
inline std::string Request(uint32_t command, const std::string& data = {}) {
    Bytes packet;
    // The third word is the size of the whole packet, header included: 5 bytes of data give 21.
    packet.U32(netwire::kDebuggerMagic).U32(44).U32(static_cast<uint32_t>(16 + data.size())).U32(command);
    return packet.Data() + data;
}

// Reads a reply's data; reading past the end fails the test and yields zeros.
class Reader {
public:
    explicit Reader(std::string data) : m_Data(std::move(data)) {}
    uint32_t U32() { return Get<uint32_t>(); }
    int32_t S32() { return Get<int32_t>(); }
    uint64_t U64() { return Get<uint64_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }
    std::string Str() {
        const uint32_t n = U32();
        // Zero is refused along with lengths that run past the end, because n - 1 below would wrap
        // around to a huge count.
        if (n == 0 || m_At + n > m_Data.size()) {
            ADD_FAILURE() << "string record of " << n << " bytes at " << m_At;
            // Moving to the end makes AtEnd() true, which stops the loops that read records after
            // a failure.
            m_At = m_Data.size();
            return {};
        }
        std::string text = m_Data.substr(m_At, n - 1);
        EXPECT_EQ(m_Data[m_At + n - 1], '\0');
        m_At += n;
        return text;
    }
    std::string Raw(size_t n) {
        if (m_At + n > m_Data.size()) {
            ADD_FAILURE() << "raw read past the end";
            m_At = m_Data.size();
            return {};
        }
        std::string raw = m_Data.substr(m_At, n);
        m_At += n;
        return raw;
    }
    // A value record: the kind word, and the real or text it carries.
    struct Value {
        // The whole kind word is kept here, including the top byte that Val() masks off before
        // choosing what to read.
        uint32_t kind = 0;
        double real = 0;
        std::string text;
        uint64_t handle = 0;
    };
    Value Val() {
        Value value;
        value.kind = U32();
        // The low 24 bits choose the payload: a word of 0x01000004 is read as case 4, while
        // value.kind stays 0x01000004.
        switch (value.kind & 0xFFFFFF) {
            case 0: value.real = F64(); break;
            case 1: value.text = Str(); break;
            case 2:
            case 3:
            case 6: value.handle = U64(); break;
            // An integer is widened into `real`, so a test can compare integer and floating-point
            // results through the same field.
            case 4: value.real = S32(); break;
            // Other kinds are taken to have no payload. The position stays just behind the kind
            // word, where the next record is expected.
            default: break;
        }
        return value;
    }
    // A variable-list record as id -> value.
    std::vector<std::pair<uint32_t, Value>> Variables() {
        std::vector<std::pair<uint32_t, Value>> list;
        const uint32_t count = U32();
        // Checking AtEnd() as well keeps a wrong, very large count from looping on after the data
        // has run out.
        for (uint32_t i = 0; i < count && !AtEnd(); ++i) {
            // The id is read in its own statement because the order in which call arguments are
            // evaluated is not fixed, and the id comes before the value in the data.
            const uint32_t id = U32();
            list.emplace_back(id, Val());
        }
        return list;
    }
    bool AtEnd() const { return m_At >= m_Data.size(); }
    size_t Left() const { return m_Data.size() - m_At; }
    size_t At() const { return m_At; }

private:
    template <class T>
    T Get() {
        T value{};
        if (m_At + sizeof value > m_Data.size()) {
            ADD_FAILURE() << "read of " << sizeof value << " bytes past the end at " << m_At;
            m_At = m_Data.size();
            return value;
        }
        // Copied bytewise because a number can start at any offset, for example behind a text of
        // odd length, where a direct typed read could be misaligned.
        std::memcpy(&value, m_Data.data() + m_At, sizeof value);
        m_At += sizeof value;
        return value;
    }
    std::string m_Data;
    size_t m_At = 0;
};

struct Reply {
    // Set once the full data has been received. If the data is cut short, this stays false
    // although `command` is already filled in.
    bool arrived = false;
    uint32_t command = 0;
    std::string data;  // behind the 12-byte header
};

// The debugging tool's end of the connection.
class Tool {
public:
    ~Tool() { Close(); }

    bool Connect(int32_t port) {
        m_Handle = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        // Without this the system may hold back a small packet until earlier data is acknowledged,
        // which would slow the short request and reply exchanges.
        setsockopt(m_Handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return connect(m_Handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // The socket layer's handshake; `pump` runs the runner's side between reads.
    bool Handshake(const std::function<void()>& pump) {
        // The greeting is compared byte for byte. The expected string is built with an explicit
        // size, so zero bytes inside it would count too.
        if (Read(netwire::kServerGreetingSize, pump) !=
            std::string(netwire::kServerGreeting, netwire::kServerGreetingSize)) {
            return false;
        }
        Send(Bytes()
                 .U32(netwire::kClientGreetingWord0)
                 .U32(netwire::kClientGreetingWord1)
                 .U32(netwire::kClientGreetingSize)
                 .U32(1)
                 .Data());
        // The server's answer is checked for its length, not its content. Reading it fully also
        // leaves the stream at the start of the first reply packet.
        return Read(netwire::kServerReplySize, pump).size() == netwire::kServerReplySize;
    }
    void Send(const std::string& bytes) const {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result, so the test
        // reports a failure instead of the process being ended by SIGPIPE.
        EXPECT_EQ(send(m_Handle, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Up to `count` bytes, within `ms` milliseconds.
    std::string Read(size_t count, const std::function<void()>& pump, uint64_t ms = 3000) const {
        std::string got;
        const uint64_t deadline = NowMs() + ms;
        while (got.size() < count && NowMs() < deadline) {
            // Tool and runner can share one thread, so the runner has to be given a turn on each
            // pass or the awaited bytes would not be produced. An empty function skips this.
            if (pump) pump();
            pollfd entry{m_Handle, POLLIN, 0};
            // The wait is limited to 2 ms so that the pump is called again soon even while nothing
            // arrives.
            if (poll(&entry, 1, 2) <= 0) continue;
            char chunk[65536];
            // Asking for no more than is still missing leaves the bytes of a following packet in
            // the socket for the next Read.
            const ssize_t n = recv(m_Handle, chunk, std::min(sizeof chunk, count - got.size()), MSG_DONTWAIT);
            // Zero means the other side closed the connection. The bytes collected so far are
            // returned, so callers detect a short read by its size.
            if (n == 0) break;
            if (n > 0) got.append(chunk, static_cast<size_t>(n));
        }
        return got;
    }
    // The next reply, or one that did not arrive.
    Reply NextReply(const std::function<void()>& pump, uint64_t ms = 3000) const {
        Reply reply;
        // The time limit applies to the header and to the data separately, so a slow reply can
        // take up to twice `ms`.
        const std::string header = Read(12, pump, ms);
        if (header.size() < 12) return reply;
        Reader words(header);
        EXPECT_EQ(words.U32(), netwire::kDebuggerMagic);
        const uint32_t total = words.U32();
        reply.command = words.U32();
        EXPECT_GE(total, 12u);
        // The size word includes the 12 header bytes. A total of 12 means no data: Read returns at
        // once and the reply still counts as arrived.
        reply.data = Read(total - 12, pump, ms);
        reply.arrived = reply.data.size() == total - 12;
        return reply;
    }
    Reply Ask(uint32_t command, const std::string& data, const std::function<void()>& pump) const {
        // The next packet on the stream is taken as the answer, without comparing its command to
        // the one sent, so earlier replies must have been read before this call.
        Send(Request(command, data));
        return NextReply(pump);
    }
    void Close() {
        if (m_Handle >= 0) close(m_Handle);
        // Resetting the handle makes a second Close harmless, which matters because TearDown
        // closes the tool and its destructor does so again.
        m_Handle = -1;
    }

private:
    int m_Handle = -1;
};

// The state command's reply as the tests read it.
struct PausedState {
    bool paused = false;
    // All bits set means that no code is stopped. ReadState then leaves the position, locals,
    // arguments and call levels at their defaults.
    uint64_t codeAddress = 0;
    uint32_t position = 0;
    uint32_t self = 0;
    std::vector<std::pair<uint32_t, Reader::Value>> locals;
    uint32_t callLevels = 0;
    std::vector<double> levelArguments;  // of the innermost saved level
    std::vector<double> arguments;       // of the running script
    std::string output;
    std::string pendingError;
};

class DebuggerTest : public ScriptRunTest {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        Network_ResetConfig();
        m_Console.emplace(g_NormalConsole);
        m_Errors.emplace(g_ErrorConsole);
        Run_SetRunning(true);
        DebugLinkSettings settings;
        // The port is not known in advance, so the number in use is read back after the link has
        // started and kept for ConnectTool.
        settings.port = 0;
        ASSERT_TRUE(Debug_StartLink(settings));
        m_Port = Debug_LinkPort();
        ASSERT_GT(m_Port, 0);
    }

    void TearDown() override {
        // The tool has to close first, because the loop below waits for the link to notice the
        // lost connection before it is stopped.
        m_Tool.Close();
        // The runner sees the close and runs its disconnect sequence.
        const uint64_t deadline = NowMs() + 2000;
        while (Debug_IsConnected() && NowMs() < deadline) Debug_Update();
        Debug_StopLink();
        Network_Shutdown();
        Network_ResetConfig();
        DsList_Table().DestroyAll();
        DsMap_Table().DestroyAll();
        DsStack_Table().DestroyAll();
        DsQueue_Table().DestroyAll();
        DsPriority_Table().DestroyAll();
        DsGrid_ResetForTests();
        Buffer_FreeAll();
        Run_SetRunning(false);
        Run_SetPausedForDebugger(false);
        // The captures end in the reverse order of their creation, and before the base fixture is
        // torn down.
        m_Errors.reset();
        m_Console.reset();
        ScriptRunTest::TearDown();
    }

    static void Pump() { Debug_Update(); }

    void ConnectTool() {
        ASSERT_TRUE(m_Tool.Connect(m_Port));
        ASSERT_TRUE(m_Tool.Handshake(&Pump));
        // The tool can finish its side of the handshake before the link reports a connection, so
        // the link is pumped further until it does or two seconds have passed.
        const uint64_t deadline = NowMs() + 2000;
        while (!Debug_IsConnected() && NowMs() < deadline) Pump();
        ASSERT_TRUE(Debug_IsConnected());
    }

    Reply Ask(uint32_t command, const std::string& data = {}) { return m_Tool.Ask(command, data, &Pump); }

    // Compiles scripts (name, text) from text, "main" first; false with the error.
    bool Compile(const std::vector<std::pair<std::string, std::string>>& scripts) {
        Code_Error_ResetState();
        GameCode_SetLegacyExecution(false);
        // Clearing the old scripts makes the new ones count from index 0, which is why "main" has
        // to come first for RunMain. All texts are added before the first one is compiled.
        Script_DeleteAll();
        for (const auto& [name, text] : scripts) Script_AddFromText(name.c_str(), text.c_str());
        for (int32_t i = 0; i < Script_Count(); ++i) {
            if (!Script_GetByIndex(i)->Compile()) {
                ADD_FAILURE() << (Code_ErrorText != nullptr ? Code_ErrorText : "compile failed");
                return false;
            }
        }
        return true;
    }

    // Runs script 0 on the fixture's self instance; its result as a real.
    double RunMain() {
        CTaggedValue result = TaggedValue_Real(0.0);
        const CArrayRow none{0, nullptr};
        EXPECT_TRUE(Script_RunWithArgs(0, m_self, m_self, 0, &result, &none));
        // -999 stands for a result that is not a real, so a test expecting a number fails visibly.
        // The number is copied out before the value is released.
        const double real = result.Kind() == KIND_REAL ? result.real : -999;
        TaggedValue_Release(&result);
        return real;
    }

    // The byte offset of the first instruction of a source line of a compiled script.
    static int32_t OffsetOfLine(int32_t script, int32_t line) {
        const CCode* code = Script_GetByIndex(script)->GetCode();
        const char* source = code->bytecodeSource;
        int32_t lineStart = 0;
        for (int32_t current = 1, at = 0; source[at] != '\0' && current < line; ++at) {
            if (source[at] == '\n') {
                ++current;
                lineStart = at + 1;
            }
        }
        const auto* entries = reinterpret_cast<const int32_t*>(code->lineTable->data);
        // The table holds pairs of code offset and source position, and its size is in bytes. With
        // the pairs (0,0) and (12,5), a line starting at 5 gives 12. A line without code of its
        // own gives the offset of the next entry after it, and -1 is returned when there is none.
        for (int32_t i = 0; i + 1 < code->lineTable->size / 4; i += 2) {
            if (entries[i + 1] >= lineStart) return entries[i];
        }
        return -1;
    }

    static uint64_t CodeAddressOf(int32_t script) {
        return reinterpret_cast<uintptr_t>(Script_GetByIndex(script)->GetCode()->bytecode->data);
    }

public:
    static PausedState ReadState(const Reply& reply) {
        PausedState state;
        Reader r(reply.data);
        state.paused = r.U32() == 1;
        // A reply from a running game is not read beyond its first word, so the end check at the
        // bottom does not apply to it.
        if (!state.paused) return state;
        r.U32();  // heap
        r.U64();
        state.codeAddress = r.U64();
        if (state.codeAddress != ~uint64_t{0}) {
            state.position = r.U32();
            state.self = r.U32();
            r.U32();
            state.locals = r.Variables();
            // The flag says whether a record of the instance follows. Its layout is not read here,
            // so a set flag fails the test, and the fields after it would be misread.
            if (r.U32() == 1) ADD_FAILURE() << "self record not asked for";
            state.arguments.clear();
            const uint32_t argc = r.U32();
            for (uint32_t i = 0; i < argc; ++i) state.arguments.push_back(r.Val().real);
            state.callLevels = r.U32();
            for (uint32_t level = 0; level < state.callLevels; ++level) {
                r.U64();
                r.U32();
                r.U32();
                r.U32();
                const uint32_t count = r.U32();
                std::vector<double> values;
                for (uint32_t i = 0; i < count; ++i) values.push_back(r.Val().real);
                // Level 0 comes first and is the innermost. The outer levels are still read in
                // full, since the position must pass over them to reach the globals.
                if (level == 0) state.levelArguments = values;
                r.Variables();
            }
        }
        r.Variables();  // globals
        state.output = r.Str();
        for (int i = 0; i < 6; ++i) r.U32();  // data-structure counts
        r.U32();                              // instance list (not asked for)
        r.U32();                              // render state
        r.U32();                              // surfaces
        state.pendingError = r.Str();
        // Bytes left over mean that a field was added, dropped or read with the wrong width
        // somewhere above.
        EXPECT_TRUE(r.AtEnd());
        return state;
    }

protected:
    int32_t m_Port = 0;
    Tool m_Tool;
    // Optional, so that capturing starts in SetUp and ends in TearDown rather than lasting as long
    // as the fixture object.
    std::optional<CapturingConsole> m_Console;
    std::optional<CapturingConsole> m_Errors;
};

// The state flags the stepping tests ask for: locals and the call stack.
inline constexpr int32_t kLocalsAndCalls = (1 << 4) | (1 << 6);
inline constexpr uint32_t kStateCommand = 10;

// The tool's side of a stop in code: waits until the state shows code stopped
// at `position`, and hands back that state.
inline PausedState AwaitStop(const Tool& tool, const std::function<bool(const PausedState&)>& wanted) {
    PausedState state;
    const uint64_t deadline = NowMs() + 5000;
    while (NowMs() < deadline) {
        tool.Send(Request(kStateCommand, Bytes().S32(kLocalsAndCalls).Data()));
        // No pump is passed, so the link must be served from somewhere else while this function
        // waits, such as another thread or the stopped code itself.
        const Reply reply = tool.NextReply({});
        if (!reply.arrived) break;
        state = DebuggerTest::ReadState(reply);
        // Being paused is not enough: the address must also show that code is stopped, and the
        // caller's test must accept the state. Otherwise the state is requested again after 2 ms.
        if (state.paused && state.codeAddress != ~uint64_t{0} && wanted(state)) return state;
        usleep(2000);
    }
    ADD_FAILURE() << "the code did not stop as expected";
    // On a timeout or a missing reply the last state read is returned, or a default one, so the
    // caller's own checks can still run.
    return state;
}

inline double LocalValue(const PausedState& state, const char* name) {
    // The reply names variables by id, so the name is translated first. -999 means that the local
    // is not in the state, while a text value yields 0.
    const uint32_t id = static_cast<uint32_t>(Code_Variable_GetId(name));
    for (const auto& [variable, value] : state.locals) {
        if (variable == id) return value.real;
    }
    return -999;
}

}  // namespace dbgtest
