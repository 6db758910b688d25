/*
 * Lets game code assemble vertex formats element by element and keeps the finished ones in a table
 * looked up by id. One format at a time is under construction in g_Formats.building: begin opens
 * it, the adders append to it, and end gives it an id, moves it to the table and declares it on
 * the render device. Drawing code calls VertexFormat_PrepareForDraw, which repeats the declaration
 * when the device has changed. The byte swapping at the end follows a format's element layout to
 * reverse each four-byte component in vertex data.
 */
#include "graphics/VertexFormats.h"

#include <memory>
#include <string>

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/CommonRoutines.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "graphics/GraphicsDevice.h"

namespace {

constexpr int32_t kLastUsage = 14;

// An id is kVertexFormatIdBase plus a position in `formats`, so formats are not removed one by
// one. The unique_ptr keeps each format at its address while the vector grows, which matters
// because vertex buffers hold plain pointers to them.
struct FormatTable {
    std::vector<std::unique_ptr<CVertexFormat>> formats;
    std::unique_ptr<CVertexFormat> building;  // between begin and end
    uint32_t nextBit = 0;                     // 0 once 32 elements were added
};

FormatTable g_Formats;

void Report(const std::string& message) { Code_Error_Report(message.c_str(), false); }

bool AllReal(int32_t argc, const CTaggedValue* args) {
    for (int32_t i = 0; i < argc; ++i) {
        if (args[i].Kind() != KIND_REAL) return false;
    }
    return true;
}

// The checks every element adder makes first; false after the report.
bool CanAddElement(const char* name, int32_t argc, int32_t expected) {
    const std::string prefix = std::string(name) + "(): ";
    if (argc != expected) {
        Report(prefix + "Illegal argument count");
        return false;
    }
    // This test has to come before the one on nextBit, which is also 0 when no format is being
    // built and would then report too many elements.
    if (g_Formats.building == nullptr) {
        Report(prefix + "haven't started a new format.");
        return false;
    }
    if (g_Formats.nextBit == 0) {
        Report(prefix + "Too many elements");
        return false;
    }
    return true;
}

// nextBit runs alongside the bits VertexFormat_AddElement assigns and serves only as the limit:
// starting at 1, the 32nd shift pushes it out to 0, and CanAddElement refuses a 33rd element.
void AddToBuilding(VertexElementType type, int32_t usage) {
    VertexFormat_AddElement(g_Formats.building.get(), type, usage);
    g_Formats.nextBit <<= 1;
}

struct FixedElementRow {
    const char* name;
    VertexElementType type;
    VertexElementUsage usage;
};

// The adders of a fixed element, one routine per row.
constexpr FixedElementRow kFixedElements[] = {
    {"vertex_format_add_position", VertexElementType::Float2, VertexElementUsage::Position},
    {"vertex_format_add_position_3d", VertexElementType::Float3, VertexElementUsage::Position},
    {"vertex_format_add_normal", VertexElementType::Float3, VertexElementUsage::Normal},
    {"vertex_format_add_colour", VertexElementType::Colour, VertexElementUsage::Colour},
    {"vertex_format_add_textcoord", VertexElementType::Float2, VertexElementUsage::TexCoord},
};

template <size_t Row>
void F_VertexFormatAddFixed(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1.0);
    const FixedElementRow& row = kFixedElements[Row];
    if (!CanAddElement(row.name, argc, 0)) return;
    AddToBuilding(row.type, static_cast<int32_t>(row.usage));
}

