/*
 * Implements the network_* script functions on top of a table of slots, whose index is the socket
 * id a script holds. A call writes its failure value into the result first, checks the arguments,
 * then looks up the slot and, for sends, the buffer, so an early return already carries the right
 * answer. A slot holds either a socket of its own or a server, and sends through a server's slot
 * use the server's main socket. The framed and raw variants share one helper and differ by a flag.
 * InitNetworkingFunctions must run before scripts can call any of them.
 */
#include "net/NetworkFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "net/internal/NetworkConfig.h"
#include "net/NetworkServer.h"
#include "net/NetworkSlots.h"
#include "net/Socket.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

struct CLiveInstance;

namespace {

constexpr int32_t kSocketReceiveBufferSize = 65536;
constexpr int32_t kLargestClientLimit = 118;

bool g_NetworkStarted = false;

// POSIX sockets need no start-up; the flag records that the network was used.
void StartNetworkOnce() { g_NetworkStarted = true; }

bool IsNumber(const CTaggedValue& value) {
    const ValueKind kind = value.Kind();
    return kind == KIND_REAL || kind == KIND_INT32 || kind == KIND_INT64;
}

// The count, then every argument a number except those at the text places.
bool ArgumentsAre(int32_t argc, const CTaggedValue* args, int32_t count, std::initializer_list<int32_t> textPlaces = {}) {
    // The count comes first because the loop below reads args up to count.
    if (argc != count) {
        Code_Error_Report("Illegal argument count", false);
        return false;
    }
    for (int32_t index = 0; index < count; ++index) {
        // With textPlaces {1}, as for network_connect, argument 1 has to be a string and arguments
        // 0 and 2 numbers.
        const bool text = std::find(textPlaces.begin(), textPlaces.end(), index) != textPlaces.end();
        const bool fits = text ? args[index].Kind() == KIND_STRING : IsNumber(args[index]);
        if (!fits) {
            Code_Error_Report("Illegal argument type", false);
            return false;
        }
    }
    return true;
}

// The default case reads the real field, so the value must already have passed IsNumber; the
// callers ensure this through ArgumentsAre.
double NumberOf(const CTaggedValue& value) {
    switch (value.Kind()) {
        case KIND_INT32: return value.i32;
        case KIND_INT64: return static_cast<double>(value.i64);
        default: return value.real;
    }
}

// A number as an integer, truncated; values beyond 32 bits become -1.
int32_t IntOf(const CTaggedValue& value) {
    const double number = NumberOf(value);
    // Tested before the cast, since converting an out-of-range double to an integer is undefined.
    // 3.9 gives 3, -0.5 gives 0, and 3000000000 or NaN gives -1.
    if (!std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0) return -1;
    return static_cast<int32_t>(number);
}

// A string value may carry a null pointer, which is read as empty text.
const char* TextOf(const CTaggedValue& value) { return value.str != nullptr ? value.str : ""; }

// The used slot of a socket id, or null.
const NetworkSlot* UsedSlot(int32_t id) {
    const NetworkSlot* slot = Network_Slot(id);
    return slot != nullptr && slot->used ? slot : nullptr;
}

// The socket a slot sends through: its own, or its server's main socket.
qlSocket* SendingSocket(const NetworkSlot& slot) {
    // The slot's own socket takes precedence; null comes back when the slot has neither a socket
    // nor a server.
    if (slot.socket != nullptr) return slot.socket;
    return slot.server != nullptr ? slot.server->MainSocket() : nullptr;
}

// The buffer's bytes for a send: the size is kept within the buffer.
struct SendRange {
    const uint8_t* data;
    int32_t size;
};
std::optional<SendRange> BufferRange(const CTaggedValue& bufferArg, const CTaggedValue& sizeArg) {
    IBuffer* buffer = Buffer_Get(IntOf(bufferArg));
    if (buffer == nullptr) return std::nullopt;
    // For a buffer of 64 bytes, a size of 500 becomes 64 and -5 becomes 0. The inner max keeps the
    // upper bound from dropping below the lower one, which std::clamp doesn't allow.
    const int32_t size = std::clamp(IntOf(sizeArg), 0, std::max(buffer->Size(), 0));
    // The range only borrows the buffer's memory, so it's meant for use within the same call.
    return SendRange{buffer->Data(), size};
}

void ReportBluetooth(int32_t type) {
    if (type == static_cast<int32_t>(SocketType::Bluetooth)) {
        g_NormalConsole->Output("Error: Bluetooth not yet implemented\n");
    }
}

// Relies on Bluetooth having the highest value in SocketType; a type added after it would be
// refused.
bool IsSocketType(int32_t type) { return type >= 0 && type <= static_cast<int32_t>(SocketType::Bluetooth); }

void CreateServer(CTaggedValue& result, int32_t argc, CTaggedValue* args, bool raw) {
    TaggedValue_SetReal(&result, -1.0);
    if (!ArgumentsAre(argc, args, 3)) return;
    StartNetworkOnce();
    const int32_t type = IntOf(args[0]);
    const int32_t limit = IntOf(args[2]);
    // Checked before a slot is taken, so a bad limit leaves nothing to undo.
    if (limit < 1 || limit > kLargestClientLimit) {
        Code_Error_Report("Illegal number of clients for server", false);
        return;
    }
    ReportBluetooth(type);
    const int32_t slot = Network_NewSlot();
    if (slot < 0) return;
    auto* server = new qlServer(raw);
    if (server->Start(type, IntOf(args[1]), limit, false, Network_Config().bindAddress.c_str()) != 0) {
        // The slot hasn't been given the server yet, so the server is deleted here and the empty
        // slot released separately.
        delete server;
        Network_DestroySlot(slot);
        return;
    }
    // Only a server that has started is placed, so a used slot never shows one that failed to
    // listen.
    Network_PlaceServer(slot, server);
    TaggedValue_SetReal(&result, slot);
}

// The connects check the slot: an id outside the table or a slot without a
// socket gives -1.
void ConnectSlot(CTaggedValue& result, int32_t argc, CTaggedValue* args, bool handshake) {
    // Wrong arguments leave 0 as the result, while a missing slot or socket gives -1; otherwise
    // the result is what the socket's connect returns.
    TaggedValue_SetReal(&result, 0.0);
    if (!ArgumentsAre(argc, args, 3, {1})) return;
    StartNetworkOnce();
    const NetworkSlot* slot = UsedSlot(IntOf(args[0]));
    // The slot's own socket is required here, without the fall-back to a server's main socket that
    // sending has: a server's slot can't be connected.
    if (slot == nullptr || slot->socket == nullptr) {
        TaggedValue_SetReal(&result, -1.0);
        return;
    }
    qlSocket* socket = slot->socket;
    const char* host = TextOf(args[1]);
    const int32_t port = IntOf(args[2]);
    TaggedValue_SetReal(&result, handshake ? socket->Connect(host, port) : socket->ConnectTcp(host, port));
}

void SendOnSlot(CTaggedValue& result, int32_t argc, CTaggedValue* args, bool framed) {
    TaggedValue_SetReal(&result, -1.0);
    if (!ArgumentsAre(argc, args, 3)) return;
    const NetworkSlot* slot = UsedSlot(IntOf(args[0]));
    const std::optional<SendRange> range = BufferRange(args[1], args[2]);
    // A bad socket id and a bad buffer id both end here with -1 and no error report.
    if (slot == nullptr || !range) return;
    qlSocket* socket = SendingSocket(*slot);
    if (socket == nullptr) return;
    // The framed path goes through SendPacket, the raw one hands the buffer's bytes to Send as
    // they are; the script gets either return value unchanged.
    TaggedValue_SetReal(&result, framed ? socket->SendPacket(range->data, range->size)
                                        : socket->Send(range->data, range->size));
}

void SendUdp(CTaggedValue& result, int32_t argc, CTaggedValue* args, bool framed) {
    TaggedValue_SetReal(&result, -1.0);
    // The order is socket, host, port, buffer, size, so the only text is at place 1.
    if (!ArgumentsAre(argc, args, 5, {1})) return;
    const NetworkSlot* slot = UsedSlot(IntOf(args[0]));
    const std::optional<SendRange> range = BufferRange(args[3], args[4]);
    if (slot == nullptr || !range) return;
    qlSocket* socket = SendingSocket(*slot);
    if (socket == nullptr) return;
    // Both variants use the same SendTo, which receives the framing choice as its last argument.
    TaggedValue_SetReal(&result,
                        socket->SendTo(TextOf(args[1]), IntOf(args[2]), range->data, range->size, framed));
}

}  // namespace

