// What the packer writes into a container, as plain data: the header, the
// options, the scripts, the texture pages and the objects. The manifest reader
// and the tests' fixture builder both fill one; the chunk writers read it.
#pragma once

#include "core/ContainerFormat.h"
#include "packer/RoomRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packer {

// A string field: nullopt is written as reference 0.
using OptionalText = std::optional<std::string>;

struct HeaderFields {
    bool debug = false;
    uint8_t version = kHeaderCurrentVersion;
    OptionalText fileName = "fixture";
    OptionalText configurationName = "Default";
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::array<uint8_t, kHeaderGuidBytes> guid{};
    OptionalText gameName = "fixture";
    uint32_t windowWidth = 1080;
    uint32_t windowHeight = 720;
    uint32_t windowFlags = 0;
    OptionalText displayName = "Fixture";
    uint64_t version11Value = 0;
    uint64_t optionFlags = kHeaderOptionFlagsAllSet;
    uint32_t dedovAppId = 0;
    uint32_t version14Value = 0;
    std::vector<uint32_t> roomOrder;
};

enum class OptionsForm { New, Old };

struct ConstantPair {
    OptionalText name;
    OptionalText value;
};

struct OptionsFields {
    OptionsForm form = OptionsForm::New;
    uint32_t formVersion = kOptionsNewFormVersion;  // new form only
    uint32_t flags = kOptionDefaultFlags;
    uint32_t value4 = kOptionDefaultValue4;
    uint32_t windowColour = kOptionDefaultWindowColour;
    uint32_t colourDepth = 0;
    uint32_t resolution = 0;
    uint32_t frequency = 0;
    uint32_t value9 = 0;
    uint32_t value10 = 0;
    uint32_t reference13 = kNoReference;  // written as given
    uint32_t value14 = 0;
    std::vector<ConstantPair> constants;
};

struct ScriptRecord {
    std::string name;
    int32_t codeId = 0;
    // When set, the entry's second word refers to this text instead of holding
    // the code id (a container that carries its code as source text).
    OptionalText sourceText;
};

struct TexturePage {
    uint32_t flags = 0;
    std::vector<uint8_t> image;  // the page's PNG bytes
};

// One event of an object: its type and sub-event, and the code its single
// action runs.
struct ObjectEventRecord {
    int32_t type = 0;
    uint32_t sub = 0;
    int32_t codeId = 0;
    // When set, the action refers to this text (a container that carries its
    // code as source text).
    OptionalText sourceText;
    // False: the event's action list is empty (an event without code).
    bool hasAction = true;
};

struct ShapePoint {
    float x = 0;
    float y = 0;
};

// An object entry. The physics block is written from format version 6 (the
// header's), friction, awake and kinematic from version 9.
struct ObjectRecord {
    OptionalText name = "object";
    int32_t sprite = -1;
    // The marker bit on the sprite word (only where bits 28-30 are clear).
    bool spriteMarker = false;
    bool visible = true;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    bool usesPhysics = false;
    bool sensor = false;
    int32_t shapeKind = 0;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t collisionGroup = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<ShapePoint> points;
    // Written per event type, in this order within a type.
    std::vector<ObjectEventRecord> events;
    // The length of the event-type list (12: one list per event type).
    uint32_t eventTypeCount = 12;
};

// One moment of a time line: its step and the code its single action runs.
struct TimeLineMomentRecord {
    int32_t step = 0;
    int32_t codeId = 0;
    // When set, the action refers to this text (a container that carries its
    // code as source text).
    OptionalText sourceText;
};

// A time line entry; its moments are written in this order.
struct TimeLineRecord {
    OptionalText name = "timeline";
    std::vector<TimeLineMomentRecord> moments;
};

// A sprite entry. Frames name texture regions by index (-1: no region); each
// mask is width x height bytes, 1 solid. With an extended kind the entry takes
// the extended form (frame count -1) and carries no frames or masks.
// A background: its flags and the texture region that holds its picture (-1: none).
struct BackgroundRecord {
    OptionalText name = "background";
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t region = -1;
    // A tile set's cell size (0: not a tile set). Its cells are laid out on the
    // page each in a gutter of its own, and the rooms' tiles cut from them.
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
};

// A skeleton sprite's data: its JSON and atlas texts (stored scrambled) and
// the PNG image of its one atlas page with the page's size.
struct SkeletonSpriteRecord {
    std::string json;
    std::string atlas;
    std::vector<uint8_t> pageImage;
    int32_t pageWidth = 0, pageHeight = 0;
};

struct SpriteRecord {
    OptionalText name = "sprite";
    int32_t width = 1;
    int32_t height = 1;
    int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    int32_t boxMode = 0;
    bool precise = true;
    int32_t xorigin = 0;
    int32_t yorigin = 0;
    std::vector<int32_t> frames;
    std::vector<std::vector<uint8_t>> masks;
    std::optional<int32_t> extendedKind;
    std::optional<SkeletonSpriteRecord> skeleton;  // written after the extended words
    // The extended kind's own data from word 18 on (a vector stream for kind 1).
    std::vector<uint8_t> extendedData;
};

// A glyph of a font: its cell on the font's texture region and its metrics.
struct FontGlyphRecord {
    uint16_t character = 32;
    int16_t x = 0, y = 0, width = 0, height = 0, advance = 0, offset = 0;
};