// The result is -1 on success too, as with the adders; only vertex_format_end returns an id.
void F_VertexFormatBegin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 0) {
        Report("vertex_format_begin(): Illegal argument count");
        return;
    }
    if (g_Formats.building != nullptr) {
        Report("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    g_Formats.building = std::make_unique<CVertexFormat>();
    g_Formats.nextBit = 1;
}

void F_VertexFormatAddCustom(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 2) {
        Report("vertex_format_add_custom(): Illegal argument count");
        return;
    }
    if (!AllReal(argc, args)) {
        Report("vertex_format_add_custom(): incorrect formats.");
        return;
    }
    if (!CanAddElement("vertex_format_add_custom", argc, 2)) return;
    const int32_t type = DoubleToInt32(args[0].real);
    const int32_t usage = DoubleToInt32(args[1].real);
    // Size 0 marks an unknown type, so 1 to 6 pass and 0 or 7 are refused. This must precede the
    // cast to VertexElementType below.
    if (VertexElement_Size(type) == 0) {
        Report("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < 1 || usage > kLastUsage) {
        Report("vertex_format_add_custom(): illegal usage");
        return;
    }
    AddToBuilding(static_cast<VertexElementType>(type), usage);
}

void F_VertexFormatEnd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 0) {
        Report("vertex_format_end(): Illegal argument count");
        return;
    }
    if (g_Formats.building == nullptr) {
        Report("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    // The plain pointer is taken before the move, which leaves `building` null and so allows the
    // next vertex_format_begin.
    CVertexFormat* format = g_Formats.building.get();
    // The size is read before the push, so it is the position the format is about to get: the
    // third format gets the base plus 2.
    format->id = kVertexFormatIdBase + static_cast<int32_t>(g_Formats.formats.size());
    g_Formats.formats.push_back(std::move(g_Formats.building));
    g_Formats.nextBit = 0;
    // Comes after the id is set, because the declaration is made under that id.
    VertexFormat_CreateDeclaration(format);
    TaggedValue_SetReal(&result, format->id);
}

// The template arguments are positions in kFixedElements, so the order there and the names here
// must stay in step.
constexpr BuiltinRow kVertexFormatRows[] = {
    {"vertex_format_begin", &F_VertexFormatBegin, 0},
    {"vertex_format_add_position", &F_VertexFormatAddFixed<0>, 0},
    {"vertex_format_add_position_3d", &F_VertexFormatAddFixed<1>, 0},
    {"vertex_format_add_normal", &F_VertexFormatAddFixed<2>, 0},
    {"vertex_format_add_colour", &F_VertexFormatAddFixed<3>, 0},
    {"vertex_format_add_textcoord", &F_VertexFormatAddFixed<4>, 0},
    {"vertex_format_add_custom", &F_VertexFormatAddCustom, 2},
    {"vertex_format_end", &F_VertexFormatEnd, 0},
};

// Four-byte components of one element.
uint32_t ComponentsOf(VertexElementType type) {
    switch (type) {
        case VertexElementType::Float1: return 1;
        case VertexElementType::Float2: return 2;
        case VertexElementType::Float3: return 3;
        case VertexElementType::Float4: return 4;
        // Both are handled as one four-byte word, so swapping reverses all four bytes together.
        case VertexElementType::Colour:
        case VertexElementType::UByte4: return 1;
    }
    return 0;
}

}  // namespace

uint32_t VertexElement_Size(int32_t type) {
    switch (type) {
        case 1: return 4;
        case 2: return 8;
        case 3: return 12;
        case 4: return 16;
        case 5:
        case 6: return 4;
        default: return 0;
    }
}

CVertexFormat* VertexFormat_Get(int32_t id) {
    if (id < kVertexFormatIdBase) return nullptr;
    const auto index = static_cast<size_t>(id - kVertexFormatIdBase);
    return index < g_Formats.formats.size() ? g_Formats.formats[index].get() : nullptr;
}

// Codes above INT32_MAX are turned away before the cast to a signed id. The result 0 means there
// is no such format, or one without elements.
uint32_t VertexFormat_Stride(uint32_t formatCode) {
    const CVertexFormat* format = formatCode <= INT32_MAX ? VertexFormat_Get(static_cast<int32_t>(formatCode)) : nullptr;
    return format != nullptr ? format->stride : 0;
}

// The stride so far is the offset of the new element. Adding Float3, Colour and Float2 gives the
// offsets 0, 12 and 16, the bits 1, 2 and 4, the mask 7 and a stride of 24.
void VertexFormat_AddElement(CVertexFormat* format, VertexElementType type, int32_t usage) {
    const uint32_t bit = format->elements.empty() ? 1u : format->elements.back().bit << 1;
    format->elements.push_back({format->stride, type, usage, bit});
    format->mask |= bit;
    format->stride += VertexElement_Size(static_cast<int32_t>(type));
}

