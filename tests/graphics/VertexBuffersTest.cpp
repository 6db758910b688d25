// Vertex formats and vertex buffers through their built-ins, on the recording
// device: format layouts and their declarations, the checked and unchecked
// writers, submitting, freezing and buffers made from data buffers.
#include "DrawingTestSupport.h"

#include <cstring>
#include <string>

#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "core/ProcessExit.h"
#include "ds/BufferHandles.h"
#include "ds/BufferVertexSource.h"
#include "graphics/VertexBuffers.h"
#include "graphics/VertexFormats.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "support/RegisteredRows.h"

namespace {

// The id the first format gets; later formats count up from it. Tests rely on this only because
// TearDown() frees all formats, so each test starts counting anew.
constexpr int32_t kFirstFormat = 16777216;

// Drives the vertex built-ins by name, as a program would, and looks at three things: the value
// returned, the text sent to the error console and the calls recorded by the device. Formats,
// buffers and error state are global, so the fixture has to reset them around each test.
class VertexBuffersTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The table is emptied first so that it holds just the rows of the two Init calls, in that
        // order, which the registration test compares one by one.
        Code_Function_FreeTable();
        InitVertexFormatFunctions();
        InitVertexBufferFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        // An empty exit hook, together with the dialogs being off, lets a fatal error report
        // return to the test instead of ending the process or waiting for a user.
        Process_SetExitHook([](int) {});
    }
    void TearDown() override {
        // Runs before the base class's TearDown(), because a frozen vertex buffer owns a buffer on
        // the recording device and has to release it while that device is still in place.
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        Buffer_FreeAll();
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = true;
        Process_SetExitHook(nullptr);
        TaggedValue_Release(&result);
        DrawingTest::TearDown();
    }

    // Runs one built-in and returns its result as a number. The result is set to -99 beforehand,
    // so a built-in that leaves it untouched can be told from one that returns 0 or -1. The full
    // value stays in the member for tests that look at it afterwards.
    double Call(const char* name, std::initializer_list<CallArg> args = {}) {
        Code_Aborting = false;  // each fatal report here is one the test expects
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        std::vector<CTaggedValue> values;
        for (const CallArg& arg : args) values.push_back(arg.value());
        CallBuiltinByName(name, values, result);
        return result.real;
    }

    // A format made of the named adders, in order; its id.
    int32_t MakeFormat(std::initializer_list<const char*> adders) {
        Call("vertex_format_begin");
        for (const char* adder : adders) Call(adder);
        return static_cast<int32_t>(Call("vertex_format_end"));
    }
    // The stride is 12 bytes: two floats for the position at offset 0 and a four-byte colour at
    // offset 8. The byte counts in many tests below follow from this.
    int32_t PositionColourFormat() { return MakeFormat({"vertex_format_add_position", "vertex_format_add_colour"}); }

    // A buffer holding one triangle of position + colour vertices; its id.
    int32_t Triangle(int32_t format) {
        // The buffer is closed with vertex_end, so it can be submitted or frozen at once. It holds
        // 3 * 12 = 36 bytes of vertices, with x values 0, 10 and 20.
        const auto buffer = static_cast<int32_t>(Call("vertex_create_buffer"));
        Call("vertex_begin", {buffer, format});
        for (int i = 0; i < 3; ++i) {
            Call("vertex_position", {buffer, 10.0 * i, 20.0});
            Call("vertex_colour", {buffer, 0x0000FF, 1.0});
        }
        Call("vertex_end", {buffer});
        return buffer;
    }

    // Looks for the text anywhere in what has been reported since the last ForgetErrors().
    // Messages pile up, so a test expecting the same message twice has to forget the first one in
    // between.
    bool Said(const std::string& text) const { return errors.text.find(text) != std::string::npos; }
    void ForgetErrors() {
        errors.text.clear();
        Code_Aborting = false;
    }

    // Holds the last built-in's result. It may own memory, so it is released before being
    // overwritten and once more in TearDown().
    CTaggedValue result = TaggedValue_Real(0);
    CapturingConsole errors{g_ErrorConsole};
};

