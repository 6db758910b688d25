// The debugger protocol: requests {magic, 44, total size, command, data...},
// replies {magic, total size, command, data...}; what each command reads and
// answers. Every request is read through a bounded reader: a short or
// malformed packet never reads past what arrived.
#include "code/Profiler.h"
#include "core/Console.h"
#include "ds/Buffer.h"
#include "ds/ProfilerDebuggerReport.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/PixelReadback.h"
#include "graphics/Surfaces.h"
#include "graphics/Textures.h"
#include "platform/RenderDevice.h"
#include "core/MemoryManager.h"
#include "net/NetProtocol.h"
#include "net/Socket.h"
#include "debugger/internal/DebuggerCommands.h"
#include "debugger/DebuggerLink.h"
#include "debugger/internal/DebuggerRecords.h"
#include "world/FrameTiming.h"
#include "world/RoomTransition.h"

namespace {

constexpr uint32_t kCommandBundle = 18;
// Four 32-bit words: magic, header word, total size and command.
constexpr int32_t kHeaderBytes = static_cast<int32_t>(netwire::kDebuggerRequestHeaderBytes);

// These numbers travel in the packets, so they must not be renumbered. The bundle command, 18, is
// kept apart as a constant.
enum DebugCommand : uint32_t {
    kStatus = 1,
    kGameStructure = 2,
    kPause = 3,
    kResume = 4,
    kStep = 6,
    kInstances = 7,
    kBreakpoints = 8,
    kWatches = 9,
    kState = 10,
    kArrays = 11,
    kDsPages = 12,
    kRestart = 13,
    kPickedInstance = 14,
    kBuffers = 15,
    kWriteDs = 16,
    kImages = 17,
};

void BeginReply(DebugReply& reply, uint32_t command) {
    reply.Clear();
    reply.U32(netwire::kDebuggerMagic);
    // A placeholder for the total size, which SendReply fills in when the length is known.
    reply.U32(0);
    reply.U32(command);
}

// Completes the size word and sends the reply in one call.
void SendReply(qlSocket* socket, DebugReply& reply) {
    // Offset 4 is the word after the magic, and the size counts the header too: a picked-instance
    // reply is 12 header bytes plus 4, so 16. A reply built without BeginReply must also keep its
    // size word there.
    reply.Patch(4, static_cast<uint32_t>(reply.Size()));
    if (socket == nullptr) return;
    const int32_t size = static_cast<int32_t>(reply.Size());
    if (socket->Send(reply.Data(), size) != size) {
        g_NormalConsole->Output("Debugger link: a reply of %d bytes could not be sent\n", size);
    }
}

void CmdStatus(DebugRequest& request, DebugReply& reply) {
    const uint32_t echo = request.U32();
    const int32_t flags = request.S32();
    DebugLinkState& link = Debug_Link();
    reply.U32(Debug_IsPaused() ? 1 : 0);
    reply.U32(echo);
    // The mean over the frames since the last status request: rates of 60, 60 and 57 add up to 177
    // and give 59. With no frames counted it is 0, which also avoids a division by zero.
    const int32_t average =
        link.framesCounted > 0 ? static_cast<int32_t>(link.frameRateSum / static_cast<float>(link.framesCounted)) : 0;
    // Reading the average starts a new one, so a second status in the same bundle reports 0.
    link.framesCounted = 0;
    link.frameRateSum = 0;
    reply.S32(average);
    reply.U32(Debug_HeapFigure());
    reply.U64(0);
    Debug_WriteOutput(reply);
    // A tool that asks for profiling gets a live profile, also when the run did not start one.
    if ((flags & 1) != 0 && !g_Profiler.Created()) g_Profiler.Start(nullptr, 0);
    // Bit 0 asks for profiling and bit 1 turns frame pacing off: flags 3 profile an unpaced game,
    // flags 0 stop profiling and restore pacing. Both are set anew on each status request.
    g_Profiler.SetEnabled((flags & 1) != 0);
    g_FramePacing = (flags & 2) == 0;
    // The report goes into a growing buffer of its own first. Its position afterwards is the
    // number of bytes written, and an empty report adds nothing to the reply.
    IBuffer report(0, eBuffer_Grow, 1);
    Profiler_WriteDebuggerReport(g_Profiler, report);
    if (report.Position() > 0) reply.Bytes(report.Data(), static_cast<size_t>(report.Position()));
}

void CmdInstances(DebugRequest& request, DebugReply& reply) {
    const uint32_t count = request.U32();
    // The count asked for is echoed before the entries are written. Fewer may follow, because the
    // loop ends early when the reply is full or the request runs out.
    reply.U32(count);
    for (uint32_t i = 0; i < count && !ReplyFull(reply); ++i) {
        const int32_t id = request.S32();
        // Tested before anything is written for the entry, so a missing id produces no entry. It
        // also ends the loop early when the count is far larger than the data that arrived.
        if (request.Failed()) break;
        reply.U32(static_cast<uint32_t>(id));
        CLiveInstance* instance = Debug_FindInstance(id);
        // An id that is not found still gets its entry, with a 0 and no instance data, so the
        // entries stay in the order of the request.
        reply.U32(instance != nullptr ? 1 : 0);
        if (instance != nullptr) Debug_WriteInstance(reply, instance);
    }
}

void CmdState(DebugRequest& request, DebugReply& reply) {
    const int32_t flags = request.S32();
    if (!Debug_IsPaused()) {
        // The first word tells the tool which of two layouts follows: 0 for a running game, 1 for
        // a paused one, where the heap figure comes before the rest.
        reply.U32(0);
        Debug_WriteRunningState(reply, flags);
        return;
    }
    reply.U32(1);
    reply.U32(Debug_HeapFigure());
    reply.U64(0);
    Debug_WritePausedState(reply, flags);
}

void CmdArrays(DebugRequest& request, DebugReply& reply) {
    const uint32_t count = request.U32();
    reply.U32(count);
    for (uint32_t i = 0; i < count && !ReplyFull(reply); ++i) {
        // Each entry takes 12 bytes of the request, a 64-bit handle and a 32-bit start. Both are
        // read before the failure test, so a half-received entry is dropped.
        const uint64_t handle = request.U64();
        const int32_t start = request.S32();
        if (request.Failed()) break;
        Debug_WriteArrayPage(reply, handle, start);
    }
}

void CmdDsPages(DebugRequest& request, DebugReply& reply) {
    const uint32_t count = request.U32();
    reply.U32(count);
    for (uint32_t i = 0; i < count && !ReplyFull(reply); ++i) {
        const uint32_t kind = request.U32();
        const int32_t index = request.S32();
        const int32_t start = request.S32();
        if (request.Failed()) break;
        reply.U32(kind);
        reply.U32(static_cast<uint32_t>(index));
        // The echoed start is raised to 0 when negative, so -5 is answered as 0, while the page
        // writer is given the number as it arrived.
        reply.U32(static_cast<uint32_t>(start < 0 ? 0 : start));
        Debug_WriteDsPage(reply, kind, index, start);
    }
}

void CmdBuffers(DebugRequest& request, DebugReply& reply) {
    // Signed, unlike the counts above: a negative count runs no pass, though it is still echoed.
    const int32_t count = request.S32();
    reply.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count && !ReplyFull(reply); ++i) {
        const int32_t index = request.S32();
        const uint32_t page = request.U32();
        if (request.Failed()) break;
        Debug_WriteBufferPage(reply, index, page);
    }
}

