// 3D models: strips and fans recorded as lists, one recording per texture
// reused from device buffers, recolouring of default-coloured vertices, and the
// model file's save, load and malformed forms.
#include "Builtin3DTestSupport.h"

#include <fstream>
#include <iterator>

#include "core/SaveArea.h"
#include "support/TempFolder.h"

namespace {

using ModelsTest = Builtin3DTest;

// Stores each vertex's index in x, so a reordered list shows which input vertex went where.
std::vector<Vertex36> Numbered(int32_t count) {
    std::vector<Vertex36> v(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) v[static_cast<size_t>(i)].x = static_cast<float>(i);
    return v;
}

std::vector<float> Xs(const std::vector<Vertex36>& vertices) {
    std::vector<float> xs;
    for (const Vertex36& v : vertices) xs.push_back(v.x);
    return xs;
}

TEST_F(ModelsTest, StripsAndFansBecomeListsThatKeepOneWinding) {
    struct Case {
        PrimitiveKind kind;
        int32_t count;
        ModelListIndex list;
        std::vector<float> expected;
    };
    // In a strip every second triangle is emitted backwards: five vertices give 0 1 2, then 3 2 1,
    // then 2 3 4. A fan repeats vertex 0 in each triangle. Counts too small for one triangle or
    // line leave the list empty.
    const Case cases[] = {
        {PrimitiveKind::TriangleStrip, 5, kModelTriangles, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
        {PrimitiveKind::TriangleFan, 4, kModelTriangles, {0, 1, 2, 0, 2, 3}},
        {PrimitiveKind::TriangleList, 3, kModelTriangles, {0, 1, 2}},
        {PrimitiveKind::LineStrip, 3, kModelLines, {0, 1, 1, 2}},
        {PrimitiveKind::LineList, 2, kModelLines, {0, 1}},
        {PrimitiveKind::PointList, 2, kModelPoints, {0, 1}},
        {PrimitiveKind::TriangleStrip, 2, kModelTriangles, {}},
        {PrimitiveKind::LineStrip, 1, kModelLines, {}},
    };
    for (const Case& c : cases) {
        GraphicsRecorder recording(0, -1);
        const std::vector<Vertex36> v = Numbered(c.count);
        recording.AddPrimitive(c.kind, c.count, v.data());
        EXPECT_EQ(Xs(recording.lists[c.list].vertices), c.expected) << static_cast<int>(c.kind) << "/" << c.count;
    }
}

TEST_F(ModelsTest, ADrawRecordsOncePerTextureAndLaterDrawsReuseTheDeviceBuffer) {
    const double model = Call("d3d_model_create");
    EXPECT_EQ(model, 0.0);
    Call("d3d_model_block", {model, 0, 0, 0, 1, 1, 1, 1, 1});
    device.ClearCalls();
    Call("d3d_model_draw", {model, 10, 20, 30, -1});
    auto created = device.CallsOf(DeviceCallKind::CreateVertexBuffer);
    auto drawn = device.CallsOf(DeviceCallKind::DrawVertexBuffer);
    ASSERT_EQ(created.size(), 1u);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].a, static_cast<uint32_t>(PrimitiveKind::TriangleList));
    EXPECT_EQ(drawn[0].b, kVertexFormatNormalColourTexture);
    // Six faces of two triangles make 36 vertices.
    EXPECT_EQ(drawn[0].c, 36u);
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::Draw).empty()) << "nothing goes through the batch";

    // The world matrix moved the model while it drew and is back afterwards.
    const auto transforms = device.CallsOf(DeviceCallKind::Transform);
    ASSERT_EQ(transforms.size(), 2u);
    float moved[16];
    std::memcpy(moved, transforms[0].bytes.data(), sizeof moved);
    // Elements 12 to 14 hold the translation, so the offset passed to the draw travels in the
    // matrix and not in the vertices. That is why one buffer can serve draws at different places.
    EXPECT_EQ(moved[12], 10.0f);
    EXPECT_EQ(moved[14], 30.0f);
    Call("matrix_get", {2});
    EXPECT_EQ(Row()[12], 0.0);

    device.ClearCalls();
    // The position differs from the first draw, but the texture is the same, so no new buffer is
    // expected.
    Call("d3d_model_draw", {model, 0, 0, 0, -1});
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::CreateVertexBuffer).empty());
    EXPECT_EQ(device.CallsOf(DeviceCallKind::DrawVertexBuffer).size(), 1u);

    const int32_t page = MakePage(8, 8);
    Call("d3d_model_draw", {model, 0, 0, 0, Texture_ToHandle(page)});
    EXPECT_EQ(device.CallsOf(DeviceCallKind::CreateVertexBuffer).size(), 1u);
    // The recording made without a texture stays beside the one for the page; neither replaces the
    // other.
    EXPECT_EQ(Model_Get(0)->recordings.size(), 2u);

    // Commands added later appear only in recordings made later.
    Call("d3d_model_wall", {model, 0, 0, 0, 1, 0, 1, 1, 1});
    device.ClearCalls();
    Call("d3d_model_draw", {model, 0, 0, 0, -1});
    // Still only the block's 36 vertices: the recording for texture -1 was made before the wall
    // was added, and adding a command does not discard it.
    EXPECT_EQ(device.CallsOf(DeviceCallKind::DrawVertexBuffer)[0].c, 36u);
    // Clearing drops the recordings together with the commands, so the next draw records the wall
    // alone.
    Call("d3d_model_clear", {model});
    Call("d3d_model_wall", {model, 0, 0, 0, 1, 0, 1, 1, 1});
    device.ClearCalls();
    Call("d3d_model_draw", {model, 0, 0, 0, -1});
    EXPECT_EQ(device.CallsOf(DeviceCallKind::DrawVertexBuffer)[0].c, 6u) << "a fan of 4 is two triangles";
    Call("d3d_model_destroy", {model});
    // Destroying the model must release its device buffers too, or they would still be counted
    // here.
    EXPECT_EQ(device.LiveVertexBuffers(), 0u);
    EXPECT_EQ(Model_Get(0), nullptr);
    EXPECT_EQ(Call("d3d_model_create"), 0.0) << "the empty slot is taken again";
}