// Each row pairs a name with its argument count. The order matters as well: the format functions
// come first because SetUp() registers them first. Names are compared as spelled, with "textcoord"
// in the format adder and "texcoord" in the writer.
TEST_F(VertexBuffersTest, RowsAreRegisteredInTheirOrderWithTheirCounts) {
    const RegisteredRow rows[] = {
        {"vertex_format_begin", 0}, {"vertex_format_add_position", 0}, {"vertex_format_add_position_3d", 0},
        {"vertex_format_add_normal", 0}, {"vertex_format_add_colour", 0}, {"vertex_format_add_textcoord", 0},
        {"vertex_format_add_custom", 2}, {"vertex_format_end", 0},
        {"vertex_create_buffer", 0}, {"vertex_create_buffer_ext", 1}, {"vertex_delete_buffer", 1},
        {"vertex_begin", 2}, {"vertex_end", 1},
        {"vertex_position", 3}, {"vertex_position_3d", 4}, {"vertex_colour", 3}, {"vertex_argb", 2},
        {"vertex_texcoord", 3}, {"vertex_normal", 4}, {"vertex_float1", 2}, {"vertex_float2", 3},
        {"vertex_float3", 4}, {"vertex_float4", 5}, {"vertex_ubyte4", 5},
        {"vertex_submit", 3}, {"vertex_freeze", 1}, {"vertex_get_number", 1}, {"vertex_get_buffer_size", 1},
        {"vertex_create_buffer_from_buffer", 2}, {"vertex_create_buffer_from_buffer_ext", 4},
    };
    ExpectRegisteredRows(rows);
}

TEST_F(VertexBuffersTest, FormatsGetConsecutiveIdsAndElementsLieBackToBack) {
    struct Case {
        std::initializer_list<const char*> adders;
        uint32_t stride;
        std::vector<uint32_t> offsets;
    };
    // Offsets are running sums of the element sizes: 8 for a 2D position, 12 for a 3D position or
    // a normal, 4 for a colour, 8 for a texture coordinate. The second format gives 0, 12, 24, 28
    // and ends at 28 + 8 = 36.
    const Case cases[] = {
        {{"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_textcoord"}, 20, {0, 8, 12}},
        {{"vertex_format_add_position_3d", "vertex_format_add_normal", "vertex_format_add_colour",
          "vertex_format_add_textcoord"},
         36,
         {0, 12, 24, 28}},
    };
    int32_t expectedId = kFirstFormat;
    for (const Case& c : cases) {
        const int32_t id = MakeFormat(c.adders);
        EXPECT_EQ(id, expectedId++);
        const CVertexFormat* format = VertexFormat_Get(id);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->stride, c.stride);
        ASSERT_EQ(format->elements.size(), c.offsets.size());
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(format->elements[i].offset, c.offsets[i]);
            // Each element has one bit, given by its place in the format and not by its type or
            // usage, so two elements of the same usage stay distinct.
            EXPECT_EQ(format->elements[i].bit, 1u << i);
        }
    }
    // One id below the first, the next one not yet given out, and 0 must each give null and not a
    // neighbouring format.
    EXPECT_EQ(VertexFormat_Get(kFirstFormat - 1), nullptr);
    EXPECT_EQ(VertexFormat_Get(expectedId), nullptr);
    EXPECT_EQ(VertexFormat_Get(0), nullptr);
}

