// What the socket and server tests share: a fixture with the network built-ins
// registered, servers bound to 127.0.0.1 on ports the system picks, every event
// copied out while it runs (with the bytes of its buffer), a plain POSIX peer
// that plays the other end, and bounded frame loops.
#pragma once

#include "code/ErrorState.h"
#include "core/Console.h"
#include "core/ProcessExit.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "net/NetProtocol.h"
#include "net/internal/NetworkConfig.h"
#include "net/NetworkFunctions.h"
#include "net/NetworkServer.h"
#include "net/NetworkSlots.h"
#include "net/Socket.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "support/MapCopy.h"

#include "gtest/gtest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nettest {

using testsupport::MapValue;

// One event as game code saw it.
struct NetEvent {
    std::map<std::string, MapValue> map;
    int32_t mapId = -1;
    std::string payload;  // the bytes of the data event's buffer

    // A missing key and a text value both give -999, so a comparison with the expected number
    // fails with no need to check first. Has tells a missing key from a value of the other kind.
    double Real(const char* key) const {
        auto found = map.find(key);
        return found != map.end() && !found->second.isText ? found->second.real : -999;
    }
    std::string Text(const char* key) const {
        auto found = map.find(key);
        return found != map.end() && found->second.isText ? found->second.text : "<no text>";
    }
    bool Has(const char* key) const { return map.count(key) != 0; }
};

// Filled by CaptureEvent in the order the events arrive, and emptied in both SetUp and TearDown,
// so one test's events don't reach the next.
inline std::vector<NetEvent> g_Events;
// Run inside each event after it is copied (a test's game code).
inline std::function<void(const NetEvent&)> g_OnEvent;

// SetUp installs this as the event performer, so it runs in the middle of whatever raised the
// event. The map and the buffer are read here and now, and a test looks at the copies later.
inline void CaptureEvent(int32_t mapId) {
    NetEvent event;
    event.mapId = mapId;
    event.map = testsupport::CopyMap(mapId);
    if (event.Real("type") == 3) {
        IBuffer* buffer = Buffer_Get(static_cast<int32_t>(event.Real("buffer")));
        if (buffer != nullptr) {
            // The length comes from the event's own size entry, not from the buffer, so that entry
            // must be present and no larger than what the buffer holds.
            event.payload.assign(reinterpret_cast<const char*>(buffer->Data()), static_cast<size_t>(event.Real("size")));
        } else {
            event.payload = "<no buffer>";
        }
    }
    // The event is stored before the hook runs, so the hook already finds it in g_Events. It is
    // handed a reference into that vector: if the hook causes another event, the push may move the
    // elements, and the reference must not be used after that.
    g_Events.push_back(event);
    if (g_OnEvent) g_OnEvent(g_Events.back());
}

// A framed packet is three words (magic, header size, payload size) followed by the payload.
// Framed("ab") is 14 bytes long and its third word is 2; an empty payload gives the 12 header
// bytes alone.
inline std::string Framed(const std::string& payload) {
    std::string bytes(12, '\0');
    auto* at = reinterpret_cast<uint8_t*>(bytes.data());
    netwire::WriteWord(at, netwire::kFramedMagic);
    netwire::WriteWord(at + 4, netwire::kFramedHeaderSize);
    netwire::WriteWord(at + 8, static_cast<uint32_t>(payload.size()));
    return bytes + payload;
}

// Four bytes a word with nothing between them, so three words give 12 bytes. Used for headers that
// Framed would not produce, such as ones with a wrong size.
inline std::string Words(std::initializer_list<uint32_t> words) {
    std::string bytes(words.size() * 4, '\0');
    size_t at = 0;
    for (uint32_t word : words) {
        netwire::WriteWord(reinterpret_cast<uint8_t*>(bytes.data()) + at, word);
        at += 4;
    }
    return bytes;
}

inline uint64_t NowMs() { return Network_NowUs() / 1000; }