// A recording's lists are sized from the commands before it starts, so a large
// model is never copied into ever larger lists: exactly for shapes and plain
// lists, within a triangle per part for strips and fans cut at the part limit.
TEST_F(ModelsTest, ARecordingsListsAreSizedFromTheCommandsAndNeverGrow) {
    using K = ModelCommandKind;
    struct Primitive {
        PrimitiveKind kind;
        int32_t vertices;
    };
    struct Shape {
        K kind;
        int32_t closed;
        int32_t steps;
    };
    // One model built from primitives followed by shapes. The slack is the most unused room, in
    // vertices, that each of its lists may have after recording.
    struct Case {
        const char* name;
        std::vector<Primitive> primitives;
        std::vector<Shape> shapes;
        size_t slack;
    };
    // Slack is counted in whole triangles or lines: 9 vertices are three triangles, and 2 are one
    // line. Cases with 0 need the size worked out exactly, including for step counts that get
    // clamped.
    const Case cases[] = {
        {"triangle list in parts", {{PrimitiveKind::TriangleList, 2997}}, {}, 0},
        {"triangle strip in parts", {{PrimitiveKind::TriangleStrip, 2501}}, {}, 9},
        {"triangle fan in parts", {{PrimitiveKind::TriangleFan, 2500}}, {}, 6},
        {"lines", {{PrimitiveKind::LineStrip, 1500}, {PrimitiveKind::LineList, 1000}}, {}, 2},
        {"points", {{PrimitiveKind::PointList, 1200}}, {}, 0},
        {"block, wall and floor", {}, {{K::Block, 0, 0}, {K::Wall, 0, 0}, {K::Floor, 0, 0}}, 0},
        {"open and closed cylinders, steps clamped",
         {},
         {{K::Cylinder, 0, 1}, {K::Cylinder, 1, 7}, {K::Cylinder, 1, 400}},
         0},
        {"open and closed cones", {}, {{K::Cone, 0, 24}, {K::Cone, 1, 5}}, 0},
        {"ellipsoids of odd and even steps", {}, {{K::Ellipsoid, 0, 9}, {K::Ellipsoid, 0, 24}, {K::Ellipsoid, 0, 128}}, 0},
        {"strip between shapes",
         {{PrimitiveKind::TriangleStrip, 1200}},
         {{K::Ellipsoid, 0, 64}, {K::Cylinder, 1, 32}},
         6},
    };
    for (const Case& c : cases) {
        C3DModel model;
        for (const Primitive& p : c.primitives) {
            ModelCommand begin{static_cast<int32_t>(K::PrimitiveBegin), {}};
            // The primitive kind travels as a real in the first value, the same form a saved file
            // has.
            begin.values[0].real = static_cast<float>(p.kind);
            model.AddCommand(begin);
            for (int32_t i = 0; i < p.vertices; ++i) {
                ModelCommand vertex{static_cast<int32_t>(K::VertexNormal), {}};
                vertex.values[0].real = static_cast<float>(i);
                // Alternating y between 0 and 1 keeps three consecutive vertices off a single
                // line, so the triangles have an area.
                vertex.values[1].real = static_cast<float>(i % 2);
                model.AddCommand(vertex);
            }
            model.AddCommand(ModelCommand{static_cast<int32_t>(K::PrimitiveEnd), {}});
        }
        for (const Shape& shape : c.shapes) {
            ModelCommand command{static_cast<int32_t>(shape.kind), {}};
            // Values 0 to 2 stay zero and 3 to 5 become 2, which spans a box from the origin to
            // (2, 2, 2).
            for (int32_t i = 3; i < 6; ++i) command.values[i].real = 2.0f;
            command.values[6].real = command.values[7].real = 1.0f;
            // Ellipsoids hold their steps in value 8, where cylinders and cones hold the closed
            // flag and put the steps in value 9. Both are written as integers, not reals.
            command.values[8].integer = shape.kind == K::Ellipsoid ? shape.steps : shape.closed;
            command.values[9].integer = shape.steps;
            model.AddCommand(command);
        }
        // Recording happens on the first draw, so the lists do not exist before this call.
        model.Draw(0, 0, 0, -1);
        ASSERT_EQ(model.recordings.size(), 1u);
        size_t recorded = 0;
        for (const ModelVertexList& list : model.recordings.front().lists) {
            const std::vector<Vertex36>& v = list.vertices;
            // A list that outgrew its reservation would usually be left with spare capacity well
            // above the slack. Lists the case does not use are checked as well, so they may not
            // reserve more than that either.
            EXPECT_LE(v.capacity() - v.size(), c.slack) << c.name << ": " << v.size() << " of " << v.capacity();
            recorded += v.size();
        }
        // Without this a model that recorded nothing would pass, as empty lists have no spare
        // room.
        EXPECT_GT(recorded, 0u) << c.name;
    }
}

