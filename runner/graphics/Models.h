// 3D models: a list of drawing commands (primitives with their vertices, and
// shapes) that game code records, saves and loads as text, and draws. The first
// draw with a texture replays the commands through the 3D primitive layer into
// a recording of plain triangle, line and point lists; later draws with that
// texture reuse it from device vertex buffers, moved by the world matrix.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "graphics/Primitives3D.h"
#include "graphics/VertexBatch.h"

enum class ModelCommandKind : int32_t {
    PrimitiveBegin = 0,
    PrimitiveEnd = 1,
    Vertex = 2,
    VertexColour = 3,
    VertexTexture = 4,
    VertexTextureColour = 5,
    VertexNormal = 6,
    VertexNormalColour = 7,
    VertexNormalTexture = 8,
    VertexNormalTextureColour = 9,
    Block = 10,
    Cylinder = 11,
    Cone = 12,
    Ellipsoid = 13,
    Wall = 14,
    Floor = 15,
};
inline constexpr int32_t kModelValueCount = 10;

// A value is a float, or an integer where ModelCommand_IsInteger says so.
union ModelValue {
    float real;
    int32_t integer;
};

struct ModelCommand {
    int32_t kind = 0;
    ModelValue values[kModelValueCount] = {};
};

// Colours of the coloured vertex kinds, and closed and steps of the round shapes.
bool ModelCommand_IsInteger(int32_t kind, int32_t index);
// The value as a number, whichever form it is held in.
double ModelCommand_Number(const ModelCommand& command, int32_t index);

// One list of a recording, and the device buffer made from it at a draw.
struct ModelVertexList {
    std::vector<Vertex36> vertices;
    VertexBufferRecord device;
};

enum ModelListIndex : int32_t { kModelTriangles = 0, kModelLines = 1, kModelPoints = 2 };

// The geometry of a model drawn with one texture.
class GraphicsRecorder {
public:
    GraphicsRecorder(uint32_t colourKey, int64_t textureKey);
    ~GraphicsRecorder();
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;

    // Room for this many vertices in each list, made before recording so the
    // lists do not grow (and copy themselves) as primitives come.
    void Reserve(const std::array<int64_t, 3>& counts);
    // Strips and fans become lists: a finished primitive of the 3D layer.
    void AddPrimitive(PrimitiveKind kind, int32_t count, const Vertex36* vertices);
    // Vertices in the colour key take the new colour; explicitly coloured ones stay.
    void Recolour(uint32_t colour);
    void Draw(float x, float y, float z);

    uint32_t colourKey;
    int64_t textureKey;
    ModelVertexList lists[3];

private:
    void ReleaseBuffers();
};

class C3DModel {
public:
    void AddCommand(const ModelCommand& command);
    // Commands and recordings go.
    void Clear();
    void Draw(float x, float y, float z, int64_t texture);
    // The model file's text: "100", the count, one line per command, CR LF ends.
    std::string SaveText() const;
    // Clears, then reads a model file's bytes; false (model left empty) when the
    // first line is not "100". Missing command lines end the list early.
    bool LoadText(const uint8_t* data, size_t size);

    std::vector<ModelCommand> commands;
    std::list<GraphicsRecorder> recordings;

private:
    void CountListVertices(const ModelCommand& command);

    // The vertices each list of a recording gets from the commands, counted as
    // they are added; at most, for streams the 3D layer reads plainly (vertices
    // between a begin and its end).
    std::array<int64_t, 3> m_listVertices{};
    int32_t m_openKind = 0;
};

// The model table: ids are slots; a destroyed model leaves its slot empty
// until a later create takes it.
int32_t Model_Create();
void Model_Destroy(int32_t id);
C3DModel* Model_Get(int32_t id);
void Model_FreeAll();
// False when the name is refused or cannot be written.
bool Model_Save(const C3DModel& model, const char* name);
// False when no file of that name is found (the save area first, then the
// game's files); a found file is loaded into the model.
bool Model_Load(C3DModel* model, const char* name);