TEST_F(VertexBuffersTest, FormatBuildingErrorsAreReportedAndLeaveTheFormatAsItWas) {
    struct Case {
        const char* builtin;
        std::vector<CallArg> args;
        // True if a format is to be opened before the faulty call. It separates errors in the
        // arguments from those caused by the missing vertex_format_begin.
        bool started;
        const char* message;
    };
    // Each custom row has a single fault, so its message is unambiguous: {0, 1} and {7, 1} have a
    // bad type with a good usage, {1, 0} and {1, 15} a good type with a bad usage. {1, 1} is valid
    // and fails only because no format is open.
    const Case cases[] = {
        {"vertex_format_add_position", {}, false, "vertex_format_add_position(): haven't started a new format."},
        {"vertex_format_end", {}, false, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {"vertex_format_begin", {}, true, "vertex_format_begin(): Can't start a new format, still creating another one."},
        {"vertex_format_add_normal", {1}, true, "vertex_format_add_normal(): Illegal argument count"},
        {"vertex_format_add_custom", {1}, true, "vertex_format_add_custom(): Illegal argument count"},
        {"vertex_format_add_custom", {"x", 1}, true, "vertex_format_add_custom(): incorrect formats."},
        {"vertex_format_add_custom", {1, 1}, false, "vertex_format_add_custom(): haven't started a new format."},
        {"vertex_format_add_custom", {0, 1}, true, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {7, 1}, true, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {1, 0}, true, "vertex_format_add_custom(): illegal usage"},
        {"vertex_format_add_custom", {1, 15}, true, "vertex_format_add_custom(): illegal usage"},
    };
    for (const Case& c : cases) {
        ForgetErrors();
        if (c.started) {
            Call("vertex_format_begin");
            // Puts one known element of 8 bytes into the format. The stride checked at the end
            // would differ if the refused call had added anything.
            Call("vertex_format_add_position");
        }
        // Repeats the body of Call(), which takes an initializer_list and so cannot be given the
        // case's vector of arguments.
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        std::vector<CTaggedValue> values;
        for (const CallArg& arg : c.args) values.push_back(arg.value());
        CallBuiltinByName(c.builtin, values, result);
        EXPECT_TRUE(Said(c.message)) << c.message << " / said: " << errors.text;
        EXPECT_EQ(result.real, -1.0) << c.builtin;
        if (c.started) {
            // Ending must still work after the error, which shows that the refused call left the
            // open format usable. That includes a second vertex_format_begin, which must not
            // replace the first.
            const int32_t id = static_cast<int32_t>(Call("vertex_format_end"));
            ASSERT_NE(VertexFormat_Get(id), nullptr);
            EXPECT_EQ(VertexFormat_Get(id)->stride, 8u) << c.message;
        }
    }
}

TEST_F(VertexBuffersTest, TheThirtyThirdElementIsTooMany) {
    Call("vertex_format_begin");
    // 32 is the limit because each element needs its own bit in a 32-bit mask. The last one
    // accepted takes bit 31, and the mask is then 0xFFFFFFFF. The named adders obey the same limit
    // as the custom one.
    for (int i = 0; i < 32; ++i) Call("vertex_format_add_custom", {1, 5});
    EXPECT_TRUE(errors.text.empty()) << errors.text;
    Call("vertex_format_add_custom", {1, 5});
    EXPECT_TRUE(Said("vertex_format_add_custom(): Too many elements"));
    Call("vertex_format_add_colour");
    EXPECT_TRUE(Said("vertex_format_add_colour(): Too many elements"));
    const CVertexFormat* format = VertexFormat_Get(static_cast<int32_t>(Call("vertex_format_end")));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->elements.size(), 32u);
    EXPECT_EQ(format->mask, 0xFFFFFFFFu);
}

TEST_F(VertexBuffersTest, TheDeviceLearnsTheLayoutWithUsageIndicesCountedPerUsage) {
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    Call("vertex_format_add_textcoord");
    // The two texture coordinate sets share usage 4, so they must get usage indices 0 and 1. The
    // last element has another usage and starts again at 0. Its offset is 8 + 8 + 8 = 24, and its
    // 4 bytes bring the stride to 28.
    Call("vertex_format_add_custom", {2, 4});  // a second texture coordinate set
    Call("vertex_format_add_custom", {5, 2});
    const auto id = static_cast<uint32_t>(Call("vertex_format_end"));
    const std::vector<DeviceCall> declarations = device.CallsOf(DeviceCallKind::DeclareVertexFormat);
    ASSERT_EQ(declarations.size(), 1u);
    EXPECT_EQ(declarations[0].a, id);
    EXPECT_EQ(declarations[0].b, 28u);
    // Asserted, not just expected, because the copy below reads four elements out of the recorded
    // bytes.
    ASSERT_EQ(declarations[0].c, 4u);
    std::vector<DeviceVertexElement> elements(4);
    std::memcpy(elements.data(), declarations[0].bytes.data(), sizeof(DeviceVertexElement) * 4);
    const uint32_t offsets[] = {0, 8, 16, 24};
    const int32_t usages[] = {1, 4, 4, 2};
    const uint32_t indices[] = {0, 0, 1, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(elements[i].offset, offsets[i]);
        EXPECT_EQ(elements[i].usage, usages[i]);
        EXPECT_EQ(elements[i].usageIndex, indices[i]);
    }
}

