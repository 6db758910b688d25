/*
 * Owns the table of models and turns each model's command list into geometry that can be drawn
 * again cheaply. C3DModel::Draw looks for a recording made with the same texture; if there is
 * none, it installs a recorder, replays the commands and lets RecordPrimitive collect the finished
 * primitives as plain lists. GraphicsRecorder::Draw then creates device buffers where they are
 * lacking and draws the lists under a shifted world matrix. While commands are added, a running
 * count of list vertices is kept so that a new recording can reserve its room up front.
 */
#include "graphics/Models.h"

#include <memory>

#include "graphics/GraphicsDevice.h"
#include "graphics/internal/Matrices.h"
#include "graphics/internal/Projections3D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/internal/Shapes3D.h"
#include "graphics/TextureHandles.h"
#include "graphics/Textures.h"
#include "core/ContainerFormat.h"
#include "core/NumberConversion.h"

namespace {

// Owns the models; the index is the id handed to callers. Growth of the vector moves only the
// pointers, so a C3DModel* from Model_Get stays valid until that model is destroyed.
std::vector<std::unique_ptr<C3DModel>> g_Models;

// Indexed by ModelListIndex, so the order has to stay triangles, lines, points.
constexpr PrimitiveKind kListKinds[3] = {PrimitiveKind::TriangleList, PrimitiveKind::LineList,
                                         PrimitiveKind::PointList};

// The texture of the table a model's texture argument draws with, or -1.
int32_t RecordingTexture(int64_t textureKey) {
    // A key of -1 means untextured and is answered before any decoding. Otherwise a handle may
    // name a texture directly or lead to an entry, in which case the page of that entry is the
    // texture to bind.
    if (textureKey == -1) return -1;
    const TextureHandleTarget target = TextureHandle_Decode(static_cast<double>(textureKey));
    if (target.texture >= 0) return target.texture;
    return target.entry != nullptr ? target.entry->page : -1;
}

// F and Colour read the two halves of the same union without a check. The indexes used with each
// must agree with ModelCommand_IsInteger, or the bits of a float would be taken for an integer or
// the other way round.
float F(const ModelCommand& c, int32_t i) { return c.values[i].real; }
uint32_t Colour(const ModelCommand& c, int32_t i) { return static_cast<uint32_t>(c.values[i].integer); }
ShapeBox Box(const ModelCommand& c) { return {F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5)}; }

// One command through the 3D primitive layer.
void Replay(const ModelCommand& c, int64_t texture) {
    // There is no default case, so a command of an unknown kind, which a loaded text file can
    // contain, draws nothing and the replay goes on.
    switch (static_cast<ModelCommandKind>(c.kind)) {
        case ModelCommandKind::PrimitiveBegin:
            // The primitive kind is held as a float like other plain values, so it is rounded back
            // to an integer. CountListVertices rounds the same way to reach the same kind.
            D3DPrimitive_Begin(DoubleToInt32Round(F(c, 0)), texture);
            break;
        case ModelCommandKind::PrimitiveEnd:
            D3DPrimitive_End();
            break;
        case ModelCommandKind::Vertex:
            D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2));
            break;
        case ModelCommandKind::VertexColour:
            D3DPrimitive_VertexColour(F(c, 0), F(c, 1), F(c, 2), Colour(c, 3), F(c, 4));
            break;
        case ModelCommandKind::VertexTexture:
            D3DPrimitive_VertexTexture(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4));
            break;
        case ModelCommandKind::VertexTextureColour:
            D3DPrimitive_VertexTextureColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), Colour(c, 5), F(c, 6));
            break;
        case ModelCommandKind::VertexNormal:
            D3DPrimitive_VertexNormal(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5));
            break;
        case ModelCommandKind::VertexNormalColour:
            D3DPrimitive_VertexNormalColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), Colour(c, 6),
                                            F(c, 7));
            break;
        case ModelCommandKind::VertexNormalTexture:
            D3DPrimitive_VertexNormalTexture(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7));
            break;
        case ModelCommandKind::VertexNormalTextureColour:
            D3DPrimitive_VertexNormalTextureColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6),
                                                   F(c, 7), Colour(c, 8), F(c, 9));
            break;
        case ModelCommandKind::Block:
            Shape_DrawBlock(Box(c), texture, F(c, 6), F(c, 7));
            break;
        case ModelCommandKind::Cylinder:
            // For cylinders and cones value 8 is the closed flag and value 9 the step count.
            Shape_DrawCylinder(Box(c), texture, F(c, 6), F(c, 7), c.values[8].integer != 0, c.values[9].integer);
            break;
        case ModelCommandKind::Cone:
            Shape_DrawCone(Box(c), texture, F(c, 6), F(c, 7), c.values[8].integer != 0, c.values[9].integer);
            break;
        case ModelCommandKind::Ellipsoid:
            // An ellipsoid has no closed flag, so its step count sits in value 8.
            Shape_DrawEllipsoid(Box(c), texture, F(c, 6), F(c, 7), c.values[8].integer);
            break;
        case ModelCommandKind::Wall:
            Shape_DrawWall(Box(c), texture, F(c, 6), F(c, 7));
            break;
        case ModelCommandKind::Floor:
            Shape_DrawFloor(Box(c), texture, F(c, 6), F(c, 7));
            break;
    }
}

