// Writes the fuzz targets' seed corpora: `fuzz_seeds <folder>` fills
// <folder>/<target>/ with inputs made by the packer's fixture builder and the
// runner's own writers, so every run starts from well-formed input.
#include "BytecodeFuzzTables.h"
#include "code/Code.h"
#include "code/ErrorState.h"
#include "code/ScriptCompiler.h"
#include "code/VariableList.h"
#include "core/Base64.h"
#include "core/DataStream.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/DsGrid.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsStackQueue.h"
#include "ds/TaggedValueRecord.h"
#include "files/IniFile.h"
#include "graphics/Models.h"
#include "net/NetProtocol.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerWriter.h"
#include "packer/FixtureGame.h"
#include "resources/SkeletonFixture.h"
#include "resources/Sprite.h"
#include "packer/VectorStream.h"
#include "support/ImageWriters.h"
#include "support/VectorSpriteRecords.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ByteList = std::vector<uint8_t>;
namespace fs = std::filesystem;

// One fuzz target's folder under the root. Making the object creates the folder, and each Write
// puts one seed in it under the given name, so a writer needs one SeedFolder and no set-up of its
// own.
class SeedFolder {
public:
    SeedFolder(const fs::path& root, const char* target) : m_folder(root / target) {
        // Makes the root as well if it is not there, and is content with a folder that exists, so
        // the tool can run again over an old corpus. A real failure throws, and nothing here
        // catches it, so the run ends.
        fs::create_directories(m_folder);
    }
    void Write(const std::string& name, const ByteList& bytes) const {
        // Binary mode keeps bytes such as 0x0A as they are on every platform, and truncation
        // replaces a seed of the same name, leaving nothing of a longer old one.
        std::ofstream out(m_folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& name, const std::string& text) const {
        // Copies by the string's length rather than up to a NUL, so texts with embedded NULs, such
        // as the command line's tokens, arrive whole.
        Write(name, ByteList(text.begin(), text.end()));
    }

private:
    fs::path m_folder;
};

// Lays the words out lowest byte first whatever the host's own byte order: 0x01020304 becomes 04
// 03 02 01. The chunk bodies and packet headers below are built with it.
ByteList Words(std::initializer_list<uint32_t> words) {
    ByteList bytes;
    for (uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// The game container.

packer::RoomRecord FurnishedRoom(const char* name) {
    packer::RoomRecord room;
    room.name = name;
    room.caption = "caption";
    room.backgrounds[0].visible = true;
    room.views[0].visible = true;
    room.instances.resize(3);
    for (size_t i = 0; i < room.instances.size(); ++i) {
        // The three instances stand at x 0, 16 and 32 with consecutive ids. Only the middle one
        // names a code entry, so a reader meets both the set and the unset form in one room.
        room.instances[i].x = static_cast<int32_t>(16 * i);
        room.instances[i].id = kRoomFirstInstanceId + static_cast<int32_t>(i);
        room.instances[i].codeId = i == 1 ? 2 : kRoomCodeNone;
    }
    room.tiles.resize(2);
    // The second tile gets an id of its own; the first keeps the record's default.
    room.tiles[1].id = kRoomFirstTileId + 1;
    return room;
}

// A vector sprite of every fill kind, a line, a bitmap item, a clip layer and
// a mask.
packer::VectorSpriteRecord VectorSeedSprite() {
    // Starts from the one-square sprite and replaces its items and the first frame's placements,
    // so what remains of that sprite is its outer fields and its frame.
    packer::VectorSpriteRecord sprite = OneSquareSprite();
    packer::VectorItemRecord bitmap;
    bitmap.type = 2;
    bitmap.id = 9;
    bitmap.format = 5;
    bitmap.width = 2;
    bitmap.height = 1;
    bitmap.blocks[0] = {0, 1, 0, 0};
    // Eight bytes, four for each of the 2 x 1 pixels. A change of the bitmap's width or height
    // needs a matching change here.
    bitmap.blocks[2] = {255, 0, 0, 255, 0, 0, 255, 128};
    packer::VectorFillRecord bitmapFill;
    bitmapFill.kind = 3;
    // Must equal the id of the bitmap item above, since this number is all that ties the fill to
    // its pixels.
    bitmapFill.bitmapId = 9;
    packer::VectorItemRecord shape = ShapeItem(1, GradientFill(1, {{0, 0xFFFF0000u}, {255, 0x800000FFu}}), 1);
    shape.styles[0].fills.push_back(bitmapFill);
    shape.styles[0].fills.push_back(SolidFill(0xFF00FF00u));
    shape.styles[0].meshes.push_back(SquareMesh(1));
    shape.styles[0].meshes.push_back(SquareMesh(2));
    sprite.items = {bitmap, shape};
    sprite.frames[0].placements = {Placement(1, 1, 2), Placement(1, 2), Placement(1, 3)};
    sprite.maskWidth = 2;
    sprite.maskHeight = 2;
    sprite.maskCode = {{0x80, 0x00, 0x81}};
    return sprite;
}

// A game with something in many of its lists. Scripts, texture regions, objects, sprites, rooms,
// extension files and packages each also hold an empty slot, so the container's readers have to
// cope with absent entries between and after real ones.
packer::FixtureGame FurnishedGame() {
    packer::FixtureGame game;
    game.AddScript("scr_first", 0).AddScript("scr_second", 1).AddEmptyScriptSlot();
    game.AddConstant("LIVES", "3");
    game.AddTexturePage(packer::TinyPng());
    CTextureRegion region{};
    region.sourceWidth = 4;
    region.sourceHeight = 4;
    game.AddTextureRegion(region).AddEmptyTextureRegionSlot();
    packer::ObjectRecord object;
    object.name = "obj_player";
    object.events.push_back({0, 0, 1, std::nullopt, true});
    game.game.objects = {object, std::nullopt};
    packer::TimeLineRecord timeLine;
    timeLine.moments = {{0, 1, std::nullopt}, {10, 2, std::nullopt}};
    game.game.timeLines = {timeLine};
    packer::SpriteRecord sprite;
    sprite.name = "spr_player";
    sprite.width = 2;
    sprite.height = 2;
    // Right and bottom name the last column and row, one less than the size of 2. The single mask
    // below holds four values, one for each pixel of the 2 x 2 sprite.
    sprite.boxRight = 1;
    sprite.boxBottom = 1;
    sprite.frames = {0};
    sprite.masks = {{1, 0, 0, 1}};
    packer::SpriteRecord extended;
    extended.name = "spr_extended";
    extended.extendedKind = 1;
    // The same stream that WriteVectorStreamSeeds writes as "every-fill", here embedded in a
    // sprite, so the container target reaches it through the sprite's record.
    extended.extendedData = packer::Packer_VectorStream(VectorSeedSprite());
    game.game.sprites = {sprite, std::nullopt, extended};
    packer::PathRecord path;
    path.kind = 1;
    path.closed = true;
    path.points = {{0, 0, 100}, {32, 0, 50}, {32, 32, 100}};
    game.game.paths = {path};
    game.game.rooms = {FurnishedRoom("room_first"), std::nullopt, FurnishedRoom("room_second")};
    // Room 1 is the empty slot, so the order steps over it and names only the two real rooms.
    game.Header().roomOrder = {0, 2};
    packer::ExtensionFunctionRecord function;
    function.name = "ext_add";
    function.id = 1;
    function.externalName = "ext_add";
    function.argTypes = {2, 1};
    packer::ExtensionFileRecord file;
    file.fileName = "plugin.dll";
    file.initFunction = "ext_init";
    file.functions = {function, std::nullopt};
    packer::ExtensionPackageRecord package;
    package.files = {file, std::nullopt};
    game.game.extensions = {{package, std::nullopt}};
    return game;
}

// A CODE entry of 56 bytes with two occurrences of a variable (at 0 and 16)
// and two of a function (at 8 and 24), bound through VARI and FUNC records.
ByteList BytecodeContainer() {
    // The instruction word that each of the four occurrences starts with; the word after it is the
    // operand. An occurrence therefore takes 8 bytes, which puts them at 0, 8, 16 and 24.
    constexpr uint32_t kWithOperand = 0x40020000u;
    packer::FixtureGame game;
    game.AddScript("fixture_counter", 0).AddScript("scr_called", 1);
    // The words are a count of 1, a place for the entry's offset, the entry's own two words (0 and
    // the size 56), then 14 words of bytecode, 14 * 4 = 56 bytes. The low bits of an operand give
    // the distance to the next occurrence of the same name: the variable's goes 0 + 16 = 16, the
    // function's 8 + 16 = 24, and the last of each chain holds 0.
    game.AddRawChunk(kTagCODE, Words({1, 0, 0, 56, kWithOperand, 0xA0000000u | 16, kWithOperand, 16, kWithOperand,
                                      0xE0000000u, kWithOperand, 0, 0x00000001u, 0x40000000u, 0x11111111u,
                                      0x22222222u, 0, 0}));
    // Name offset, number of occurrences and offset of the first occurrence. Both offsets stay 0
    // until the container is built; the function's record below has the same form.
    game.AddRawChunk(kTagVARI, Words({0, 2, 0}));
    game.AddRawChunk(kTagFUNC, Words({0, 2, 0}));
    ByteList bytes = game.Build();
    // Offsets count from the start of the file, so they are known only once Build has placed the
    // chunks. That is why the records are filled in afterwards, in the finished bytes.
    const uint32_t scripts = packer::FindChunk(bytes, kTagSCPT)->bodyOffset;
    const uint32_t code = packer::FindChunk(bytes, kTagCODE)->bodyOffset;
    // The bytecode starts behind four words of the CODE body: the count, the entry's offset and
    // the entry's two words.
    const uint32_t bytecode = code + 16;
    packer::WriteWord(bytes, code + 4, code + 8);
    const uint32_t variables = packer::FindChunk(bytes, kTagVARI)->bodyOffset;
    // Borrows a name the file already holds: the word at scripts + 4 leads to the first script's
    // record, whose first word is the offset of its name. The variable is thus called
    // "fixture_counter", and the function below takes "scr_called" from the second script in the
    // same way.
    packer::WriteWord(bytes, variables, packer::ReadWord(bytes, packer::ReadWord(bytes, scripts + 4)));
    // The chain of the variable starts at the first byte of the bytecode, that of the function 8
    // bytes on.
    packer::WriteWord(bytes, variables + 8, bytecode);
    const uint32_t functions = packer::FindChunk(bytes, kTagFUNC)->bodyOffset;
    packer::WriteWord(bytes, functions, packer::ReadWord(bytes, packer::ReadWord(bytes, scripts + 8)));
    packer::WriteWord(bytes, functions + 8, bytecode + 8);
    return bytes;
}

void WriteVectorStreamSeeds(const fs::path& root) {
    const SeedFolder folder(root, "vector_stream");
    folder.Write("every-fill", packer::Packer_VectorStream(VectorSeedSprite()));
    packer::VectorSpriteRecord old = OneSquareSprite();
    old.version = std::nullopt;
    folder.Write("version-4", packer::Packer_VectorStream(old));
}

void WriteContainerSeeds(const fs::path& root) {
    const SeedFolder folder(root, "container");
    folder.Write("plain", packer::FixtureGame().Build());
    folder.Write("furnished", FurnishedGame().Build());
    packer::FixtureGame sourceText = FurnishedGame();
    // Replaces all the scripts of the furnished game by one that carries its source text.
    sourceText.game.scripts = {packer::ScriptRecord{"scr_text", 0, "x = 1;"}};
    folder.Write("source-text", sourceText.Build());
    folder.Write("bytecode", BytecodeContainer());
    packer::FixtureGame skeleton;
    packer::SpriteRecord hero;
    hero.name = "spr_hero";
    hero.extendedKind = kSpriteKindSkeleton;
    hero.skeleton = packer::SkeletonSpriteRecord{skeletontest::kJson, skeletontest::kAtlas, {}, 64, 32};
    skeleton.game.sprites = {hero};
    folder.Write("skeleton-sprite", skeleton.Build());
}


// ---------------------------------------------------------------------------
// Blocks of bytecode compiled from small programs over the bytecode target's
// tables (registered first, into empty tables, so that the ids agree).

void WriteBytecodeSeeds(const fs::path& root) {
    // Fills the tables before anything is compiled, as the compiler turns names such as fuzz_first
    // into ids that end up in the bytecode.
    BytecodeFuzz_RegisterTables();
    ScriptCompiler_Install();
    const SeedFolder folder(root, "bytecode");
    struct Program {
        const char* name;
        const char* text;
        // Passed on to CCode: 0 compiles the text as a program, 1 as an expression.
        uint8_t expression;
    };
    const Program programs[] = {
        {"branches", "var a, b; a = 1; b = \"text\"; if (a < 2) b = b + \"a\"; else b = fuzz_first(b, a); "
                     "return fuzz_first(b, a, 2.5);", 0},
        {"operators", "var a, b, c; a = 7; b = a div 2; c = a mod 3; a = (a << 2) | b; b = -c; c = !a; "
                      "c = a == b; switch (a) { case 1: c = \"a\"; break; default: c = 3; } return c;", 0},
        {"with-exit", "var a; with (-1) { a = 1; exit; } a = fuzz_nothing(); exit;", 0},
        {"arrays", "var a, b; a[3] = 1; a[1, 2] = \"text\"; b = a[3]; return fuzz_first(b, a[1, 2]);", 0},
        {"loops", "var a, b; a = 1; repeat (3) { a *= 2; } while (a > 1) { a -= 1; continue; } return a;", 0},
        {"expression", "fuzz_first(2.5) * 2 + 1", 1},
    };
    for (const Program& program : programs) {
        CCode code(program.text, program.expression);
        // A program that does not compile is reported with the compiler's message and left out;
        // the other seeds are still written and the tool's exit code stays 0.
        if (!code.Compile(program.name) || code.bytecode == nullptr) {
            std::fprintf(stderr, "bytecode seed %s: %s\n", program.name, Code_ErrorText != nullptr ? Code_ErrorText : "");
            continue;
        }
        // Only the block's bytes go into the seed, no names or tables. They make sense just to a
        // process that has registered the same tables in the same order.
        folder.Write(program.name, ByteList(code.bytecode->data, code.bytecode->data + code.bytecode->size));
    }
}

// ---------------------------------------------------------------------------
// The debug-information file: the container's outer form with DBGI, SCPT and
// INST chunks.

ByteList DebugInfoFile() {
    packer::ContainerWriter writer;
    writer.SetRawChunk(kTagDBGI, Words({1, 2, 3}));
    writer.SetRawChunk(kTagDebugSCPT, Words({1, 0}));
    writer.SetRawChunk(kTagINST, Words({2, 100001, 100002}));
    ByteList bytes;
    std::string error;
    // Holds the tags of the three chunks set above; a chunk added there needs its tag here too.
    const uint32_t order[] = {kTagDBGI, kTagDebugSCPT, kTagINST};
    if (!writer.Finish(order, &bytes, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    return bytes;
}

void WriteDebugInfoSeeds(const fs::path& root) {
    SeedFolder(root, "debug_info").Write("three-chunks", DebugInfoFile());
}

// ---------------------------------------------------------------------------
// Values for the writers.

struct Value {
    CTaggedValue value{};
    explicit Value(double real) { TaggedValue_SetReal(&value, real); }
    explicit Value(const char* text) { TaggedValue_SetString(&value, text); }
    ~Value() { TaggedValue_Release(&value); }
    // The destructor releases the value, so a copy of the plain struct would release the same
    // string twice.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
};

// Takes over a block a writer has allocated: copies the text up to its NUL, then frees the block,
// so the caller must not touch the pointer again. A null text gives an empty string.
std::string TakeText(char* text) {
    std::string taken = text != nullptr ? text : "";
    MemoryManager_FreeBlock(text);
    return taken;
}

// The ds_text target's input: the selector (structure, legacy bit), then the text.
std::string DsInput(uint8_t selector, const std::string& text) {
    // Built by count and character so that selector 0 still takes up a byte; in a C string it
    // would be the end.
    return std::string(1, static_cast<char>(selector)) + text;
}

// Selectors 0 to 5 match the target's remainder by 6, so 3 picks CDS_Priority. They leave bit 0x80
// clear, so the target reads each text in the current form, not the legacy one.
void WriteDsTextSeeds(const fs::path& root) {
    const SeedFolder folder(root, "ds_text");
    const Value one(1.5), text("word"), other("x,y:z");
    {
        CDS_List list;
        list.Add(&one.value);
        list.Add(&text.value);
        folder.Write("list", DsInput(0, TakeText(list.WriteText())));
    }
    {
        CDS_Dictionary map;
        map.Set(&text.value, &one.value);
        map.Set(&one.value, &other.value);
        // The map and the grid hand their text out through a pointer, the other structures return
        // it. Either way the block is the caller's, and TakeText frees it.
        char* written = nullptr;
        map.WriteText(&written);
        folder.Write("map", DsInput(1, TakeText(written)));
    }
    {
        CDS_Array2D grid(2, 2);
        grid.SetCell(0, 0, one.value);
        grid.SetCell(1, 1, text.value);
        char* written = nullptr;
        grid.WriteText(&written);
        folder.Write("grid", DsInput(2, TakeText(written)));
    }
    {
        CDS_Priority priority;
        priority.Add(&text.value, &one.value);
        priority.Add(&other.value, &one.value);
        folder.Write("priority", DsInput(3, TakeText(priority.WriteText())));
    }
    {
        CDS_Stack stack;
        stack.Push(&one.value);
        stack.Push(&text.value);
        folder.Write("stack", DsInput(4, TakeText(stack.WriteText())));
    }
    {
        CDS_Queue queue;
        queue.Enqueue(&text.value);
        queue.Enqueue(&one.value);
        folder.Write("queue", DsInput(5, TakeText(queue.WriteText())));
    }
}

// ---------------------------------------------------------------------------
// The secure map payload: a selector whose low bit puts this machine's tag in
// front, then the map's JSON text in base64.

std::string Base64Of(const std::string& bytes) {
    // The return reads the buffer as a C string, so this relies on the encoded size counting a
    // closing NUL and on the encoder writing it.
    std::vector<char> text(static_cast<size_t>(Base64_EncodedSize(static_cast<int64_t>(bytes.size()))));
    Base64_Encode(bytes.data(), static_cast<int32_t>(bytes.size()), text.data());
    return text.data();
}

void WriteSecureMapSeeds(const fs::path& root) {
    const SeedFolder folder(root, "secure_map");
    // The low bit of the selector has the target put the tag in front of the file itself. The seed
    // holds no tag, so it works on whatever machine the target runs on.
    folder.Write("map", "\x01" + Base64Of(R"({ "score": 10.0, "name": "player" })"));
    folder.Write("other-machine", "\x00" + Base64Of("{ }"));
}

// ---------------------------------------------------------------------------
// The value and variable-list records: a selector (0 value, 1 variable list),
// then the record the runner writes.

ByteList BufferBytes(const IBuffer& buffer) { return ByteList(buffer.Data(), buffer.Data() + buffer.UsedSize()); }

// Takes the list by value, so the caller's bytes stay unchanged and can go into further seeds, as
// the deflated stream does.
ByteList Selected(uint8_t selector, ByteList bytes) {
    bytes.insert(bytes.begin(), selector);
    return bytes;
}

void WriteValueRecordSeeds(const fs::path& root) {
    const SeedFolder folder(root, "value_record");
    const Value real(2.25), text("saved text");
    for (const auto& [name, value] : {std::pair{"real", &real.value}, std::pair{"text", &text.value}}) {
        IBuffer buffer;
        TaggedValue_WriteToBuffer(value, &buffer);
        folder.Write(std::string("value-") + name, Selected(0, BufferBytes(buffer)));
    }
    CVariableList list;
    list.Set(100000, 0, &real.value);
    list.Set(100001, 2, &text.value);  // an array cell
    IBuffer buffer;
    list.WriteToBuffer(&buffer);
    folder.Write("variable-list", Selected(1, BufferBytes(buffer)));
}

// ---------------------------------------------------------------------------
// The byte stream: a selector (0 hex, 1 inflate, 2 length and inflate, 3
// unscramble, 4 typed reads), then the input.

ByteList StreamBytes(const CDataStream& stream) {
    // The position stands behind the last byte written, so start to position is the whole content,
    // but only as long as nobody has moved the position back.
    return ByteList(stream.GetData(), stream.GetData() + stream.GetPosition());
}

ByteList Deflated(const ByteList& bytes) {
    // The length goes in as the room available, the worst case for this input, and comes back as
    // the size compress2 really used; the resize then cuts off the unused tail.
    uLongf length = compressBound(bytes.size());
    ByteList out(length);
    compress2(out.data(), &length, bytes.data(), bytes.size(), Z_BEST_COMPRESSION);
    out.resize(length);
    return out;
}

void WriteByteStreamSeeds(const fs::path& root) {
    const SeedFolder folder(root, "byte_stream");
    CDataStream stream(0);
    stream.WriteUInt32(7);
    stream.WriteDouble(0.5);
    stream.WriteString("stream text");
    const ByteList written = StreamBytes(stream);
    char* hex = nullptr;
    stream.ToHex(&hex);
    folder.Write("hex", "\x00" + TakeText(hex));
    const ByteList deflated = Deflated(written);
    folder.Write("inflate", Selected(1, deflated));
    // The length in front is that of the compressed bytes, not of what they inflate to.
    ByteList withLength = Words({static_cast<uint32_t>(deflated.size())});
    withLength.insert(withLength.end(), deflated.begin(), deflated.end());
    folder.Write("length-inflate", Selected(2, withLength));
    ByteList scrambled = {0, 0, 0x30, 0x39, 2, 0, 0, 0, 16};
    scrambled.insert(scrambled.end(), written.begin(), written.end());
    folder.Write("unscramble", Selected(3, scrambled));
    folder.Write("typed-reads", Selected(4, written));
}

// ---------------------------------------------------------------------------
// Buffers: a selector (even: loading, odd: base64). Loading: kind, alignment,
// size, source offset, count and destination offset, then the file's bytes.

void WriteBufferSeeds(const fs::path& root) {
    const SeedFolder folder(root, "buffer");
    IBuffer buffer(0, eBuffer_Grow, 1);
    const Value real(3.0), text("buffer text");
    // The numeric writes all pass the address of the same double, 3.0; the type argument alone
    // says in which form it is stored.
    buffer.Write(eType_U32, &real.value.real);
    buffer.Write(eType_F64, &real.value.real);
    buffer.Write(eType_String, &text.value.str);
    buffer.Write(eType_U8, &real.value.real);
    const ByteList bytes = BufferBytes(buffer);
    for (uint8_t kind = 0; kind < 4; ++kind) {
        // In the order given above: selector 0 for loading, the kind, alignment 2, size 64, source
        // offset 0, count 0xFF and destination offset 0. The saved buffer's bytes follow as the
        // file.
        ByteList input = {0, kind, 2, 64, 0, 0xFF, 0};
        input.insert(input.end(), bytes.begin(), bytes.end());
        folder.Write("load-kind-" + std::to_string(kind), input);
    }
    folder.Write("base64", "\x01\x00\xFF" + Base64Of(std::string(bytes.begin(), bytes.end())));
}

// ---------------------------------------------------------------------------
// The command line and the INI parser.

void WriteCommandLineSeeds(const fs::path& root) {
    const SeedFolder folder(root, "command_line");
    folder.Write("options",
                 std::string(R"(-game "games/my game.win" -debugoutput out.txt -output err.txt -inawindow -noaudio)"));
    // The NULs part the tokens, so the length is passed explicitly; without it the string would
    // end after "-game". The 1 taken off is the literal's own closing NUL. A token that starts
    // with an octal digit would be swallowed by the \0 before it.
    constexpr char kTokens[] = "-game\0games/a.win\0-record\0input.rec\0-debug";
    folder.Write("tokens", std::string(kTokens, sizeof kTokens - 1));
}

void WriteIniSeeds(const fs::path& root) {
    IniFile ini;
    ini.OpenFromString("");
    ini.WriteString("DEFAULT", "Debug", "1");
    // Quotes and a semicolon inside the value put the writer's handling of such characters into
    // the seed.
    ini.WriteString("window", "title", "\"quoted\" ; comment");
    SeedFolder(root, "ini").Write("written", TakeText(ini.WriteText()));
}

// A model of every command kind, as the model writer writes it.
void WriteModelFileSeeds(const fs::path& root) {
    C3DModel model;
    // Goes up to and including Floor, so a command kind placed after it gets no seed until this
    // bound moves.
    for (int32_t kind = 0; kind <= static_cast<int32_t>(ModelCommandKind::Floor); ++kind) {
        ModelCommand command;
        command.kind = kind;
        for (int32_t i = 0; i < kModelValueCount; ++i) {
            // Whether a value is an integer depends on both the kind and its place, and only the
            // matching member is set. Integers are 24, or 1 in place 8; reals are 1.5 times their
            // place, so place 4 holds 6.0.
            if (ModelCommand_IsInteger(kind, i))
                command.values[i].integer = i == 8 ? 1 : 24;
            else
                command.values[i].real = static_cast<float>(i) * 1.5f;
        }
        model.AddCommand(command);
    }
    SeedFolder(root, "model_file").Write("every_kind", model.SaveText());
}

// ---------------------------------------------------------------------------
// Bytes from a network peer: a selector byte (bit 0: debugger headers; bits 1-3:
// the size limit), then portions, each a length byte and that many bytes.

ByteList Portions(uint8_t selector, std::initializer_list<ByteList> portions) {
    // A portion's length has to fit one byte, so none may exceed 255 bytes: 300 would be written
    // as 44, and the target would take the bytes after those 44 for further portions.
    ByteList input = {selector};
    for (const ByteList& portion : portions) {
        input.push_back(static_cast<uint8_t>(portion.size()));
        input.insert(input.end(), portion.begin(), portion.end());
    }
    return input;
}

ByteList FramedPacket(const std::string& payload) {
    // Three words, 12 bytes, then the payload. The size word counts the payload alone, so an empty
    // payload gives a bare header with size 0.
    ByteList bytes = Words({netwire::kFramedMagic, netwire::kFramedHeaderSize, static_cast<uint32_t>(payload.size())});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

void WritePacketReaderSeeds(const fs::path& root) {
    const SeedFolder folder(root, "packet_reader");
    const ByteList packet = FramedPacket("a framed payload");
    // Selector 2 leaves debugger headers off and sets the limit to 64 << 1 = 128 bytes. The
    // packet's 12 + 16 = 28 bytes come as 14, 6 and 8: the first piece ends two bytes into the
    // payload, so the reader has to keep a partial packet over several passes.
    folder.Write("three-pieces", Portions(2, {ByteList(packet.begin(), packet.begin() + 14),
                                              ByteList(packet.begin() + 14, packet.begin() + 20),
                                              ByteList(packet.begin() + 20, packet.end())}));
    ByteList two = FramedPacket("one");
    const ByteList second = FramedPacket("");
    two.insert(two.end(), second.begin(), second.end());
    // Two frames of 15 and 12 bytes arrive in one portion, so the reader must find where the first
    // ends; the second has no payload.
    folder.Write("two-in-one", Portions(2, {two}));
    folder.Write("raw", Portions(2, {ByteList{'r', 'a', 'w'}, ByteList{'d', 'a', 't', 'a'}}));
    // Magic, header size, total size and command, as the debugger packet target also lays them
    // out. The total of 48 includes these 16 bytes, so it must agree with the resize below, which
    // adds 32 filler bytes. Selector 3 turns debugger headers on.
    ByteList debugger = Words({netwire::kDebuggerMagic, netwire::kDebuggerHeaderSize, 48, 1});
    debugger.resize(48, 0x44);
    folder.Write("debugger", Portions(3, {debugger}));
    // Selector 0 gives the smallest limit, 64 bytes, while the header announces 4294967295 and no
    // payload follows.
    folder.Write("oversized", Portions(0, {Words({netwire::kFramedMagic, 12, 0xFFFFFFFFu})}));
}

// One file of each kind, each behind the selector byte that picks its decoder.
void WriteImageDecodeSeeds(const fs::path& root) {
    using namespace image_writers;
    const SeedFolder folder(root, "image_decode");
    // The selectors are the target's cases by remainder of 4: 0 PNG, 1 JPEG, 2 GIF. The file is
    // taken by value, so the insertion works on its own copy.
    auto withSelector = [](uint8_t selector, Bytes file) {
        file.insert(file.begin(), selector);
        return file;
    };
    // Six samples for 3 x 2 pixels, each an index into the two colours; the alpha list makes the
    // first colour fully transparent and the second opaque.
    PngSpec palette{3, 2, PNG_COLOR_TYPE_PALETTE, 8, {{1, 2, 3}, {200, 100, 50}}, {0, 255}, {0, 1, 0, 1, 1, 0}};
    folder.Write("png_palette", withSelector(0, WritePng(palette)));
    // Two pixels of grey and alpha at 16 bits each: 2 * 2 * 2 = 8 bytes.
    PngSpec grey16{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8}};
    folder.Write("png_grey16", withSelector(0, WritePng(grey16)));
    Bytes samples;
    // The cast keeps the low byte, so the samples form a repeating ramp: i = 37 gives 259, stored
    // as 3.
    for (int i = 0; i < 16 * 8 * 3; ++i) samples.push_back(static_cast<uint8_t>(i * 7));
    folder.Write("jpeg_colour", withSelector(1, WriteJpeg(samples, 16, 8, 3)));
    folder.Write("jpeg_grey", withSelector(1, WriteJpeg(Bytes(8 * 8, 90), 8, 8, 1)));
    const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}};
    // The image covers 2 x 2 pixels from (1, 1) of the 4 x 4 canvas and has no colours of its own,
    // so its indices refer to the shared list; the second image brings its own two.
    GifImage frame{1, 1, 2, 2, {}, {0, 1, 1, 0}, 0};
    GifImage second{0, 0, 1, 1, {{9, 9, 9}, {1, 1, 1}}, {1}, -1};
    folder.Write("gif_two_frames", withSelector(2, WriteGif(4, 4, colours, {frame, second})));
}

// ---------------------------------------------------------------------------
// Skeletons: the atlas text's length in two bytes, the atlas text, the JSON text.

ByteList SkeletonSeed(const std::string& atlas, const std::string& json) {
    // Low byte first, so an atlas of 300 bytes starts with 0x2C 0x01, and the atlas may have at
    // most 65535 bytes. The JSON text needs no length, being all that is left.
    ByteList bytes = {static_cast<uint8_t>(atlas.size() & 0xFF), static_cast<uint8_t>(atlas.size() >> 8)};
    bytes.insert(bytes.end(), atlas.begin(), atlas.end());
    bytes.insert(bytes.end(), json.begin(), json.end());
    return bytes;
}

void WriteSkeletonSeeds(const fs::path& root) {
    const SeedFolder folder(root, "skeleton");
    folder.Write("fixture", SkeletonSeed(skeletontest::kAtlas, skeletontest::kJson));
    folder.Write("bones-only", SkeletonSeed("page: p.png\nsize: 4, 4\n", "{\"bones\": [{\"name\": \"root\"}]}"));
}

}  // namespace

int main(int argc, char** argv) {
    // Without exactly one folder the tool prints its usage and returns 2 before anything is
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    // Stays first, because its ids agree with the bytecode target's only while no other code has
    // put anything into the tables.
    WriteBytecodeSeeds(root);
    WriteVectorStreamSeeds(root);
    WriteContainerSeeds(root);
    WriteDebugInfoSeeds(root);
    WriteDsTextSeeds(root);
    WriteSecureMapSeeds(root);
    WriteValueRecordSeeds(root);
    WriteByteStreamSeeds(root);
    WriteBufferSeeds(root);
    WriteCommandLineSeeds(root);
    WriteIniSeeds(root);
    WriteModelFileSeeds(root);
    WritePacketReaderSeeds(root);
    WriteImageDecodeSeeds(root);
    WriteSkeletonSeeds(root);
    return 0;
}