RUNNER_BUILTIN(F_NetworkCreateSocket) {
    TaggedValue_SetReal(&result, -1.0);
    if (!ArgumentsAre(argc, args, 1)) return;
    StartNetworkOnce();
    const int32_t type = IntOf(args[0]);
    ReportBluetooth(type);
    // The type is checked before a slot is taken, so a refused type uses up no place in the table.
    if (!IsSocketType(type)) return;
    const int32_t slot = Network_NewSlot();
    if (slot < 0) return;
    auto* socket = new qlSocket(type);
    // Set before the socket is placed, so it has its receive buffer by the time the table holds
    // it.
    socket->SetReceiveBuffer(kSocketReceiveBufferSize);
    Network_PlaceSocket(slot, socket, false);
    // UDP needs no connect before sending, so its socket is created right here; the other types
    // get no such call at this point.
    if (type == static_cast<int32_t>(SocketType::Udp)) socket->CreateForType();
    TaggedValue_SetReal(&result, slot);
}

RUNNER_BUILTIN(F_NetworkCreateServer) { CreateServer(result, argc, args, false); }
RUNNER_BUILTIN(F_NetworkCreateServerRaw) { CreateServer(result, argc, args, true); }
RUNNER_BUILTIN(F_NetworkConnect) { ConnectSlot(result, argc, args, true); }
RUNNER_BUILTIN(F_NetworkConnectRaw) { ConnectSlot(result, argc, args, false); }
RUNNER_BUILTIN(F_NetworkSendPacket) { SendOnSlot(result, argc, args, true); }
RUNNER_BUILTIN(F_NetworkSendRaw) { SendOnSlot(result, argc, args, false); }