// The list a vertex of a primitive kind lands in, and the list vertices it
// becomes at most: a strip or fan vertex closes a triangle of three, a line
// strip vertex a line of two. Index 0: no primitive begun, nothing recorded.
struct ListShare {
    int32_t list;
    int32_t perVertex;
};
// The counts are upper bounds, since the first vertices of a strip or fan close nothing yet. A
// triangle strip of 5 vertices is counted as 15 but becomes 3 triangles, 9 vertices; a line strip
// of 4 is counted as 8 and becomes 6.
constexpr ListShare kListShares[7] = {{kModelPoints, 0},    {kModelPoints, 1},    {kModelLines, 1},
                                      {kModelLines, 2},     {kModelTriangles, 1}, {kModelTriangles, 3},
                                      {kModelTriangles, 3}};

bool IsVertexCommand(int32_t kind) {
    // Relies on the vertex kinds being consecutive in ModelCommandKind; a new kind put between
    // them would be counted as a vertex.
    return kind >= static_cast<int32_t>(ModelCommandKind::Vertex) &&
           kind <= static_cast<int32_t>(ModelCommandKind::VertexNormalTextureColour);
}

bool IsShapeCommand(int32_t kind) {
    return kind >= static_cast<int32_t>(ModelCommandKind::Block) &&
           kind <= static_cast<int32_t>(ModelCommandKind::Floor);
}

// The shape commands run in the order of the shape kinds.
ShapeKind ShapeOf(int32_t kind) {
    // Only the distance from Block to Floor is checked at compile time. The kinds in between must
    // be kept in the same order in both enums by hand.
    static_assert(static_cast<int32_t>(ModelCommandKind::Floor) - static_cast<int32_t>(ModelCommandKind::Block) ==
                  static_cast<int32_t>(ShapeKind::Floor));
    return static_cast<ShapeKind>(kind - static_cast<int32_t>(ModelCommandKind::Block));
}

// The round shapes read closed and steps where Replay passes them.
int64_t ShapeListVertices(const ModelCommand& c) {
    const ShapeKind shape = ShapeOf(c.kind);
    if (shape == ShapeKind::Ellipsoid) return Shape_ListVertexCount(shape, false, c.values[8].integer);
    return Shape_ListVertexCount(shape, c.values[8].integer != 0, c.values[9].integer);
}

