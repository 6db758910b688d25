// The built-ins that turn vertex-buffer contents into buffers: a new buffer made
// from all or part of a vertex buffer, and a copy into an existing buffer. The
// vertex bytes are copied as they are (the runner is little-endian only).
#include <algorithm>
#include <string>

#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "ds/internal/BufferBuiltinArgs.h"
#include "ds/BufferFunctions.h"
#include "ds/BufferVertexSource.h"
#include "core/HookCensus.h"

namespace {

VertexBufferLookupFn g_Lookup = nullptr;
HOOK_CENSUS_TABLE(g_Lookup, "ds.VertexBufferLookup", lookup);

constexpr int32_t kMaxAlignment = 1024;
constexpr char kCreateFailed[] = "buffer_create_from_vertex_buffer: Error occurred created buffer";

// The errors of one built-in all start with its name.
struct VertexBuiltin {
    const char* prefix;

    void Report(const char* text) const { Code_Error_Report((std::string(prefix) + text).c_str(), false); }

    bool CheckArgs(int32_t argc, const CTaggedValue* args, int32_t expected) const {
        if (argc != expected) {
            Report("Illegal argument count");
            return false;
        }
        for (int32_t i = 0; i < expected; ++i) {
            if (args[i].kind != KIND_REAL) {
                Report("Illegal argument type");
                return false;
            }
        }
        return true;
    }
};

constexpr VertexBuiltin kCreate{"buffer_create_from_vertex_buffer: "};
constexpr VertexBuiltin kCreateExt{"buffer_create_from_vertex_buffer_ext: "};
constexpr VertexBuiltin kCopy{"buffer_copy_from_vertex_buffer: "};

// The bytes of `vertices` vertices from `first` on, never beyond the data block.
struct VertexRange {
    int64_t offset;
    int64_t bytes;
};

// The whole vertex data as the buffers see it: never more than the block holds.
int64_t VertexDataBytes(const VertexBufferView& view) {
    return std::min<int64_t>(int64_t{view.stride} * view.vertexCount, view.dataSize);
}

VertexRange RangeOf(const VertexBufferView& view, int64_t first, int64_t vertices) {
    const int64_t available = VertexDataBytes(view);
    const int64_t offset = std::min(int64_t{view.stride} * first, available);
    return {offset, std::min(int64_t{view.stride} * vertices, available - offset)};
}

// The vertex buffer of a creating built-in, checked as they check it; the
// alignment too. False after the report.
bool FindSourceForCreate(const VertexBuiltin& builtin, const CTaggedValue* args, VertexBufferView* view) {
    if (!Buffer_LookUpVertexBuffer(BufferArg_Int(args[0]), view)) {
        builtin.Report("Specified vertex buffer doesn't exist.");
        return false;
    }
    if (view->frozen) {
        builtin.Report("Can't create buffer from frozen vertex buffer.");
        return false;
    }
    if (view->vertexCount == 0 || !view->hasFormat) {
        builtin.Report("Can't create buffer from empty vertex buffer.");
        return false;
    }
    const int32_t alignment = BufferArg_Int(args[2]);
    if (alignment < 1 || alignment > kMaxAlignment) {
        builtin.Report("Illegal alignment size");
        return false;
    }
    return true;
}

// The vertices asked for, clipped to those that remain after `first`; false
// after the report when the count or the first vertex names none.
bool ClipVertices(const VertexBuiltin& builtin, const VertexBufferView& view, int32_t first, int32_t* count) {
    if (*count < 1) {
        builtin.Report("Specified number of verts invalid.");
        return false;
    }
    if (first < 0 || static_cast<uint32_t>(first) >= view.vertexCount) {
        builtin.Report("Specified start vertex out of range.");
        return false;
    }
    *count = static_cast<int32_t>(std::min<int64_t>(*count, int64_t{view.vertexCount} - first));
    return true;
}

// A new buffer holding the range; the result is its handle.
void CreateFromRange(CTaggedValue& result, const VertexBufferView& view, VertexRange range, int32_t kind,
                     int32_t alignment) {
    if (range.bytes > INT32_MAX - kMaxAlignment) {
        Code_Error_Report(kCreateFailed, false);
        return;
    }
    const int32_t handle = Buffer_Create(static_cast<int32_t>(range.bytes), kind, alignment);
    TaggedValue_SetReal(&result, handle);
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer == nullptr) {
        Code_Error_Report(kCreateFailed, false);
        return;
    }
    const int32_t bytes = static_cast<int32_t>(range.bytes);
    Buffer_CopyMemoryIn(buffer, view.data + range.offset, bytes, 0, bytes, 0, false, false, false);
}

}  // namespace

void Buffer_SetVertexBufferLookup(VertexBufferLookupFn lookup) {
    g_Lookup = lookup;
}

bool Buffer_LookUpVertexBuffer(int32_t id, VertexBufferView* out) {
    *out = VertexBufferView{};
    return g_Lookup != nullptr && g_Lookup(id, out);
}

void F_BufferCreateFromVertexBuffer(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                    CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    VertexBufferView view;
    if (!kCreate.CheckArgs(argc, args, 3) || !FindSourceForCreate(kCreate, args, &view)) return;
    CreateFromRange(result, view, RangeOf(view, 0, view.vertexCount), BufferArg_Int(args[1]), BufferArg_Int(args[2]));
}

void F_BufferCreateFromVertexBufferExt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                       CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    VertexBufferView view;
    if (!kCreateExt.CheckArgs(argc, args, 5) || !FindSourceForCreate(kCreateExt, args, &view)) return;
    const int32_t first = BufferArg_Int(args[3]);
    int32_t count = BufferArg_Int(args[4]);
    if (!ClipVertices(kCreateExt, view, first, &count)) return;
    CreateFromRange(result, view, RangeOf(view, first, count), BufferArg_Int(args[1]), BufferArg_Int(args[2]));
}

void F_BufferCopyFromVertexBuffer(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                  CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!kCopy.CheckArgs(argc, args, 5)) return;
    VertexBufferView view;
    if (!Buffer_LookUpVertexBuffer(BufferArg_Int(args[0]), &view)) {
        kCopy.Report("Illegal Vertex Buffer Index");
        return;
    }
    if (view.frozen) {
        kCopy.Report("Can't copy from frozen vertex buffer.");
        return;
    }
    if (view.vertexCount == 0 || !view.hasFormat) {
        kCopy.Report("Can't copy from empty vertex buffer.");
        return;
    }
    const int32_t first = BufferArg_Int(args[1]);
    int32_t count = BufferArg_Int(args[2]);
    if (!ClipVertices(kCopy, view, first, &count)) return;
    IBuffer* destination = Buffer_Get(BufferArg_Int(args[3]));
    if (destination == nullptr) {
        kCopy.Report("Illegal Destination Buffer Index");
        return;
    }
    const int64_t sourceBytes = VertexDataBytes(view);
    const VertexRange range = RangeOf(view, first, count);
    if (sourceBytes > INT32_MAX || range.bytes < 1) return;
    const bool grow = destination->Kind() == eBuffer_Grow || destination->Size() == 0;
    Buffer_CopyMemoryIn(destination, view.data, static_cast<int32_t>(sourceBytes), static_cast<int32_t>(range.offset),
                        static_cast<int32_t>(range.bytes), BufferArg_Int(args[4]), grow,
                        destination->Kind() == eBuffer_Wrap, false);
}
