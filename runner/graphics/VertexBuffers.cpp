/*
 * Gives game code its vertex buffers: blocks of bytes filled one vertex element at a time, then
 * drawn or moved to the device. A buffer goes from vertex_begin, which sets `builder`, through the
 * writers to vertex_end, which hands that format on to `contents`; submitting and freezing need
 * `contents`. Ids are positions in the g_Buffers table, so they stay the same while the table
 * grows. The writers, submit and freeze exist in two forms, and VertexBuilder_SelectChecked binds
 * one form or the other to the shared names.
 */
#include "graphics/VertexBuffers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/BufferVertexSource.h"
#include "graphics/Shaders.h"
#include "graphics/Textures.h"
#include "graphics/VertexFormats.h"

namespace {

constexpr int32_t kFirstTableSlots = 32;

// The position in the table is the id game code holds, so entries must not be shifted; a deleted
// buffer leaves a null slot behind. The unique_ptr keeps a CVertexBuffer at its address when the
// vector grows.
std::vector<std::unique_ptr<CVertexBuffer>> g_Buffers;

// Returns void so that a built-in can report and leave in one statement, with the result it set
// beforehand.
void Fatal(const char* message) { Code_Error_Report(message, true); }

bool IsReal(const CTaggedValue& value) { return value.Kind() == KIND_REAL; }

bool AllReal(int32_t argc, const CTaggedValue* args) {
    return std::all_of(args, args + argc, [](const CTaggedValue& value) { return IsReal(value); });
}

// A number argument; other kinds, and arguments beyond the count, read as 0.
double NumberAt(int32_t argc, const CTaggedValue* args, int32_t index) {
    if (index >= argc) return 0.0;
    return IsReal(args[index]) ? args[index].real : Arg_NumberOf(args[index]).value_or(0.0);
}

// A missing or non-number argument reads as 0, which can also be a real id, so the checked
// routines test the count and kinds before calling this.
CVertexBuffer* BufferAt(int32_t argc, const CTaggedValue* args, int32_t index) {
    return VertexBuffer_Get(DoubleToInt32(NumberAt(argc, args, index)));
}

// Null covers both a missing buffer and a frozen one, so callers report the two cases with the
// same message. The writers, begin, end and freeze all go through here, because a frozen buffer
// has no data block left to work on.
CVertexBuffer* WritableBuffer(int32_t argc, const CTaggedValue* args) {
    CVertexBuffer* buffer = BufferAt(argc, args, 0);
    return buffer != nullptr && !buffer->frozen ? buffer : nullptr;
}

// Grows the data block to capacity + capacity / 2 + stride, keeping its bytes.
void GrowForVertex(CVertexBuffer* buffer, uint32_t stride) {
    // The added stride makes room for a vertex even when the capacity is tiny. With 256 bytes and
    // a stride of 20 the block becomes 256 + 128 + 20 = 404. The resize may move the block, so
    // pointers into it do not survive this call.
    buffer->capacity += buffer->capacity / 2 + stride;
    buffer->data.resize(buffer->capacity);
}

// ---- the vertex writers ----

enum class Encoding : uint8_t { Floats, ColourAlpha, Argb, Bytes };

// One writer built-in. argCount counts the buffer id too, so vertex_position_3d with 4 arguments
// carries 3 values; Encode relies on that difference.
struct WriterRow {
    const char* name;
    int32_t argCount;
    VertexElementType type;
    int32_t usage;  // 0: any usage
    Encoding encoding;
};

// The position of a row is the template argument of its two writer routines. Type and encoding
// must agree on the byte count: a Floats row writes argCount - 1 floats, so Float3 goes with 4
// arguments. A usage other than 0 ties the writer to elements of that usage.
constexpr WriterRow kWriters[] = {
    {"vertex_position", 3, VertexElementType::Float2, 1, Encoding::Floats},
    {"vertex_position_3d", 4, VertexElementType::Float3, 1, Encoding::Floats},
    {"vertex_colour", 3, VertexElementType::Colour, 2, Encoding::ColourAlpha},
    {"vertex_argb", 2, VertexElementType::Colour, 2, Encoding::Argb},
    {"vertex_texcoord", 3, VertexElementType::Float2, 4, Encoding::Floats},
    {"vertex_normal", 4, VertexElementType::Float3, 3, Encoding::Floats},
    {"vertex_float1", 2, VertexElementType::Float1, 0, Encoding::Floats},
    {"vertex_float2", 3, VertexElementType::Float2, 0, Encoding::Floats},
    {"vertex_float3", 4, VertexElementType::Float3, 0, Encoding::Floats},
    {"vertex_float4", 5, VertexElementType::Float4, 0, Encoding::Floats},
    {"vertex_ubyte4", 5, VertexElementType::UByte4, 0, Encoding::Bytes},
};

// The 16 bytes hold the largest case, four floats; a Floats row with more than 5 arguments would
// overrun them.
struct EncodedElement {
    uint8_t bytes[16] = {};
    uint32_t size = 0;
};

void PutWord(EncodedElement* out, uint32_t word) {
    std::memcpy(out->bytes, &word, 4);
    out->size = 4;
}

// The colour's red (low byte) and blue swap places; alpha goes on top.
uint32_t ArgbOf(double colour, double alpha) {
    // With colour 255 and alpha 1 the result is 0xFFFF0000: the low byte moves up to bits 16 to 23
    // and 255 fills the top. The masks drop any colour bits above the low 24.
    const auto bgr = static_cast<uint32_t>(DoubleToInt64(colour));
    // Clamped before the shift: alpha 2 gives 510 and then 255, and a negative alpha gives 0.
    const int64_t alphaByte = std::clamp<int64_t>(DoubleToInt64(alpha * 255.0), 0, 255);
    return (static_cast<uint32_t>(alphaByte) << 24) | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// Arguments are read through NumberAt, so a short argument list in the unchecked set fills the
// remaining values with 0 instead of reading past the end of args.
EncodedElement Encode(const WriterRow& row, int32_t argc, const CTaggedValue* args) {
    EncodedElement out;
    switch (row.encoding) {
        case Encoding::Floats: {
            const int32_t count = row.argCount - 1;
            for (int32_t i = 0; i < count; ++i) {
                const auto value = static_cast<float>(NumberAt(argc, args, i + 1));
                std::memcpy(out.bytes + 4 * i, &value, 4);
            }
            out.size = static_cast<uint32_t>(count) * 4;
            break;
        }
        case Encoding::ColourAlpha:
            PutWord(&out, ArgbOf(NumberAt(argc, args, 1), NumberAt(argc, args, 2)));
            break;
        case Encoding::Argb:
            // The value is used as it stands, alpha included. The 64-bit step keeps numbers above
            // INT32_MAX, such as 4278190080 (0xFF000000), whole before the cast to 32 bits.
            PutWord(&out, static_cast<uint32_t>(DoubleToInt64(NumberAt(argc, args, 1))));
            break;
        case Encoding::Bytes:
            for (int32_t i = 0; i < 4; ++i) {
                // Keeps the low eight bits and does not clamp: 258 becomes 2 and -1 becomes 255.
                out.bytes[i] = static_cast<uint8_t>(DoubleToInt64(NumberAt(argc, args, i + 1)) & 0xFF);
            }
            out.size = 4;
            break;
    }
    return out;
}

bool Matches(const WriterRow& row, const VertexFormatElement& element) {
    return element.type == row.type && (row.usage == 0 || element.usage == row.usage);
}

// The checked set: every call validated against the builder format; elements
// of a vertex in any order, each once.
template <size_t Row>
void F_VertexWriteChecked(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const WriterRow& row = kWriters[Row];
    TaggedValue_SetReal(&result, 0.0);
    if (argc != row.argCount) return Fatal("VERTEX BUILDER: Illegal argument count");
    if (!AllReal(argc, args)) return Fatal("VERTEX BUILDER: Illegal argument type");
    CVertexBuffer* buffer = WritableBuffer(argc, args);
    if (buffer == nullptr) return Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
    const CVertexFormat* format = buffer->builder;
    if (format == nullptr) return Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    // Room is checked once, at the first element of a vertex, and for the whole stride, because
    // the elements may come in any order and land anywhere inside it. The sum is 64-bit so that it
    // cannot wrap. With a capacity of 256 and a stride of 20, the thirteenth vertex needs 240 + 20
    // = 260 bytes and grows the block.
    if (buffer->writtenMask == 0 && uint64_t{buffer->writeOffset} + format->stride > buffer->capacity) {
        GrowForVertex(buffer, format->stride);
    }
    const VertexFormatElement* chosen = nullptr;
    bool anyMatch = false;
    // Takes the first matching element not yet written in this vertex. In a format with two Float2
    // texture coordinates, the first vertex_texcoord call fills one and the second the other; a
    // third, while other elements are still missing, reports that the element is already written.
    for (const VertexFormatElement& element : format->elements) {
        if (!Matches(row, element)) continue;
        anyMatch = true;
        if ((buffer->writtenMask & element.bit) == 0) {
            chosen = &element;
            break;
        }
    }
    if (chosen == nullptr) {
        return Fatal(anyMatch ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                              : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    }
    buffer->writtenMask |= chosen->bit;
    const EncodedElement encoded = Encode(row, argc, args);
    // writeOffset stays at the start of the vertex until all its elements are in, so each element
    // is placed by its own offset.
    std::memcpy(buffer->data.data() + buffer->writeOffset + chosen->offset, encoded.bytes, encoded.size);
    // Three elements have the bits 1, 2 and 4 and the mask 7, so the vertex is complete when
    // writtenMask reaches 7. Clearing it lets the next vertex start and lets vertex_end accept the
    // buffer.
    if (buffer->writtenMask == format->mask) {
        buffer->writtenMask = 0;
        buffer->writeOffset += format->stride;
        ++buffer->vertexCount;
    }
}

// The unchecked set: the bytes appended at the write offset.
template <size_t Row>
void F_VertexWriteUnchecked(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    CVertexBuffer* buffer = WritableBuffer(argc, args);
    // A missing, frozen or not yet begun buffer makes the call do nothing, without the report the
    // checked writers give.
    if (buffer == nullptr || buffer->builder == nullptr) return;
    const EncodedElement encoded = Encode(kWriters[Row], argc, args);
    // Here writeOffset moves after every element, so room is checked per element. Elements must
    // come in the format's order, since nothing places them by offset.
    if (uint64_t{buffer->writeOffset} + encoded.size > buffer->capacity) GrowForVertex(buffer, buffer->builder->stride);
    std::memcpy(buffer->data.data() + buffer->writeOffset, encoded.bytes, encoded.size);
    buffer->writeOffset += encoded.size;
    // Counting calls stands in for the mask: with three elements in the format, every third call
    // completes a vertex, whatever was written.
    if (++buffer->elementCounter >= buffer->elementsPerVertex) {
        buffer->elementCounter = 0;
        ++buffer->vertexCount;
    }
}

// ---- submitting and freezing ----

constexpr int32_t kLastCheckedPrimitive = 5;
constexpr int32_t kLastPrimitive = 6;

// Callers must have made sure that `contents` is set and the primitive is in range. A negative
// texture draws with a null device texture.
void Submit(const CVertexBuffer& buffer, int32_t primitive, int32_t texture) {
    const DeviceTexture* device = texture >= 0 ? Texture_GetHandle(texture) : nullptr;
    const auto kind = static_cast<PrimitiveKind>(primitive);
    // The data block of a frozen buffer is empty, so this branch has to come before the size test
    // below, which would turn the draw away.
    if (buffer.frozen) {
        DrawVertexBufferRecord(kind, static_cast<int32_t>(buffer.vertexCount), device, buffer.device);
        return;
    }
    const auto code = static_cast<uint32_t>(buffer.contents->id);
    const auto count = static_cast<int32_t>(std::min<uint32_t>(buffer.vertexCount, INT32_MAX));
    const size_t bytes = size_t{static_cast<uint32_t>(count)} * buffer.contents->stride;
    // The copy below reads `bytes` from the block, so vertices that claim more than it holds are
    // not drawn. With no vertices there is nothing to reserve.
    if (count == 0 || bytes > buffer.data.size()) return;
    void* vertices = ReserveVertices(kind, device, code, count);
    if (vertices != nullptr) std::memcpy(vertices, buffer.data.data(), bytes);
}

void F_VertexSubmitChecked(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The result stays -1 after a successful draw as well.
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 3) return Fatal("vertex_submit: Illegal argument count");
    // The texture argument has its own conversion instead of the IsReal test of the other two; an
    // empty result counts as a wrong type.
    const std::optional<int32_t> texture = Shader_TextureArgument(args[2]);
    if (!IsReal(args[0]) || !IsReal(args[1]) || !texture) return Fatal("vertex_submit: Illegal argument type");
    const CVertexBuffer* buffer = BufferAt(argc, args, 0);
    if (buffer == nullptr) return Fatal("vertex_submit: Illegal vertex buffer specified.");
    if (buffer->contents == nullptr) return Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
    const int32_t primitive = DoubleToInt32(args[1].real);
    if (primitive < 1 || primitive > kLastCheckedPrimitive) return Fatal("vertex_submit: Primitive type error.");
    Submit(*buffer, primitive, *texture);
}

void F_VertexSubmitUnchecked(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    const CVertexBuffer* buffer = BufferAt(argc, args, 0);
    const std::optional<int32_t> texture = argc > 2 ? Shader_TextureArgument(args[2]) : std::nullopt;
    const int32_t primitive = DoubleToInt32(NumberAt(argc, args, 1));
    if (buffer == nullptr || buffer->contents == nullptr || primitive < 1 || primitive > kLastPrimitive) return;
    // A texture argument that is missing or cannot be converted becomes -1, so the draw still
    // happens, without a texture.
    Submit(*buffer, primitive, texture.value_or(-1));
}

// A device copy of the finished contents; the data block goes.
void Freeze(CVertexBuffer* buffer) {
    // Without finished contents there is no format to create the device buffer with, so the buffer
    // stays writable and nothing is reported.
    if (buffer->contents == nullptr) return;
    const uint32_t stride = buffer->contents->stride;
    // A device buffer holds at least one vertex: an empty buffer freezes too.
    const auto capacity = static_cast<int32_t>(std::clamp<uint32_t>(buffer->vertexCount, 1, INT32_MAX));
    VertexBufferRecord_Create(&buffer->device, static_cast<uint32_t>(buffer->contents->id), capacity, 0);
    // Only whole vertices are uploaded, not the spare capacity: 100 vertices of 20 bytes give 2000
    // bytes. The minimum with the block's size keeps the upload from reading past its end.
    const uint64_t bytes = std::min<uint64_t>(uint64_t{buffer->vertexCount} * stride, buffer->data.size());
    VertexBufferRecord_Upload(&buffer->device, buffer->data.data(), static_cast<int32_t>(std::min<uint64_t>(bytes, INT32_MAX)));
    // The block is emptied only after the upload has been given its bytes. vertexCount, capacity
    // and contents stay, because later draws and the count and size queries still read them.
    buffer->frozen = true;
    buffer->data = {};
}

void F_VertexFreezeChecked(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 1) return Fatal("vertex_freeze: Illegal argument count");
    if (!IsReal(args[0])) return Fatal("vertex_freeze: Illegal argument type");
    CVertexBuffer* buffer = WritableBuffer(argc, args);
    if (buffer == nullptr) return Fatal("vertex_freeze: Illegal vertex buffer specified.");
    // While the builder is open, vertexCount belongs to the new fill but `contents` may still be
    // the format of the previous one, so the two cannot be frozen together.
    if (buffer->builder != nullptr) return Fatal("vertex_freeze: must end the vertex builder first");
    Freeze(buffer);
}

void F_VertexFreezeUnchecked(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    CVertexBuffer* buffer = WritableBuffer(argc, args);
    if (buffer != nullptr && buffer->builder == nullptr) Freeze(buffer);
}

// ---- the buffer built-ins ----

// Checks the count and that every argument is a real; false after the report.
bool CheckArgs(const char* name, int32_t argc, const CTaggedValue* args, int32_t expected) {
    const std::string prefix = std::string(name) + ": ";
    // The count is compared first. Once this returns true, callers may index args up to expected -
    // 1 and read `.real` directly.
    if (argc != expected) {
        Fatal((prefix + "Illegal argument count").c_str());
        return false;
    }
    if (!AllReal(argc, args)) {
        Fatal((prefix + "Illegal argument type").c_str());
        return false;
    }
    return true;
}

void F_VertexCreateBuffer(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 0) return Fatal("vertex_create_buffer: Illegal argument count");
    TaggedValue_SetReal(&result, VertexBuffer_Create(kVertexBufferDefaultBytes));
}