TEST_F(ModelsTest, ADrawColourChangeRecoloursOnlyVerticesWithoutTheirOwnColour) {
    const double model = Call("d3d_model_create");
    Call("d3d_model_primitive_begin", {model, 4});
    Call("d3d_model_vertex", {model, 0, 0, 0});
    Call("d3d_model_vertex_color", {model, 1, 0, 0, 0x0000FF, 1});
    Call("d3d_model_vertex", {model, 0, 1, 0});
    Call("d3d_model_primitive_end", {model});
    // The first draw makes the recording in green, so the second one has a stale colour to
    // replace.
    Draw_SetColour(0x00FF00);
    Call("d3d_model_draw", {model, 0, 0, 0, -1});
    Draw_SetColour(0xFF0000);
    device.ClearCalls();
    Call("d3d_model_draw", {model, 0, 0, 0, -1});
    EXPECT_EQ(device.CallsOf(DeviceCallKind::CreateVertexBuffer).size(), 1u) << "the buffer is made again";
    const auto drawn = device.CallsOf(DeviceCallKind::DrawVertexBuffer);
    ASSERT_EQ(drawn.size(), 1u);
    const auto v = Vertices36Of(drawn[0].bytes);
    ASSERT_EQ(v.size(), 3u);
    // The draw colour 0xFF0000 holds blue in its high byte, while the device holds it in the low
    // one. Opaque blue is 0xFF0000FF there, and clearing bit 0 gives 0xFF0000FE.
    EXPECT_EQ(v[0].colour, 0xFF0000FEu) << "blue now, bit 0 clear";
    EXPECT_EQ(v[1].colour, 0xFFFF0000u) << "its own red, bit 0 of red set";
    EXPECT_EQ(v[2].colour, 0xFF0000FEu);
}