RUNNER_BUILTIN(F_NetworkSendBroadcast) {
    TaggedValue_SetReal(&result, 0.0);
    if (!ArgumentsAre(argc, args, 4)) return;
    StartNetworkOnce();
    const std::optional<SendRange> range = BufferRange(args[2], args[3]);
    // The buffer is checked before the socket: a bad buffer id is reported as an error even when
    // the socket id is bad too, while a bad socket id alone just gives 0.
    if (!range) {
        Code_Error_Report("Illegal Buffer ID", false);
        return;
    }
    const NetworkSlot* slot = UsedSlot(IntOf(args[0]));
    qlSocket* socket = slot != nullptr ? SendingSocket(*slot) : nullptr;
    if (socket == nullptr) return;
    const int32_t sent = socket->Broadcast(IntOf(args[1]), range->data, range->size);
    // Broadcast returns 0 when it worked, which is turned into the byte count: 64 bytes sent give
    // 64. Any other value is passed on as it is.
    TaggedValue_SetReal(&result, sent == 0 ? range->size : sent);
}

RUNNER_BUILTIN(F_NetworkSendUdp) { SendUdp(result, argc, args, true); }
RUNNER_BUILTIN(F_NetworkSendUdpRaw) { SendUdp(result, argc, args, false); }

RUNNER_BUILTIN(F_NetworkResolve) {
    // Stays empty unless the name resolves, so a script recognises a failure by the empty text.
    TaggedValue_SetString(&result, "");
    if (!ArgumentsAre(argc, args, 1, {0})) return;
    StartNetworkOnce();
    const std::optional<std::string> text = Socket_ResolveText(TextOf(args[0]));
    if (text) TaggedValue_SetString(&result, text->c_str());
}