// A font entry; glyphs are written in the order given (ascending characters).
struct FontRecord {
    OptionalText name = "font";
    OptionalText face = "DejaVu Sans";
    int32_t size = 12;
    bool bold = false;
    bool italic = false;
    uint16_t first = 32;
    uint8_t charset = 1;
    uint8_t antialias = 1;  // written as level + 1; 0 leaves the runner's default
    int32_t last = 127;
    int32_t region = -1;  // texture region of the glyphs (-1: none)
    float xScale = 1.0f, yScale = 1.0f;
    std::vector<FontGlyphRecord> glyphs;
};

// The FONT chunk's character table: byte codes 0-127 to themselves, 128-255 to '?'.
inline std::array<uint16_t, 256> DefaultFontCharacterTable() {
    std::array<uint16_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = i < 128 ? static_cast<uint16_t>(i) : uint16_t{'?'};
    return table;
}

struct PathPointRecord {
    float x = 0, y = 0, speed = 100;
};

struct PathRecord {
    OptionalText name = "path";
    uint32_t kind = 0;  // 0 straight, 1 smooth
    bool closed = false;
    uint32_t precision = 4;
    std::vector<PathPointRecord> points;
};

// A sound entry of SOND. `audioIndex` names its entry of the sound data.
struct SoundRecord {
    OptionalText name = "sound";
    uint32_t kind = kSoundKindDecodedOnLoad;
    OptionalText extension = ".ogg";
    OptionalText fileName = "sound.ogg";
    uint32_t effects = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    int32_t group = 0;
    int32_t audioIndex = 0;
};

// A shader entry of SHDR: eight text slots (GLSL ES vertex and fragment, GLSL
// vertex and fragment, HLSL vertex and fragment, two further texts; nullopt is
// reference 0) and its attribute names. With `precompiledBlock` bit 31 of the
// type word is set and a version-2 block of zero offsets follows.
inline constexpr size_t kShaderTextSlots = 8;
inline constexpr size_t kShaderGlslVertexSlot = 2;
inline constexpr size_t kShaderGlslFragmentSlot = 3;

struct ShaderRecord {
    OptionalText name = "shader";
    uint32_t type = 1;
    bool precompiledBlock = true;
    std::array<OptionalText, kShaderTextSlots> texts;
    std::vector<OptionalText> attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
};

// A function of an extension file; its argument count is the number of types
// unless `argCount` says otherwise (-1: any number).
struct ExtensionFunctionRecord {
    OptionalText name = "extension_function";
    int32_t id = 0;
    int32_t callType = 0;
    int32_t resultType = 2;  // 1 text, else real
    OptionalText externalName;
    std::vector<int32_t> argTypes;
    std::optional<int32_t> argCount;
};

// A file of an extension package; nullopt functions are slots of offset 0.
struct ExtensionFileRecord {
    OptionalText fileName;
    OptionalText finalFunction;
    OptionalText initFunction;
    int32_t kind = 1;  // 1 library, 2 script source, 4 no implementation
    std::vector<std::optional<ExtensionFunctionRecord>> functions;
};

struct ExtensionPackageRecord {
    OptionalText folderName = "extension";
    OptionalText name = "package";
    OptionalText secondaryName;
    std::vector<std::optional<ExtensionFileRecord>> files;
};

struct GameDescription {
    HeaderFields header;
    std::optional<OptionsFields> options = OptionsFields{};
    std::vector<std::optional<ScriptRecord>> scripts;  // nullopt: an empty slot
    std::vector<TexturePage> texturePages;
    std::vector<std::optional<CTextureRegion>> textureRegions;  // nullopt: an empty slot
    std::vector<std::optional<ObjectRecord>> objects;            // nullopt: no object at that index
    // Written as TMLN when not empty; nullopt: an empty slot.
    std::vector<std::optional<TimeLineRecord>> timeLines;
    // Written as SPRT and PATH when not empty; nullopt: an empty slot.
    std::vector<std::optional<SpriteRecord>> sprites;
    std::vector<std::optional<BackgroundRecord>> backgrounds;
    std::vector<std::optional<PathRecord>> paths;
    // Written as FONT (with the character table) when not empty; nullopt: an empty slot.
    std::vector<std::optional<FontRecord>> fonts;
    std::array<uint16_t, 256> fontCharacters = DefaultFontCharacterTable();
    // Written as ROOM when not empty; nullopt: an empty room slot.
    std::vector<std::optional<RoomRecord>> rooms;
    // Written as SOND when not empty; nullopt: an empty sound slot.
    std::vector<std::optional<SoundRecord>> sounds;
    // The sound data (WAVE or Ogg files), written as AUDO when not empty;
    // nullopt: an entry of offset 0.
    std::vector<std::optional<std::vector<uint8_t>>> soundData;
    // Written as SHDR when not empty; nullopt: an entry of offset 0.
    std::vector<std::optional<ShaderRecord>> shaders;
    // The audio groups' names, written as AGRP when set (an empty list too).
    std::optional<std::vector<OptionalText>> audioGroups;
    // The extension packages, written as EXTN when set (an empty list too);
    // nullopt: a slot of offset 0.
    std::optional<std::vector<std::optional<ExtensionPackageRecord>>> extensions;
};

}  // namespace packer