void F_VertexCreateBufferExt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CheckArgs("vertex_create_buffer", argc, args, 1)) return;
    // Both limits are applied in 64 bits, before the cast: a request of 100 bytes or a negative
    // one gives 256, and a huge one gives INT32_MAX.
    const int64_t size = std::max<int64_t>(DoubleToInt64(args[0].real), kVertexBufferMinimumBytes);
    TaggedValue_SetReal(&result, VertexBuffer_Create(static_cast<uint32_t>(std::min<int64_t>(size, INT32_MAX))));
}

void F_VertexDeleteBuffer(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CheckArgs("vertex_delete_buffer", argc, args, 1)) return;
    const int32_t id = DoubleToInt32(args[0].real);
    CVertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) return Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
    // The device buffer is given back before the object that records it is destroyed.
    // VertexBuffer_Get has just found this id, so it can index the table; the slot turns null and
    // the id may be handed out again.
    VertexBufferRecord_Release(&buffer->device);
    g_Buffers[static_cast<size_t>(id)].reset();
}

void F_VertexBegin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CheckArgs("vertex_begin", argc, args, 2)) return;
    CVertexBuffer* buffer = WritableBuffer(argc, args);
    if (buffer == nullptr) return Fatal("vertex_begin: Illegal vertex buffer specified.");
    const CVertexFormat* format = VertexFormat_Get(DoubleToInt32(args[1].real));
    if (format == nullptr) return Fatal("vertex_create_buffer: Illegal vertex format specified");
    // Beginning again drops the earlier vertices but keeps the data block at its grown size. Both
    // partial-vertex trackers are reset, so either writer set can follow.
    buffer->writeOffset = 0;
    buffer->vertexCount = 0;
    buffer->elementCounter = 0;
    buffer->writtenMask = 0;
    buffer->builder = format;
    buffer->elementsPerVertex = static_cast<uint32_t>(format->elements.size());
    TaggedValue_SetReal(&result, 0.0);
}