void VertexFormat_CreateDeclaration(CVertexFormat* format) {
    IRenderDevice* device = Graphics_Device();
    // With no device yet, declaredOn is left alone, so VertexFormat_PrepareForDraw can make the
    // declaration once there is one.
    if (device == nullptr) return;
    uint32_t usageCounts[kLastUsage + 1] = {};
    std::vector<DeviceVertexElement> declaration;
    declaration.reserve(format->elements.size());
    for (const VertexFormatElement& element : format->elements) {
        // Elements of the same usage are numbered from 0 in order, so two texture coordinates get
        // 0 and 1. A usage outside the counter array, negative ones included, is counted in slot 0
        // to stay within it.
        const uint32_t usage = static_cast<uint32_t>(element.usage) <= kLastUsage ? static_cast<uint32_t>(element.usage) : 0;
        declaration.push_back({element.offset, element.type, element.usage, usageCounts[usage]++});
    }
    device->DeclareVertexFormat(static_cast<uint32_t>(format->id), format->stride, declaration.data(),
                                static_cast<uint32_t>(declaration.size()));
    format->declaredOn = device;
}

void VertexFormat_PrepareForDraw(uint32_t formatCode) {
    if (!VertexFormat_IsCustom(formatCode) || formatCode > INT32_MAX) return;
    CVertexFormat* format = VertexFormat_Get(static_cast<int32_t>(formatCode));
    // A matching device means the declaration is already there, so the usual draw costs one lookup
    // and one comparison.
    if (format != nullptr && format->declaredOn != Graphics_Device()) VertexFormat_CreateDeclaration(format);
}

void VertexFormat_SwapBytes(const CVertexFormat& format, uint8_t* data, int32_t count, int32_t start, int32_t size,
                            bool wrap) {
    if (Platform_IsBigEndian()) VertexFormat_SwapBytesAlways(format, data, count, start, size, wrap);
}

void VertexFormat_SwapBytesAlways(const CVertexFormat& format, uint8_t* data, int32_t count, int32_t start,
                                  int32_t size, bool wrap) {
    const int64_t stride = format.stride;
    // A negative size means the extent is unknown, so `start` and `count` are taken as given;
    // wrapping needs a size and is refused without one.
    if (data == nullptr || stride == 0 || count <= 0 || (size < 0 && wrap)) return;
    int64_t vertices = count;
    int64_t position = start;
    if (size >= 0 && !wrap) {
        if (start < 0 || start > size) return;
        // Only whole vertices between start and size are swapped: size 100, start 10 and stride 12
        // leave 90 bytes, so at most 7.
        vertices = std::min<int64_t>(vertices, (int64_t{size} - start) / stride);
    } else if (size > 0) {
        // No more vertices than fit in the block once, because a byte reached a second time around
        // would be swapped back.
        vertices = std::min<int64_t>(vertices, size / stride);
        // The second remainder brings a negative start into range: -4 in a block of 100 becomes
        // 96.
        position = ((int64_t{start} % size) + size) % size;
    } else if (size == 0) {
        return;
    }
    auto at = [&](int64_t offset) -> uint8_t& {
        const int64_t index = position + offset;
        return data[wrap && size > 0 ? index % size : index];
    };
    for (int64_t vertex = 0; vertex < vertices; ++vertex) {
        for (const VertexFormatElement& element : format.elements) {
            for (uint32_t component = 0; component < ComponentsOf(element.type); ++component) {
                const int64_t base = vertex * stride + element.offset + component * 4;
                // Exchanging the outer pair and the inner pair turns the bytes 11 22 33 44 into 44
                // 33 22 11. Each byte is looked up through `at`, since a component may straddle
                // the end of a wrapping block.
                std::swap(at(base), at(base + 3));
                std::swap(at(base + 1), at(base + 2));
            }
        }
    }
}

// Vertex buffers keep plain pointers to these formats, so none of them may be used with its old
// format after this. Ids start from the base again.
void VertexFormat_FreeAll() {
    g_Formats.formats.clear();
    g_Formats.formats.shrink_to_fit();
    g_Formats.building.reset();
    g_Formats.nextBit = 0;
}

void InitVertexFormatFunctions() { Code_Function_RegisterRows(kVertexFormatRows); }