TEST_F(VertexBuffersTest, CheckedWritersTakeElementsInAnyOrderButEachOnce) {
    const int32_t format = PositionColourFormat();
    const auto buffer = static_cast<int32_t>(Call("vertex_create_buffer"));
    EXPECT_EQ(Call("vertex_begin", {buffer, format}), 0.0);
    // The colour is written before the position, yet it must land at offset 8: a checked writer
    // finds the place of its element from the format, not from the order of calls. The vertex
    // counts once both elements are there.
    Call("vertex_colour", {buffer, 0xFF, 1.0});
    Call("vertex_position", {buffer, 1.5, 2.5});
    EXPECT_TRUE(errors.text.empty()) << errors.text;
    EXPECT_EQ(Call("vertex_get_number", {buffer}), 1.0);
    const CVertexBuffer* record = VertexBuffer_Get(buffer);
    float xy[2];
    uint32_t colour = 0;
    std::memcpy(xy, record->data.data(), 8);
    std::memcpy(&colour, record->data.data() + 8, 4);
    EXPECT_EQ(xy[0], 1.5f);
    EXPECT_EQ(xy[1], 2.5f);
    // Colour 0xFF has red in its lowest byte. The stored word has red in bits 16 to 23 and the
    // alpha of 1.0 as 0xFF on top, giving 0xFFFF0000.
    EXPECT_EQ(colour, 0xFFFF0000u);

    Call("vertex_position", {buffer, 0, 0});
    // The second vertex has its position but no colour, so writing the position again is refused.
    // For the same reason vertex_end is refused and the buffer stays open, which is why the normal
    // is then rejected for its type. The unfinished vertex is never counted.
    Call("vertex_position", {buffer, 0, 0});
    EXPECT_TRUE(Said("VERTEX BUILDER: element already written, must write the whole vertex first\n\n"));
    Call("vertex_end", {buffer});
    EXPECT_TRUE(Said("vertex_end: Must finish writing vertex before end."));
    Call("vertex_normal", {buffer, 0, 0, 1});
    EXPECT_TRUE(Said("VERTEX BUILDER: Vertex format does not contain selected type.\n\n"));
    EXPECT_EQ(Call("vertex_get_number", {buffer}), 1.0);
}