void F_VertexEnd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CheckArgs("vertex_end", argc, args, 1)) return;
    CVertexBuffer* buffer = WritableBuffer(argc, args);
    if (buffer == nullptr) return Fatal("vertex_end: Illegal vertex buffer specified.");
    // The checked writers leave writtenMask nonzero only partway through a vertex, so this refuses
    // to finish on one that lacks elements.
    if (buffer->writtenMask != 0) return Fatal("vertex_end: Must finish writing vertex before end.");
    // Moving the format from `builder` to `contents` is what lets submit and freeze accept the
    // buffer, and what makes the writers refuse it until the next vertex_begin.
    buffer->contents = buffer->builder;
    buffer->builder = nullptr;
    TaggedValue_SetReal(&result, 0.0);
}

void F_VertexGetNumber(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CheckArgs("vertex_get_number", argc, args, 1)) return;
    const CVertexBuffer* buffer = BufferAt(argc, args, 0);
    if (buffer == nullptr) return Fatal("vertex_get_number: specified vertex buffer doesn't exists");
    TaggedValue_SetReal(&result, buffer->vertexCount);
}

void F_VertexGetBufferSize(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    const CVertexBuffer* buffer = VertexBuffer_Get(Arg_ReadInt(args, 0));
    if (buffer == nullptr) {
        VM_Error("Vertex Buffer index is out of range");
        return;
    }
    // This is the size of the block, not the bytes written. It is unchanged by freezing, since
    // Freeze leaves capacity alone.
    TaggedValue_SetReal(&result, buffer->capacity);
}