// Data arrives only through the data events.
RUNNER_BUILTIN(F_NetworkReceivePacket) {
    TaggedValue_SetReal(&result, 0.0);
    if (!ArgumentsAre(argc, args, 3)) return;
    // Only the buffer id is validated; no bytes are moved and the result stays 0.
    if (Buffer_Get(IntOf(args[1])) == nullptr) Code_Error_Report("Illegal Buffer ID", false);
}

RUNNER_BUILTIN(F_NetworkDestroy) {
    TaggedValue_SetReal(&result, -1.0);
    if (!ArgumentsAre(argc, args, 1)) return;
    Network_DestroySlot(IntOf(args[0]));
}

RUNNER_BUILTIN(F_NetworkSetTimeout) {
    TaggedValue_SetReal(&result, 0.0);
    if (!ArgumentsAre(argc, args, 3)) return;
    const NetworkSlot* slot = UsedSlot(IntOf(args[0]));
    // A server's slot is accepted too: the timeouts then go to its main socket.
    qlSocket* socket = slot != nullptr ? SendingSocket(*slot) : nullptr;
    if (socket == nullptr) return;
    TaggedValue_SetReal(&result, socket->SetTimeouts(IntOf(args[1]), IntOf(args[2])));
}

RUNNER_BUILTIN(F_NetworkSetConfig) {
    TaggedValue_SetReal(&result, 0.0);
    if (!ArgumentsAre(argc, args, 2)) return;
    // The settings are process-wide, not tied to one socket. Any parameter number other than 0 and
    // 1 is reported and gives -1.
    switch (IntOf(args[0])) {
        case 0: Network_Config().connectTimeoutMs = IntOf(args[1]); break;
        // Compares the untruncated number, so 0.7 turns the option on and 0.5 leaves it off; IntOf
        // would make both 0.
        case 1: Network_Config().nonBlockingConnect = NumberOf(args[1]) > 0.5; break;
        default:
            Code_Error_Report("network_set_config : unknown parameter", false);
            TaggedValue_SetReal(&result, -1.0);
            break;
    }
}

void InitNetworkingFunctions() {
    // Runs before the registrations, so network state is shut down before scripts can reach the
    // functions.
    Network_Shutdown();
    // The last argument is the parameter count and has to agree with the count the function passes
    // to ArgumentsAre, or calls with the registered number of arguments would be refused.
    Code_Function_Register("network_create_socket", &F_NetworkCreateSocket, 1);
    Code_Function_Register("network_create_server", &F_NetworkCreateServer, 3);
    Code_Function_Register("network_create_server_raw", &F_NetworkCreateServerRaw, 3);
    Code_Function_Register("network_connect", &F_NetworkConnect, 3);
    Code_Function_Register("network_connect_raw", &F_NetworkConnectRaw, 3);
    Code_Function_Register("network_send_packet", &F_NetworkSendPacket, 3);
    Code_Function_Register("network_send_raw", &F_NetworkSendRaw, 3);
    Code_Function_Register("network_send_broadcast", &F_NetworkSendBroadcast, 4);
    Code_Function_Register("network_send_udp", &F_NetworkSendUdp, 5);
    Code_Function_Register("network_send_udp_raw", &F_NetworkSendUdpRaw, 5);
    Code_Function_Register("network_resolve", &F_NetworkResolve, 1);
    Code_Function_Register("network_receive_packet", &F_NetworkReceivePacket, 3);
    Code_Function_Register("network_destroy", &F_NetworkDestroy, 1);
    Code_Function_Register("network_set_timeout", &F_NetworkSetTimeout, 3);
    Code_Function_Register("network_set_config", &F_NetworkSetConfig, 2);
}