void RecordPrimitive(void* recording, PrimitiveKind kind, int32_t count, const Vertex36* vertices) {
    // The untyped pointer is the recording that C3DModel::Draw passed along with this callback, so
    // the two must always be installed as a pair.
    static_cast<GraphicsRecorder*>(recording)->AddPrimitive(kind, count, vertices);
}

// A write-only device buffer holding the list; none when the device refuses.
void CreateListBuffer(ModelVertexList& list) {
    IRenderDevice* device = Graphics_Device();
    VertexBufferRecord& record = list.device;
    // The old record is overwritten without being released, so this may only be called while the
    // list has no device buffer, as GraphicsRecorder::Draw checks.
    record = VertexBufferRecord{};
    record.formatCode = kVertexFormatNormalColourTexture;
    record.vertexSize = sizeof(Vertex36);
    record.capacity = static_cast<int32_t>(list.vertices.size());
    const size_t bytes = list.vertices.size() * sizeof(Vertex36);
    // The format, vertex size and capacity are filled in before this exit, so the record describes
    // the list even when no buffer is made. The device takes a 32-bit byte count, and a larger
    // list must not be cut short by the cast.
    if (device == nullptr || bytes > UINT32_MAX) return;
    record.buffer = device->CreateVertexBuffer(static_cast<uint32_t>(bytes));
    if (record.buffer == kNoDeviceVertexBuffer) return;
    // A buffer whose upload failed has no usable contents, so it is released instead of being
    // drawn from.
    if (!device->UpdateVertexBuffer(record.buffer, list.vertices.data(), static_cast<uint32_t>(bytes))) {
        VertexBufferRecord_Release(&record);
    }
}

}  // namespace

// Decides which member of the union is live. Loading, saving and ModelCommand_Number go through
// this table, so a new kind with integer values needs a case here as well as in Replay.
bool ModelCommand_IsInteger(int32_t kind, int32_t index) {
    switch (static_cast<ModelCommandKind>(kind)) {
        case ModelCommandKind::VertexColour:
            return index == 3;
        case ModelCommandKind::VertexTextureColour:
            return index == 5;
        case ModelCommandKind::VertexNormalColour:
            return index == 6;
        case ModelCommandKind::VertexNormalTextureColour:
            return index == 8;
        case ModelCommandKind::Cylinder:
        case ModelCommandKind::Cone:
            return index == 8 || index == 9;
        case ModelCommandKind::Ellipsoid:
            return index == 8;
        default:
            return false;
    }
}

// The index must lie in 0 to 9, as it is not checked. An integer value such as a colour is
// converted as a number, not by its bits.
double ModelCommand_Number(const ModelCommand& command, int32_t index) {
    const ModelValue value = command.values[index];
    return ModelCommand_IsInteger(command.kind, index) ? static_cast<double>(value.integer)
                                                       : static_cast<double>(value.real);
}

// ---- recordings ----

GraphicsRecorder::GraphicsRecorder(uint32_t colour, int64_t texture) : colourKey(colour), textureKey(texture) {}

// Dropping a recording frees its device buffers, which is how C3DModel::Clear and the destruction
// of a model give them back.
GraphicsRecorder::~GraphicsRecorder() { ReleaseBuffers(); }

void GraphicsRecorder::ReleaseBuffers() {
    for (ModelVertexList& list : lists) VertexBufferRecord_Release(&list.device);
}

void GraphicsRecorder::Reserve(const std::array<int64_t, 3>& counts) {
    // The counts use the same order as the lists. Reserving changes only the capacity, so a count
    // that is too high costs memory but adds no vertices.
    for (int32_t i = 0; i < 3; ++i) lists[i].vertices.reserve(static_cast<size_t>(counts[i]));
}