// A new buffer holding `size` bytes of vertices of the format, copied by `copy`.
template <typename CopyFn>
int32_t CreateFilled(const CVertexFormat& format, uint32_t capacity, uint32_t size, uint32_t vertices, CopyFn copy) {
    // An id just created is certain to resolve, so the pointer needs no test. `copy` gets a bare
    // pointer and must write no more than `capacity` bytes.
    const int32_t id = VertexBuffer_Create(capacity);
    CVertexBuffer* buffer = VertexBuffer_Get(id);
    copy(buffer->data.data());
    buffer->vertexCount = vertices;
    buffer->writeOffset = size;
    // With `contents` set and `builder` still null, the buffer is in the state vertex_end leaves,
    // ready to be submitted or frozen at once.
    buffer->contents = &format;
    // Size -1 turns off the bounds check in the swap, so the callers' vertex count times the
    // stride has to fit in the block.
    VertexFormat_SwapBytes(format, buffer->data.data(), static_cast<int32_t>(vertices), 0, -1, false);
    return id;
}

// The data buffer and the format of the from-buffer built-ins; false after the report.
bool FromBufferSources(const char* name, int32_t argc, const CTaggedValue* args, int32_t expected, IBuffer** source,
                       const CVertexFormat** format) {
    if (!CheckArgs(name, argc, args, expected)) return false;
    const std::string prefix = std::string(name) + ": ";
    *source = Buffer_Get(DoubleToInt32(args[0].real));
    if (*source == nullptr) {
        Fatal((prefix + "specified buffer doesn't exists").c_str());
        return false;
    }
    *format = VertexFormat_Get(DoubleToInt32(args[1].real));
    if (*format == nullptr) {
        Fatal((prefix + "specified vertex format doesn't exist").c_str());
        return false;
    }
    return true;
}