TEST_F(ModelsTest, AnUnknownModelIdDoesNothing) {
    // No model has been created in this test, so even id 0 is unknown.
    for (const double id : {-1.0, 0.0, 5.0}) {
        Call("d3d_model_block", {id, 0, 0, 0, 1, 1, 1, 1, 1});
        Call("d3d_model_draw", {id, 0, 0, 0, -1});
        Call("d3d_model_clear", {id});
        Call("d3d_model_destroy", {id});
    }
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::DrawVertexBuffer).empty());
    EXPECT_TRUE(errors.text.empty()) << errors.text;
}

TEST_F(ModelsTest, SavedModelsLoadBackWithTheirIntegerValues) {
    TempFolder folder("model-file");
    SaveArea_UseFolder(folder.Path());
    const double model = Call("d3d_model_create");
    Call("d3d_model_cylinder", {model, 1, 2, 3, 4, 5, 6, 1.5, 2, 1, 24});
    Call("d3d_model_vertex_colour", {model, 1, 2, 3, 16777215, 0.5});
    // The kind is rounded, not truncated: 4.6 is saved as 5.0000.
    Call("d3d_model_primitive_begin", {model, 4.6});
    EXPECT_EQ(Call("d3d_model_save", {model, "ship.d3d"}), -1.0);
    // Binary mode keeps the carriage returns, which the comparison below includes.
    std::ifstream in(folder.PathOf("ship.d3d"), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The version and the command count come first, then one line per command: its kind and ten
    // values, with unused ones written as zero. Each value is a space followed by a field at least
    // ten wide with four decimals, so 16777215.0000 overflows the field but stays separated.
    EXPECT_EQ(text,
              "100\r\n3\r\n"
              "11     1.0000     2.0000     3.0000     4.0000     5.0000     6.0000     1.5000     2.0000"
              "     1.0000    24.0000\r\n"
              "3     1.0000     2.0000     3.0000 16777215.0000     0.5000     0.0000     0.0000     0.0000"
              "     0.0000     0.0000\r\n"
              "0     5.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000"
              "     0.0000     0.0000\r\n");

    const double loaded = Call("d3d_model_create");
    EXPECT_EQ(Call("d3d_model_load", {loaded, "ship.d3d"}), 1.0);
    // Comes after the load, which still has to find the file in the temporary folder.
    SaveArea_Reset();
    const C3DModel* copy = Model_Get(static_cast<int32_t>(loaded));
    ASSERT_EQ(copy->commands.size(), 3u);
    EXPECT_EQ(copy->commands[0].kind, 11);
    EXPECT_EQ(copy->commands[0].values[6].real, 1.5f);
    // The file writes the flag, the steps and the colour as reals such as 24.0000, so loading must
    // turn these slots back into integers according to the command's kind.
    EXPECT_EQ(copy->commands[0].values[8].integer, 1);
    EXPECT_EQ(copy->commands[0].values[9].integer, 24);
    EXPECT_EQ(copy->commands[1].values[3].integer, 16777215);
    EXPECT_EQ(copy->commands[2].values[0].real, 5.0f);
    // Saving the loaded copy must reproduce the same bytes, which also covers the values not
    // checked one by one.
    EXPECT_EQ(copy->SaveText(), text);
}

TEST_F(ModelsTest, MalformedModelFilesLoadWhatTheyHoldAndNoMore) {
    struct Case {
        std::string text;
        bool loads;
        size_t commands;
    };
    // The text with NULs is built with an explicit length of 23, since a string made from the bare
    // literal would end at the first NUL. Refused files expect 0 commands, not the one the model
    // held before.
    const Case cases[] = {
        {"100 \r\n1\r\n2 1 2 3\r\n", false, 0},           // a trailing space on the version
        {"", false, 0},                                    // nothing at all
        {"101\n0\n", false, 0},                           // another version
        {"\n\n100\n\n2\n\n2 1 2 3\n\n\n1\n", true, 2},   // empty lines are skipped
        {"100\r5\r2 1 2 3", true, 1},                     // fewer lines than the count, no last line end
        {"100\n2000000000\n1\n", true, 1},                // a huge count is not trusted
        {"100\n-4\n2 1 2 3\n", true, 0},                  // a negative count holds nothing
        {std::string("100\0002\0003 x y\0002 1e39 nan\000", 23), true, 2},  // NUL ends lines; junk reads as 0
        {"100\n1\n99999999999999999999 1\n", true, 1},    // a kind beyond 32 bits is clamped
    };
    for (const Case& c : cases) {
        C3DModel model;
        // Gives the model a command beforehand, so the counts show that loading replaces old
        // content, even when the file is refused.
        model.AddCommand(ModelCommand{});
        const bool loaded = model.LoadText(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(loaded, c.loads) << c.text;
        EXPECT_EQ(model.commands.size(), c.commands) << c.text;
        // Reserving by the claimed count would ask for two billion commands in one of these cases.
        EXPECT_LE(model.commands.capacity(), 64u) << "no room set aside for the claimed count";
    }
    // Drawing what junk loaded is safe: unknown kinds and wild steps are passed over or clamped.
    C3DModel model;
    // Holds an unknown kind 77, a value that is not a number, a cylinder (kind 11) with 1e30
    // steps, and a primitive of kind 99 that is never ended.
    const std::string junk = "100\n4\n77 1 2 3\n13 0 0 0 1 1 1 1 1 nan\n11 0 0 0 1 1 1 1 1 1 1e30\n0 99\n";
    ASSERT_TRUE(model.LoadText(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
    model.Draw(0, 0, 0, -1);
    // What survives of the junk still comes out as a single buffer draw.
    EXPECT_EQ(device.CallsOf(DeviceCallKind::DrawVertexBuffer).size(), 1u);
}

TEST_F(ModelsTest, LoadingReportsAMissingFileAndAnIdWithoutAModelStillAnswersExistence) {
    TempFolder folder("model-missing");
    SaveArea_UseFolder(folder.Path());
    // Has to be in place before the load, so that the message about the missing file is captured.
    CapturingConsole console{g_NormalConsole};
    const double model = Call("d3d_model_create");
    EXPECT_EQ(Call("d3d_model_load", {model, "absent.d3d"}), 0.0);
    EXPECT_NE(console.text.find("d3d_model_load - unable to find file absent.d3d\n"), std::string::npos);
    // The smallest file that loads: version 100 and a count of 0.
    folder.Write("there.d3d", std::vector<uint8_t>{'1', '0', '0', '\n', '0', '\n'});
    // There is no model 42, yet the answer is 1 because the file exists. The missing file above
    // gave 0 even with a valid model.
    EXPECT_EQ(Call("d3d_model_load", {42, "there.d3d"}), 1.0);
    // Arguments of the wrong type give -1: here a number as the file name, and below a text as the
    // model id.
    EXPECT_EQ(Call("d3d_model_load", {model, 7}), -1.0);
    EXPECT_EQ(Call("d3d_model_save", {"m", "x.d3d"}), -1.0);
    SaveArea_Reset();
}

}  // namespace