TEST_F(VertexBuffersTest, CheckedWriterErrorsComeInTheirOrder) {
    const int32_t format = PositionColourFormat();
    const auto buffer = static_cast<int32_t>(Call("vertex_create_buffer"));
    struct Case {
        std::vector<CallArg> args;
        const char* message;
    };
    // Each row gets past the checks of the rows above it and fails at the next: argument count,
    // argument type, buffer id, and last the missing vertex_begin. Moving a check in the writers
    // would change which message appears.
    const Case cases[] = {
        {{buffer, 1}, "VERTEX BUILDER: Illegal argument count"},
        {{buffer, "1", 2}, "VERTEX BUILDER: Illegal argument type"},
        {{buffer + 5, 1, 2}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {{buffer, 1, 2}, "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
    };
    for (const Case& c : cases) {
        ForgetErrors();
        std::vector<CTaggedValue> values;
        for (const CallArg& arg : c.args) values.push_back(arg.value());
        CallBuiltinByName("vertex_position", values, result);
        // These calls do not go through Call(), so the abort flag set by the report has to be
        // cleared here.
        Code_Aborting = false;
        EXPECT_TRUE(Said(c.message)) << c.message << " / said: " << errors.text;
    }
    ForgetErrors();
    Call("vertex_begin", {buffer, 0});
    EXPECT_TRUE(Said("vertex_create_buffer: Illegal vertex format specified"));
    Call("vertex_begin", {buffer, format});
    Call("vertex_end", {buffer});
    // Freezing is final for writing. Afterwards vertex_begin and the writers both treat the buffer
    // as illegal, although its id still exists.
    Call("vertex_freeze", {buffer});
    ForgetErrors();
    Call("vertex_begin", {buffer, format});
    EXPECT_TRUE(Said("vertex_begin: Illegal vertex buffer specified."));
    Call("vertex_position", {buffer, 1, 2});
    EXPECT_TRUE(Said("VERTEX BUILDER: Illegal vertex buffer specified."));
}

TEST_F(VertexBuffersTest, ColourWordsSwapRedAndBlueAndClampAlpha) {
    const int32_t format = MakeFormat({"vertex_format_add_colour"});
    struct Case {
        const char* writer;
        std::vector<CallArg> values;
        uint32_t word;
    };
    // Red and blue trade places and alpha is scaled to 0..255, clamped and cut: 0.5 gives 127.5,
    // stored as 0x7F, while 1.5 becomes 0xFF and -1.0 becomes 0x00. So 0x123456 turns into
    // 0x00563412. The vertex_argb value is stored unchanged.
    const Case cases[] = {
        {"vertex_colour", {255, 0.5}, 0x7FFF0000u},
        {"vertex_colour", {0xFF0000, 1.0}, 0xFF0000FFu},
        {"vertex_colour", {0x00FF00, 1.5}, 0xFF00FF00u},
        {"vertex_colour", {0x123456, -1.0}, 0x00563412u},
        {"vertex_argb", {static_cast<double>(0x80112233u)}, 0x80112233u},
    };
    const auto buffer = static_cast<int32_t>(Call("vertex_create_buffer"));
    for (const Case& c : cases) {
        // Beginning again rewinds the buffer, even without a vertex_end in between, so each case's
        // word is found at byte 0.
        Call("vertex_begin", {buffer, format});
        // The buffer id goes in front, since the cases list only the arguments that follow it.
        std::vector<CTaggedValue> values{TaggedValue_Real(buffer)};
        for (const CallArg& arg : c.values) values.push_back(arg.value());
        CallBuiltinByName(c.writer, values, result);
        uint32_t word = 0;
        std::memcpy(&word, VertexBuffer_Get(buffer)->data.data(), 4);
        EXPECT_EQ(word, c.word) << c.writer;
    }
    EXPECT_TRUE(errors.text.empty()) << errors.text;
}

TEST_F(VertexBuffersTest, BuffersHaveAFloorSizeAndGrowByHalfPlusAVertex) {
    // Sizes under 256, negative ones included, are raised to 256, and a fraction is cut off, so
    // 1000.7 gives 1000.
    EXPECT_EQ(Call("vertex_get_buffer_size", {Call("vertex_create_buffer_ext", {10})}), 256.0);
    EXPECT_EQ(Call("vertex_get_buffer_size", {Call("vertex_create_buffer_ext", {-5})}), 256.0);
    EXPECT_EQ(Call("vertex_get_buffer_size", {Call("vertex_create_buffer_ext", {1000.7})}), 1000.0);

    const int32_t format = MakeFormat({"vertex_format_add_position_3d", "vertex_format_add_normal"});
    const auto buffer = static_cast<int32_t>(Call("vertex_create_buffer"));
    Call("vertex_begin", {buffer, format});
    // At 24 bytes a vertex, 1365 vertices take 32,760 of the default 32,768 bytes. Only 8 are
    // left, so this is the last vertex that fits without growing.
    for (int vertex = 1; vertex <= 1365; ++vertex) {
        Call("vertex_position_3d", {buffer, 1, 2, 3});
        Call("vertex_normal", {buffer, 0, 0, 1});
    }
    EXPECT_EQ(Call("vertex_get_buffer_size", {buffer}), 32768.0);
    Call("vertex_position_3d", {buffer, 1, 2, 3});
    // Growth comes with the first element of the vertex that does not fit, before its normal is
    // written. The new size is the old one plus half of it plus one vertex: 32,768 + 16,384 + 24 =
    // 49,176.
    EXPECT_EQ(Call("vertex_get_buffer_size", {buffer}), 49176.0);
    Call("vertex_normal", {buffer, 0, 0, 1});
    EXPECT_EQ(Call("vertex_get_number", {buffer}), 1366.0);
    EXPECT_TRUE(errors.text.empty()) << errors.text;

    ForgetErrors();
    Call("vertex_get_buffer_size", {buffer + 1});
    EXPECT_TRUE(Said("Vertex Buffer index is out of range"));
    EXPECT_EQ(result.real, -1.0);
}

// The unchecked writers verify neither the format nor the order of elements: bytes are appended at
// the write offset, and the vertex count is the number of writer calls divided by the number of
// elements in the format, rounded down.
TEST_F(VertexBuffersTest, UncheckedWritersAppendBytesAndCountElements) {
    VertexBuilder_SelectChecked(false);
    const int32_t format = PositionColourFormat();
    const auto buffer = static_cast<int32_t>(Call("vertex_create_buffer_ext", {256}));
    Call("vertex_position", {buffer, 1, 2});  // before vertex_begin: nothing
    Call("vertex_begin", {buffer, format});
    Call("vertex_colour", {buffer, 0xFF, 1.0});  // no format check: bytes go where the offset is
    Call("vertex_position", {buffer, 3, 4});
    EXPECT_EQ(Call("vertex_get_number", {buffer}), 1.0);
    // This is the third element written, and 3 / 2 still gives one vertex. It nevertheless takes
    // its full 8 bytes.
    Call("vertex_position", {buffer});  // missing values read as 0
    EXPECT_EQ(Call("vertex_get_number", {buffer}), 1.0);
    for (int i = 0; i < 80; ++i) Call("vertex_argb", {buffer, 7});
    const CVertexBuffer* record = VertexBuffer_Get(buffer);
    // The sum is 12 bytes for the first colour and position, 8 for the position without values and
    // 80 * 4 = 320 for the colours, 340 in all. That passes 256 once, so the buffer grew once by
    // half plus a vertex, to 396. The 83 elements make 83 / 2 = 41 vertices.
    EXPECT_EQ(record->writeOffset, 12u + 8u + 320u);
    EXPECT_EQ(record->capacity, 256u + 128u + 12u);
    EXPECT_EQ(record->vertexCount, 41u);
    uint32_t first = 0;
    std::memcpy(&first, record->data.data(), 4);
    // The colour was written first, so it lies at byte 0, where the format has its position. In
    // checked mode it would be at byte 8.
    EXPECT_EQ(first, 0xFFFF0000u);
    // In unchecked mode an unknown buffer id is passed over silently, both by a writer and by
    // vertex_submit.
    Call("vertex_position", {buffer + 3, 1, 2});
    Call("vertex_submit", {buffer + 3, 4, -1});
    EXPECT_TRUE(errors.text.empty()) << errors.text;

    // The same built-in name with the same bad id reports an error once checking is on again, so
    // the switch takes effect for functions already registered.
    VertexBuilder_SelectChecked(true);
    Call("vertex_position", {buffer + 3, 1, 2});
    EXPECT_TRUE(Said("VERTEX BUILDER: Illegal vertex buffer specified."));
}

TEST_F(VertexBuffersTest, SubmittingCopiesTheVerticesIntoOneDrawOfTheFormat) {
    const int32_t format = PositionColourFormat();
    const int32_t buffer = Triangle(format);
    Call("vertex_submit", {buffer, 4, -1});
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<uint32_t>(PrimitiveKind::TriangleList));
    // The format's id serves as the device's vertex format, so the draw finds the layout declared
    // when the format was ended.
    EXPECT_EQ(draws[0].b, static_cast<uint32_t>(format));
    EXPECT_EQ(draws[0].c, 3u);
    ASSERT_EQ(draws[0].bytes.size(), 36u);
    // The source buffer keeps its bytes after submitting, so it can be submitted again, as the end
    // of this test does.
    EXPECT_EQ(std::memcmp(draws[0].bytes.data(), VertexBuffer_Get(buffer)->data.data(), 36), 0);
    EXPECT_EQ(device.CallsOf(DeviceCallKind::DeclareVertexFormat).size(), 1u);

    ForgetErrors();
    Call("vertex_submit", {buffer, 6, -1});
    EXPECT_TRUE(Said("vertex_submit: Primitive type error."));
    const auto unfinished = static_cast<int32_t>(Call("vertex_create_buffer"));
    Call("vertex_submit", {unfinished, 4, -1});
    EXPECT_TRUE(Said("vertex_submit: Must finish with vertex_end() before submitting."));
    Call("vertex_submit", {buffer, 4, "page"});
    EXPECT_TRUE(Said("vertex_submit: Illegal argument type"));
    // The recorded calls are not cleared in this test, so a count of 1 means that none of the
    // three refused submissions drew anything.
    EXPECT_EQ(Draws().size(), 1u);

    VertexBuilder_SelectChecked(false);
    // The checked submit refused kind 6 above; the unchecked one takes it, which brings the total
    // to two draws.
    Call("vertex_submit", {buffer, 6, -1});
    EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(VertexBuffersTest, FrozenBuffersDrawFromTheDeviceWithoutCopying) {
    const int32_t format = PositionColourFormat();
    const int32_t buffer = Triangle(format);
    // The bytes are copied before freezing because the buffer's own data is emptied once it lives
    // on the device, and the recorded draws are compared with them later.
    const std::vector<uint8_t> bytes(VertexBuffer_Get(buffer)->data.begin(), VertexBuffer_Get(buffer)->data.begin() + 36);
    Call("vertex_freeze", {buffer});
    EXPECT_TRUE(VertexBuffer_Get(buffer)->frozen);
    EXPECT_TRUE(VertexBuffer_Get(buffer)->data.empty());
    EXPECT_EQ(device.LiveVertexBuffers(), 1u);
    Call("vertex_submit", {buffer, 5, -1});
    Call("vertex_submit", {buffer, 4, -1});
    // A frozen buffer does not pass through the vertex batch. Its draws are recorded as
    // DrawVertexBuffer calls, one for each submit.
    EXPECT_TRUE(Draws().empty());
    const std::vector<DeviceCall> drawn = device.CallsOf(DeviceCallKind::DrawVertexBuffer);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].a, static_cast<uint32_t>(PrimitiveKind::TriangleStrip));
    EXPECT_EQ(drawn[1].b, static_cast<uint32_t>(format));
    EXPECT_EQ(drawn[1].c, 3u);
    EXPECT_EQ(drawn[1].bytes, bytes);
    // The count and size must still be answered after freezing. They cannot be taken from the
    // data, which is empty by now, so the record has to keep them: 3 vertices and the default
    // 32,768 bytes.
    EXPECT_EQ(Call("vertex_get_number", {buffer}), 3.0);
    EXPECT_EQ(Call("vertex_get_buffer_size", {buffer}), 32768.0);

    Call("vertex_freeze", {buffer});
    EXPECT_TRUE(Said("vertex_freeze: Illegal vertex buffer specified."));
    const auto building = static_cast<int32_t>(Call("vertex_create_buffer"));
    Call("vertex_begin", {building, format});
    Call("vertex_freeze", {building});
    EXPECT_TRUE(Said("vertex_freeze: must end the vertex builder first"));

    // Deleting also frees the device's buffer. The emptied slot is then the next to be given out,
    // so an id kept by a program after deletion may later name a different buffer.
    Call("vertex_delete_buffer", {buffer});
    EXPECT_EQ(device.LiveVertexBuffers(), 0u);
    EXPECT_EQ(VertexBuffer_Get(buffer), nullptr);
    EXPECT_EQ(Call("vertex_create_buffer"), static_cast<double>(buffer));  // the slot is reused
    Call("vertex_delete_buffer", {buffer + 10});
    EXPECT_TRUE(Said("vertex_delete_buffer: Invalid vertex buffer specified"));
}