void GraphicsRecorder::AddPrimitive(PrimitiveKind kind, int32_t n, const Vertex36* v) {
    std::vector<Vertex36>& triangles = lists[kModelTriangles].vertices;
    std::vector<Vertex36>& lines = lists[kModelLines].vertices;
    switch (kind) {
        case PrimitiveKind::LineList:
            lines.insert(lines.end(), v, v + n);
            break;
        case PrimitiveKind::LineStrip:
            // The condition stops before the last vertex, so a strip of one vertex or none adds
            // nothing. Three vertices a, b, c become the lines ab and bc.
            for (int32_t i = 0; i + 1 < n; ++i) {
                lines.push_back(v[i]);
                lines.push_back(v[i + 1]);
            }
            break;
        case PrimitiveKind::TriangleList:
            triangles.insert(triangles.end(), v, v + n);
            break;
        case PrimitiveKind::TriangleStrip:
            // Every second triangle is written backwards so all keep one winding.
            for (int32_t i = 0; i + 2 < n; ++i) {
                // For vertices 0 to 3 the first triangle is 0, 1, 2 and the second 3, 2, 1. Fewer
                // than three vertices give no triangle.
                const bool odd = i % 2 == 1;
                triangles.push_back(v[odd ? i + 2 : i]);
                triangles.push_back(v[i + 1]);
                triangles.push_back(v[odd ? i : i + 2]);
            }
            break;
        case PrimitiveKind::TriangleFan:
            // Each triangle starts at vertex 0: five vertices become 0 1 2, 0 2 3 and 0 3 4.
            for (int32_t i = 0; i + 2 < n; ++i) {
                triangles.push_back(v[0]);
                triangles.push_back(v[i + 1]);
                triangles.push_back(v[i + 2]);
            }
            break;
        default:
            lists[kModelPoints].vertices.insert(lists[kModelPoints].vertices.end(), v, v + n);
            break;
    }
}

void GraphicsRecorder::Recolour(uint32_t colour) {
    // An odd key marks a recording whose colours are fixed; its lists and buffers are left alone.
    if ((colourKey & 1u) != 0) return;
    for (ModelVertexList& list : lists) {
        for (Vertex36& vertex : list.vertices) {
            if (vertex.colour == colourKey) vertex.colour = colour & ~1u;
        }
    }
    // The device buffers still hold the old colours. The lists stay in memory, so the next Draw
    // can fill new buffers from them without a replay.
    ReleaseBuffers();
    colourKey = colour;
}

void GraphicsRecorder::Draw(float x, float y, float z) {
    // Flushing comes before the world matrix changes, so that geometry still waiting in the batch
    // is not moved along with the model.
    GraphicsFlush();
    const Matrix4 kept = World_Get();
    // The position goes into the matrix and not into the vertices, which lets one buffer serve
    // every place the model is drawn at. The order of the factors matters when the kept matrix
    // turns or scales.
    World_Set(Matrix_Multiply(Matrix_Translation(x, y, z), kept));
    const bool repeat = Graphics_GetTextureRepeat();
    // Texture repeat is forced on for the model, and the caller's setting is put back after the
    // last list, as is the world matrix.
    Graphics_SetTextureRepeat(true);
    const DeviceTexture* texture = Texture_GetHandle(RecordingTexture(textureKey));
    for (int32_t i = 0; i < 3; ++i) {
        ModelVertexList& list = lists[i];
        // Skipping empty lists also keeps CreateListBuffer from asking the device for a buffer of
        // zero bytes.
        if (list.vertices.empty()) continue;
        if (list.device.buffer == kNoDeviceVertexBuffer) CreateListBuffer(list);
        DrawVertexBufferRecord(kListKinds[i], static_cast<int32_t>(list.vertices.size()), texture, list.device);
    }
    Graphics_SetTextureRepeat(repeat);
    World_Set(kept);
}

// ---- models ----

void C3DModel::AddCommand(const ModelCommand& command) {
    // Capacity goes 32, 64, 128 and so on, so long models are not copied at each added command.
    if (commands.size() == commands.capacity()) commands.reserve(commands.empty() ? 32 : commands.size() * 2);
    commands.push_back(command);
    CountListVertices(command);
}