void F_VertexCreateBufferFromBuffer(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                    CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    IBuffer* source = nullptr;
    const CVertexFormat* format = nullptr;
    if (!FromBufferSources("vertex_create_buffer_from_buffer", argc, args, 2, &source, &format)) return;
    // A negative used size counts as 0. With 100 used bytes and a stride of 24 the buffer gets 4
    // vertices; the last 4 bytes are copied too but belong to no vertex.
    const auto used = static_cast<uint32_t>(std::max(source->UsedSize(), 0));
    // A format without elements holds no whole vertex.
    const uint32_t vertices = format->stride > 0 ? used / format->stride : 0;
    const uint32_t capacity = std::max(used, kVertexBufferMinimumBytes);
    TaggedValue_SetReal(&result, CreateFilled(*format, capacity, used, vertices, [&](uint8_t* into) {
                            if (used > 0) std::memcpy(into, source->Data(), used);
                        }));
}

void F_VertexCreateBufferFromBufferExt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                       CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    IBuffer* source = nullptr;
    const CVertexFormat* format = nullptr;
    if (!FromBufferSources("vertex_create_buffer_from_buffer_ext", argc, args, 4, &source, &format)) return;
    const int64_t count = DoubleToInt64(args[3].real);
    const int64_t size = count * format->stride;
    if (count < 0 || size > INT32_MAX) {
        return Fatal("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
    }
    const int32_t offset = DoubleToInt32(args[2].real);
    // The capacity is exactly the size of the vertices, without the minimum the plain variant
    // applies: 10 vertices of 20 bytes give 200 bytes.
    const auto bytes = static_cast<uint32_t>(size);
    TaggedValue_SetReal(&result, CreateFilled(*format, bytes, bytes, static_cast<uint32_t>(count), [&](uint8_t* into) {
                            Buffer_CopyMemory(into, static_cast<int32_t>(bytes), source->Data(), source->Size(), offset,
                                              static_cast<int32_t>(bytes), 0, false, source->Kind() == eBuffer_Wrap);
                        }));
}