// The whole texture behind a surface (kind 0) or a texture id (any other
// kind), read from (0, 0); -1 when there is no device, no such image or the
// read fails.
void WriteImage(DebugReply& reply, uint32_t id, uint32_t kind) {
    const auto asked = static_cast<int32_t>(id);
    // One of the two identifiers is always settled by the kind: a texture request reports surface
    // -1, and a surface request must first be turned into its texture.
    const int32_t surface = kind == 0 ? asked : -1;
    const int32_t texture = kind == 0 ? (SurfaceMap_Exists(asked) ? Surface_GetTexture(asked) : -1) : asked;
    // The range and existence tests come before the handle is fetched, so a bad id ends as a null
    // device and takes the -1 path below.
    const DeviceTexture* device = texture >= 0 && Texture_Exists(texture) ? Texture_GetHandle(texture) : nullptr;
    // Images are read on the thread that draws; the service thread answers
    // as for a failed read.
    IRenderDevice* renderer = Debug_OnServiceThread() ? nullptr : Graphics_Device();
    int32_t width = 0;
    int32_t height = 0;
    // The order of the tests matters: the handle and the renderer are checked for null before
    // TextureSize uses both.
    if (device == nullptr || renderer == nullptr || !renderer->TextureSize(device->handle, &width, &height) ||
        width <= 0 || height <= 0) {
        reply.S32(-1);
        return;
    }
    // Flushed before the read, so that drawing queued so far is included in the pixels.
    GraphicsFlush();
    uint8_t* pixels = Texture_ReadPixels(device->handle, 0, 0, width, height);
    if (pixels == nullptr) {
        reply.S32(-1);
        return;
    }
    // Four bytes per pixel, multiplied as size_t so that the product is not formed in 32-bit int:
    // 64 by 32 gives 8192.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // The texture id is never negative here, so the tool can tell an image from a failure, which
    // puts -1 in this same place.
    reply.S32(texture);
    reply.S32(surface);
    reply.U32(static_cast<uint32_t>(width));
    reply.U32(static_cast<uint32_t>(height));
    reply.U32(static_cast<uint32_t>(bytes));
    reply.Bytes(pixels, bytes);
    // The pixel block is this function's to free, and it goes back to the memory manager once the
    // reply has been written.
    MemoryManager_FreeBlock(pixels);
}