// Follows the command stream as Replay will later see it, keeping the last begun primitive kind in
// m_openKind between calls. Commands must therefore be counted once each and in order.
void C3DModel::CountListVertices(const ModelCommand& command) {
    const int32_t kind = command.kind;
    if (kind == static_cast<int32_t>(ModelCommandKind::PrimitiveBegin)) {
        const int32_t primitive = DoubleToInt32Round(F(command, 0));
        // Kinds outside 1 to 6 become 0, whose share is 0 vertices, and this also keeps the index
        // into kListShares within its seven entries.
        m_openKind = primitive >= 1 && primitive <= 6 ? primitive : 0;
    } else if (IsVertexCommand(kind)) {
        const ListShare share = kListShares[m_openKind];
        m_listVertices[static_cast<size_t>(share.list)] += share.perVertex;
    } else if (IsShapeCommand(kind)) {
        // Shapes count towards the triangle list, whatever primitive is open at the time.
        m_listVertices[kModelTriangles] += ShapeListVertices(command);
    }
}

// The vertex counts and the open kind describe the commands, so they are reset with them;
// otherwise the next recording would reserve room for commands that are gone.
void C3DModel::Clear() {
    commands.clear();
    recordings.clear();
    m_listVertices = {};
    m_openKind = 0;
}

// Drawing with texture 5, again with 5 and then with 7 replays the commands twice and leaves two
// recordings; the second draw only reuses the first one.
void C3DModel::Draw(float x, float y, float z, int64_t texture) {
    const uint32_t colour = D3DPrimitive_DefaultColour();
    for (GraphicsRecorder& recording : recordings) {
        if (recording.textureKey != texture) continue;
        // The replay took the default colour of its time. If that has changed since, the vertices
        // are recoloured in place, which avoids another replay.
        if ((recording.colourKey & 1u) == 0 && recording.colourKey != colour) recording.Recolour(colour);
        recording.Draw(x, y, z);
        return;
    }
    // Recordings can be neither copied nor moved, and the list builds this one in place, so its
    // address holds while the recorder points to it.
    GraphicsRecorder& recording = recordings.emplace_back(colour, texture);
    recording.Reserve(m_listVertices);
    D3DPrimitive_SetRecorder(&RecordPrimitive, &recording);
    for (const ModelCommand& command : commands) Replay(command, texture);
    // The recorder has to be removed before anything else is drawn, or later primitives would end
    // up in this recording too.
    D3DPrimitive_SetRecorder(nullptr, nullptr);
    if (commands.empty()) recording.colourKey = 0;
    recording.Draw(x, y, z);
}

int32_t Model_Create() {
    // The lowest empty slot is reused first. With ids 0, 1 and 2 in use, destroying 1 makes the
    // next create return 1 and the one after it 3.
    for (size_t i = 0; i < g_Models.size(); ++i) {
        if (g_Models[i] == nullptr) {
            g_Models[i] = std::make_unique<C3DModel>();
            return static_cast<int32_t>(i);
        }
    }
    g_Models.push_back(std::make_unique<C3DModel>());
    return static_cast<int32_t>(g_Models.size() - 1);
}

void Model_Destroy(int32_t id) {
    // An id that is out of range or already destroyed is ignored. The slot is emptied but not
    // removed, so the other ids keep their meaning.
    if (Model_Get(id) != nullptr) g_Models[static_cast<size_t>(id)].reset();
}

C3DModel* Model_Get(int32_t id) {
    // The sign is tested before the cast, since a negative id would turn into a huge unsigned
    // index. An emptied slot also gives null, so callers have to check the result.
    if (id < 0 || static_cast<size_t>(id) >= g_Models.size()) return nullptr;
    return g_Models[static_cast<size_t>(id)].get();
}

// Removes the slots themselves and not just the models, so ids start again from 0.
void Model_FreeAll() { g_Models.clear(); }