struct SwitchedRow {
    const char* name;
    BuiltinFn checked;
    BuiltinFn unchecked;
    int32_t argCount;
};

// Instantiates both writer templates for each index of kWriters at compile time, because the
// built-in signature has no parameter that could tell a shared routine which row it serves.
template <size_t... Rows>
constexpr auto WriterRows(std::index_sequence<Rows...>) {
    return std::array<SwitchedRow, sizeof...(Rows)>{
        SwitchedRow{kWriters[Rows].name, &F_VertexWriteChecked<Rows>, &F_VertexWriteUnchecked<Rows>,
                    kWriters[Rows].argCount}...};
}

constexpr auto kWriterRows = WriterRows(std::make_index_sequence<std::size(kWriters)>{});
constexpr SwitchedRow kSubmitRow{"vertex_submit", &F_VertexSubmitChecked, &F_VertexSubmitUnchecked, 3};
constexpr SwitchedRow kFreezeRow{"vertex_freeze", &F_VertexFreezeChecked, &F_VertexFreezeUnchecked, 1};

constexpr BuiltinRow kBufferRowsBefore[] = {
    {"vertex_create_buffer", &F_VertexCreateBuffer, 0},
    {"vertex_create_buffer_ext", &F_VertexCreateBufferExt, 1},
    {"vertex_delete_buffer", &F_VertexDeleteBuffer, 1},
    {"vertex_begin", &F_VertexBegin, 2},
    {"vertex_end", &F_VertexEnd, 1},
};