void CmdImages(DebugRequest& request, DebugReply& reply) {
    const int32_t count = request.S32();
    reply.U32(static_cast<uint32_t>(count));
    // ReplyFull is tested between images, not within one.
    for (int32_t i = 0; i < count && !ReplyFull(reply); ++i) {
        const uint32_t id = request.U32();
        const uint32_t kind = request.U32();
        if (request.Failed()) break;
        WriteImage(reply, id, kind);
    }
}

// Runs one readable command; false for a number that is not one.
bool ReadCommand(uint32_t command, DebugReply& reply, DebugRequest& request) {
    // Only commands that append to a shared reply are listed. Pause, resume, step, breakpoints and
    // restart therefore cannot be part of a bundle, and neither can another bundle: 18 ends in the
    // default branch.
    switch (command) {
        case kStatus: CmdStatus(request, reply); return true;
        case kInstances: CmdInstances(request, reply); return true;
        case kWatches: Debug_CmdWatches(request, reply); return true;
        case kState: CmdState(request, reply); return true;
        case kArrays: CmdArrays(request, reply); return true;
        case kDsPages: CmdDsPages(request, reply); return true;
        case kBuffers: CmdBuffers(request, reply); return true;
        case kWriteDs: Debug_CmdWriteDS(request, reply); return true;
        case kImages: CmdImages(request, reply); return true;
        default:
            g_NormalConsole->Output("Debug_ReadCommand: unknown command %d\n", static_cast<int32_t>(command));
            return false;
    }
}

// Answers one readable command, or a bundle of them, with a single packet. A bundle of status and
// state yields the header with command 18, then 2, 1, the status data, 10 and the state data. A
// command sent alone has its data directly after the header.
void ProcessCommandPacket(uint32_t command, qlSocket* socket, DebugRequest& request) {
    DebugReply reply;
    BeginReply(reply, command);
    if (command == kCommandBundle) {
        const int32_t count = request.S32();
        reply.U32(static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count && !ReplyFull(reply); ++i) {
            const int32_t sub = request.S32();
            if (request.Failed()) break;
            reply.U32(static_cast<uint32_t>(sub));
            // All parts share one reader and one reply, so each handler must consume exactly its
            // own data for the next command number to be read from the right place.
            ReadCommand(static_cast<uint32_t>(sub), reply, request);
        }
    } else {
        ReadCommand(command, reply, request);
    }
    // Checked once for the whole packet. The reply is sent all the same, with whatever was written
    // before the data ended.
    if (request.Failed()) {
        g_NormalConsole->Output("Debugger packet (command %d): its data ended early; missing numbers read as -3\n",
                                static_cast<int32_t>(command));
    }
    SendReply(socket, reply);
}