// Freezing with no vertices is allowed and marks the buffer frozen, but submitting it must send no
// draw and report no error.
TEST_F(VertexBuffersTest, AnEmptyFinishedBufferFreezesAndDrawsNothing) {
    const int32_t format = PositionColourFormat();
    const auto buffer = static_cast<int32_t>(Call("vertex_create_buffer"));
    Call("vertex_begin", {buffer, format});
    Call("vertex_end", {buffer});
    Call("vertex_freeze", {buffer});
    Call("vertex_submit", {buffer, 4, -1});
    EXPECT_TRUE(errors.text.empty()) << errors.text;
    EXPECT_TRUE(VertexBuffer_Get(buffer)->frozen);
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::DrawVertexBuffer).empty());
}

TEST_F(VertexBuffersTest, BuffersMadeFromDataBuffersTakeWholeVertices) {
    const int32_t format = MakeFormat({"vertex_format_add_position_3d"});
    const int32_t data = Buffer_Create(100, eBuffer_Grow, 1);
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    std::memcpy(Buffer_Get(data)->Data(), bytes.data(), 100);
    ASSERT_EQ(Buffer_Get(data)->UsedSize(), 100);

    const auto made = static_cast<int32_t>(Call("vertex_create_buffer_from_buffer", {data, format}));
    // 100 bytes hold 8 whole vertices of 12 bytes (96); the last 4 bytes do not count as a vertex.
    // They are copied all the same, as the comparison of 100 bytes shows, and the size is raised
    // to the floor of 256.
    EXPECT_EQ(Call("vertex_get_number", {made}), 8.0);
    EXPECT_EQ(Call("vertex_get_buffer_size", {made}), 256.0);
    EXPECT_EQ(std::memcmp(VertexBuffer_Get(made)->data.data(), bytes.data(), 100), 0);
    Call("vertex_submit", {made, 1, -1});
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].c, 8u);

    struct Case {
        BufferKind kind;
        int32_t offset;
        uint8_t firstByte;
    };
    // Each source byte holds its own index, so the first byte copied tells where reading began. A
    // fixed buffer uses offset 4 as it is and raises -20 to 0. A wrapping buffer of 128 bytes
    // takes 130 as 130 - 128 = 2.
    const Case cases[] = {{eBuffer_Fixed, 4, 4}, {eBuffer_Fixed, -20, 0}, {eBuffer_Wrap, 130, 2}, {eBuffer_Wrap, 120, 120}};
    for (const Case& c : cases) {
        const int32_t source = Buffer_Create(128, c.kind, 1);
        std::vector<uint8_t> pattern(128);
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i);
        std::memcpy(Buffer_Get(source)->Data(), pattern.data(), 128);
        const auto ext = static_cast<int32_t>(Call("vertex_create_buffer_from_buffer_ext", {source, format, c.offset, 2}));
        const CVertexBuffer* record = VertexBuffer_Get(ext);
        ASSERT_NE(record, nullptr);
        // Exactly 2 * 12 bytes: with an explicit vertex count the floor of 256 does not apply.
        EXPECT_EQ(record->capacity, 24u);
        EXPECT_EQ(record->vertexCount, 2u);
        EXPECT_EQ(record->data[0], c.firstByte) << c.offset;
        // From offset 120 the source has 8 bytes left (120 to 127), so the ninth byte copied must
        // be byte 0 again.
        if (c.kind == eBuffer_Wrap && c.offset == 120) { EXPECT_EQ(record->data[8], 0) << "wraps round the end"; }
    }

    ForgetErrors();
    Call("vertex_create_buffer_from_buffer", {data + 40, format});
    EXPECT_TRUE(Said("vertex_create_buffer_from_buffer: specified buffer doesn't exists"));
    Call("vertex_create_buffer_from_buffer_ext", {data, format + 3, 0, 1});
    EXPECT_TRUE(Said("vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist"));
}