constexpr BuiltinRow kBufferRowsAfter[] = {
    {"vertex_get_number", &F_VertexGetNumber, 1},
    {"vertex_get_buffer_size", &F_VertexGetBufferSize, 1},
    {"vertex_create_buffer_from_buffer", &F_VertexCreateBufferFromBuffer, 2},
    {"vertex_create_buffer_from_buffer_ext", &F_VertexCreateBufferFromBufferExt, 4},
};

// The one walk over the switchable names, used both to register and to rebind them, so a row added
// to kWriters takes part in both.
template <typename Visit>
void ForEachSwitched(Visit visit) {
    for (const SwitchedRow& row : kWriterRows) visit(row);
    visit(kSubmitRow);
    visit(kFreezeRow);
}

}  // namespace

bool VertexBuffer_ViewForBuffers(int32_t id, VertexBufferView* out) {
    const CVertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) return false;
    out->data = buffer->frozen ? nullptr : buffer->data.data();
    out->dataSize = static_cast<int64_t>(buffer->data.size());
    out->vertexCount = buffer->vertexCount;
    // The stride is 0 until there are finished contents, so readers should look at hasFormat
    // before dividing by it.
    out->stride = buffer->contents != nullptr ? buffer->contents->stride : 0;
    out->frozen = buffer->frozen;
    out->hasFormat = buffer->contents != nullptr;
    return true;
}

CVertexBuffer* VertexBuffer_Get(int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= g_Buffers.size()) return nullptr;
    return g_Buffers[static_cast<size_t>(id)].get();
}

int32_t VertexBuffer_Create(uint32_t capacity) {
    auto slot = std::find(g_Buffers.begin(), g_Buffers.end(), nullptr);
    // A full table doubles: 32 slots become 64 and slot 32, the first new one, is taken. Its index
    // is saved beforehand because the resize invalidates iterators.
    if (slot == g_Buffers.end()) {
        const size_t first = g_Buffers.size();
        g_Buffers.resize(first == 0 ? kFirstTableSlots : first * 2);
        slot = g_Buffers.begin() + static_cast<ptrdiff_t>(first);
    }
    *slot = std::make_unique<CVertexBuffer>();
    (*slot)->capacity = capacity;
    (*slot)->data.resize(capacity);
    return static_cast<int32_t>(slot - g_Buffers.begin());
}

void VertexBuffer_ReleaseDeviceBuffers() {
    for (const std::unique_ptr<CVertexBuffer>& buffer : g_Buffers) {
        if (buffer != nullptr) VertexBufferRecord_Release(&buffer->device);
    }
}

void VertexBuffer_FreeAll() {
    // Device buffers go first, while the records that name them still exist.
    VertexBuffer_ReleaseDeviceBuffers();
    g_Buffers.clear();
    g_Buffers.shrink_to_fit();
}

// The two sets track an unfinished vertex in different fields, writtenMask and elementCounter, so
// a switch belongs between vertices.
void VertexBuilder_SelectChecked(bool checked) {
    ForEachSwitched([checked](const SwitchedRow& row) {
        Code_Function_Replace(row.name, checked ? row.checked : row.unchecked);
    });
}

void InitVertexBufferFunctions() {
    Code_Function_RegisterRows(kBufferRowsBefore);
    // The checked routines are the ones registered, so they are in force until
    // VertexBuilder_SelectChecked(false) rebinds the names.
    ForEachSwitched([](const SwitchedRow& row) { Code_Function_Register(row.name, row.checked, row.argCount); });
    Code_Function_RegisterRows(kBufferRowsAfter);
}