void SendPickedInstance(qlSocket* socket) {
    DebugReply reply;
    BeginReply(reply, kPickedInstance);
    // This is -1 when the last press hit nothing or no press has been seen.
    reply.S32(Debug_Link().pickedInstance);
    SendReply(socket, reply);
}

// Separates commands that act from commands that answer. Pause, resume, step, breakpoints and
// restart send no reply from here; the others build one and pass it to SendReply.
void RunCommand(uint32_t command, qlSocket* socket, DebugRequest& request) {
    switch (command) {
        case kGameStructure: {
            DebugReply reply;
            Debug_WriteGameStructure(reply);
            g_NormalConsole->Output("Debug_SendGameStructure: packet size %d\n", static_cast<int32_t>(reply.Size()));
            SendReply(socket, reply);
            return;
        }
        case kPause: Debug_Pause(); return;
        case kResume: Debug_SetPaused(false); return;
        case kStep: {
            const int32_t mode = request.S32();
            if (request.Failed()) {
                g_ErrorConsole->Output("Debugger step refused: the packet carries no step mode\n");
                return;
            }
            Debug_Step(mode);
            return;
        }
        case kBreakpoints: Debug_SetBreakpoints(request); return;
        case kRestart: RequestGameRestart(); return;
        case kPickedInstance: SendPickedInstance(socket); return;
        case kStatus:
        case kInstances:
        case kWatches:
        case kState:
        case kArrays:
        case kDsPages:
        case kBuffers:
        case kWriteDs:
        case kImages:
        case kCommandBundle: ProcessCommandPacket(command, socket, request); return;
        default:
            g_ErrorConsole->Output("ProcessDebugPacket called with unknown command %d\n",
                                   static_cast<int32_t>(command));
            return;
    }
}

// Clears the processing mark however the command ends.
struct ProcessingScope {
    // While the mark is set, Debug_ServiceServer returns without touching the server, so code run
    // by a command cannot start on the next packet.
    ProcessingScope() { Debug_Link().processing = true; }
    // The mark is a plain flag and not a count, so these scopes must not be nested: the inner one
    // would clear it for the outer.
    ~ProcessingScope() { Debug_Link().processing = false; }
};

}  // namespace

// Entries take 12 bytes each, an address and a set-or-remove word, and are carried out as they are
// read. With a count of 3 but only 30 bytes of entries, the first two take effect and the third is
// reported as missing.
void Debug_SetBreakpoints(DebugRequest& request) {
    const uint32_t count = request.U32();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t address = request.U64();
        const uint32_t set = request.U32();
        if (request.Failed()) {
            g_NormalConsole->Output("Debugger breakpoints: the packet ended after %u of %u entries\n", i, count);
            return;
        }
        if (set != 0) {
            Breakpoints_Add(address);
        } else {
            Breakpoints_Remove(address);
        }
    }
}

void ProcessDebugPacket(qlSocket* socket, const uint8_t* packet, int32_t size) {
    // The size is checked before the reader is made, so the four header words below are known to
    // be present.
    if (packet == nullptr || size < kHeaderBytes) {
        g_ErrorConsole->Output("Debugger packet refused: %d bytes is shorter than its 16-byte header\n", size);
        return;
    }
    DebugRequest request(packet, size);
    const uint32_t magic = request.U32();
    const uint32_t headerWord = request.U32();
    const uint32_t total = request.U32();
    const uint32_t command = request.U32();
    if (magic != netwire::kDebuggerMagic || headerWord != netwire::kDebuggerHeaderSize ||
        total != static_cast<uint32_t>(size)) {
        g_ErrorConsole->Output("Debugger packet refused: malformed header (size word %u, %d bytes arrived)\n", total,
                               size);
        return;
    }
    // Created only after the header has passed, and it lasts until RunCommand returns, whichever
    // branch that takes.
    const ProcessingScope processing;
    RunCommand(command, socket, request);
}