// The view points into the vertex buffer's own data and is no copy. It has to be looked up again
// after a change: freezing empties that data, and a new lookup then gives null with the frozen
// flag set. An unused id makes the lookup return false.
TEST_F(VertexBuffersTest, TheBufferBuiltinsSeeTheVertexBuffer) {
    const int32_t buffer = Triangle(PositionColourFormat());
    VertexBufferView view;
    ASSERT_TRUE(Buffer_LookUpVertexBuffer(buffer, &view));
    EXPECT_EQ(view.vertexCount, 3u);
    EXPECT_EQ(view.stride, 12u);
    EXPECT_TRUE(view.hasFormat);
    EXPECT_FALSE(view.frozen);
    EXPECT_EQ(view.data, VertexBuffer_Get(buffer)->data.data());
    Call("vertex_freeze", {buffer});
    ASSERT_TRUE(Buffer_LookUpVertexBuffer(buffer, &view));
    EXPECT_TRUE(view.frozen);
    EXPECT_EQ(view.data, nullptr);
    EXPECT_FALSE(Buffer_LookUpVertexBuffer(buffer + 1, &view));
}

TEST_F(VertexBuffersTest, ByteSwapsReverseEachFourByteComponent) {
    const CVertexFormat* format = VertexFormat_Get(MakeFormat({"vertex_format_add_position", "vertex_format_add_colour"}));
    ASSERT_NE(format, nullptr);
    struct Case {
        int32_t count, start, size;
        bool wrap;
        std::vector<uint8_t> expectFirstWord;  // bytes 0..3 afterwards
        // How many whole vertices the row is meant to swap. The loop only uses it to tell whether
        // the third vertex, starting at byte 24, is among them.
        size_t swappedVertices;
    };
    // A vertex is three words of 4 bytes. With size 24 a count of 5 is cut to 24 / 12 = 2
    // vertices. In the last row the vertex's first word lies at byte 20, and its next would be at
    // 24, which wraps to 0, so bytes 0 to 3 are reversed although the start is 20.
    const Case cases[] = {
        {3, 0, -1, false, {3, 2, 1, 0}, 3},
        {5, 0, 24, false, {3, 2, 1, 0}, 2},   // cut to the data
        {2, 0, -1, true, {0, 1, 2, 3}, 0},    // wrap without a size: nothing
        {1, 20, 24, true, {3, 2, 1, 0}, 1},   // from byte 20, round the end
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data(36);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
        VertexFormat_SwapBytesAlways(*format, data.data(), c.count, c.start, c.size, c.wrap);
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 4), c.expectFirstWord) << c.start;
        // Each byte starts out equal to its index, so a reversed word at 24 begins with 27. An
        // unchanged 24 shows that swapping stopped before the third vertex.
        const bool thirdVertexSwapped = data[24] != 24;
        EXPECT_EQ(thirdVertexSwapped, c.swappedVertices > 2);
    }
}

}  // namespace