// The other end of a connection, over plain POSIX calls.
class Peer {
public:
    Peer() = default;
    ~Peer() { Close(); }
    // The destructor closes the descriptor, so a copy would close the same number twice, perhaps
    // after the system had given it to another socket.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // `wait` false: the connect is started and not waited for.
    bool Connect(int32_t port, bool wait = true) {
        // The handle is overwritten here, so a Peer that is already connected needs Close before
        // it connects again.
        m_Handle = socket(AF_INET, SOCK_STREAM | (wait ? 0 : SOCK_NONBLOCK), 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Without this the kernel may hold back a small send until earlier bytes are acknowledged,
        // which would delay tests that send a packet in pieces.
        const int one = 1;
        setsockopt(m_Handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const bool connected = connect(m_Handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // A non-blocking connect normally reports EINPROGRESS, which counts as started. An
        // immediate success is accepted in either mode.
        return connected || (!wait && errno == EINPROGRESS);
    }
    void Send(const std::string& bytes) const {
        // MSG_NOSIGNAL turns a send to a closed connection into a failed assertion; otherwise
        // SIGPIPE could end the whole test process. The assertion leaves this method only, and the
        // caller runs on.
        ASSERT_EQ(send(m_Handle, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Reads until `count` bytes came, the peer closed or `pump` ran for two
    // seconds; `pump` runs between tries (the frames of the process's servers).
    std::string Read(size_t count, const std::function<void()>& pump = {}) const {
        std::string got;
        const uint64_t deadline = NowMs() + 2000;
        while (got.size() < count && NowMs() < deadline) {
            // The server lives in this same process, so it can answer only if its frames run
            // between the tries.
            if (pump) pump();
            pollfd entry{m_Handle, POLLIN, 0};
            // The wait of up to 2 ms keeps the loop from spinning. A timeout and a poll error both
            // lead back to the deadline check.
            if (poll(&entry, 1, 2) <= 0) continue;
            char chunk[4096];
            // Asking for no more than what is missing leaves later bytes in the socket for the
            // next Read. With a count of 5000, one call takes at most 4096 bytes and a following
            // one at most 904.
            const ssize_t n = recv(m_Handle, chunk, std::min(sizeof chunk, count - got.size()), MSG_DONTWAIT);
            if (n == 0) break;
            if (n > 0) got.append(chunk, static_cast<size_t>(n));
        }
        return got;
    }
    // True when the other side closed (within two seconds, `pump` running between tries).
    bool SeesClose(const std::function<void()>& pump = {}) const {
        const uint64_t deadline = NowMs() + 2000;
        while (NowMs() < deadline) {
            if (pump) pump();
            pollfd entry{m_Handle, POLLIN, 0};
            if (poll(&entry, 1, 2) <= 0) continue;
            char byte;
            // Bytes still waiting are taken one a try and thrown away, because the close shows up
            // only behind them. Read whatever matters before calling SeesClose.
            const ssize_t n = recv(m_Handle, &byte, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
        }
        return false;
    }
    // The client side of the handshake with a framed server.
    bool Handshake(const std::function<void()>& pump) {
        // Read returns fewer bytes on a close or after two seconds, so a cut-off greeting fails
        // the comparison like a wrong one. The client's words go out only once the whole greeting
        // has matched.
        const std::string greeting = Read(netwire::kServerGreetingSize, pump);
        if (greeting != std::string(netwire::kServerGreeting, netwire::kServerGreetingSize)) return false;
        Send(Words({netwire::kClientGreetingWord0, netwire::kClientGreetingWord1, netwire::kClientGreetingSize, 1}));
        const std::string reply = Read(netwire::kServerReplySize, pump);
        return reply == Words({netwire::kServerReplyWord0, netwire::kServerReplyWord1, netwire::kServerReplySize});
    }
    void Close() {
        if (m_Handle >= 0) close(m_Handle);
        // Setting -1 makes a second Close, or the destructor after a Close, do nothing.
        m_Handle = -1;
    }
    int Handle() const { return m_Handle; }

private:
    int m_Handle = -1;
};

class NetworkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is emptied before the network built-ins are registered, so nothing an earlier
        // test registered stays in it.
        Code_Function_FreeTable();
        InitNetworkingFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) {});
        g_Events.clear();
        g_OnEvent = nullptr;
        m_PreviousPerformer = Network_SetEventPerformer(&CaptureEvent);
        Network_ResetConfig();
        // These two settings must follow the reset, which would otherwise undo them.
        Network_Config().bindAddress = "127.0.0.1";
        Network_Config().connectTimeoutMs = 2000;
        m_Console.emplace(g_NormalConsole);
        m_Errors.emplace(g_ErrorConsole);
    }

    void TearDown() override {
        // The shutdown comes first, while CaptureEvent is still installed: an event raised by it
        // would land in g_Events, which is cleared below, and not in the previous performer.
        Network_Shutdown();
        Network_SetEventPerformer(m_PreviousPerformer);
        Network_SetDebuggerLinkHooks(DebuggerLinkHooks{});
        Network_ResetConfig();
        g_OnEvent = nullptr;
        g_Events.clear();
        Buffer_FreeAll();
        DsMap_ResetForTests();
        m_Errors.reset();
        m_Console.reset();
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
    }

    // A result that is not a real number comes back as -999. The number is taken out before the
    // value is released.
    static double Call(const char* name, std::initializer_list<CallArg> arguments) {
        CTaggedValue result = TaggedValue_Undefined();
        CallBuiltinByName(name, arguments, result);
        const double real = result.Kind() == KIND_REAL ? result.real : -999;
        TaggedValue_Release(&result);
        return real;
    }

    static std::string CallText(const char* name, std::initializer_list<CallArg> arguments) {
        CTaggedValue result = TaggedValue_Undefined();
        CallBuiltinByName(name, arguments, result);
        // The text is copied into a std::string before the release, since result.str must not be
        // read after it.
        std::string text = result.Kind() == KIND_STRING && result.str != nullptr ? result.str : "<not text>";
        TaggedValue_Release(&result);
        return text;
    }

    static int32_t BufferOf(const std::string& bytes) {
        const int32_t handle = Buffer_Create(static_cast<int32_t>(bytes.size()), eBuffer_Fixed, 1);
        // Empty input still gives a handle, with nothing copied. Callers needn't free the buffer,
        // as TearDown frees them all.
        if (!bytes.empty()) std::memcpy(Buffer_Get(handle)->Data(), bytes.data(), bytes.size());
        return handle;
    }

    // The system picks the port, so a test asks here for the number to give to Peer::Connect. A
    // slot without a server gives -1.
    static int32_t ServerPort(int32_t slot) {
        const NetworkSlot* entry = Network_Slot(slot);
        return entry != nullptr && entry->server != nullptr ? entry->server->Port() : -1;
    }

    static qlSocket* SlotSocket(int32_t slot) {
        const NetworkSlot* entry = Network_Slot(slot);
        return entry != nullptr && entry->used ? entry->socket : nullptr;
    }

    // Frames until `done` holds (at most two seconds); whether it came to hold.
    static bool FramesUntil(const std::function<bool()>& done) {
        // If the condition already holds, no frame runs. It is checked up to twice for each frame,
        // so `done` should have no side effects.
        const uint64_t deadline = NowMs() + 2000;
        while (!done()) {
            if (NowMs() >= deadline) return false;
            Network_Process();
            if (!done()) usleep(1000);
        }
        return true;
    }

    // Waits (at most two seconds, no frame) until the socket has `count` bytes waiting.
    static bool Waiting(const qlSocket* socket, int32_t count) {
        // No frame runs here, so the bytes pile up in the socket and the next frame finds them
        // together. A null socket skips the loop and gives false.
        const uint64_t deadline = NowMs() + 2000;
        while (socket != nullptr && socket->Available() < count) {
            if (NowMs() >= deadline) return false;
            usleep(500);
        }
        return socket != nullptr;
    }

    static std::vector<NetEvent> EventsOfType(int32_t type) {
        std::vector<NetEvent> found;
        for (const NetEvent& event : g_Events) {
            if (event.Real("type") == type) found.push_back(event);
        }
        return found;
    }

    // Valid between SetUp and TearDown, the span in which the optional holds a console.
    std::string ConsoleText() const { return m_Console->text; }
    std::string ErrorText() const { return m_Errors->text; }

private:
    NetworkEventPerformer m_PreviousPerformer = nullptr;
    std::optional<CapturingConsole> m_Console;
    std::optional<CapturingConsole> m_Errors;
};

}  // namespace nettest
