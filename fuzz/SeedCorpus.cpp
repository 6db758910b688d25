// Writes the fuzz targets' seed corpora: `fuzz_seeds <folder>` fills
// <folder>/<target>/ with inputs made by the packer's fixture builder and the
// runner's own writers, so every run starts from well-formed input.
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ByteList = std::vector<uint8_t>;
namespace fs = std::filesystem;

class SeedFolder {
public:
    SeedFolder(const fs::path& root, const char* target) : m_folder(root / target) {
        fs::create_directories(m_folder);
    }
    void Write(const std::string& name, const ByteList& bytes) const {
        std::ofstream out(m_folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& name, const std::string& text) const { Write(name, ByteList(text.begin(), text.end())); }

private:
    fs::path m_folder;
};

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
        room.instances[i].x = static_cast<int32_t>(16 * i);
        room.instances[i].id = kRoomFirstInstanceId + static_cast<int32_t>(i);
        room.instances[i].codeId = i == 1 ? 2 : kRoomCodeNone;
    }
    room.tiles.resize(2);
    room.tiles[1].id = kRoomFirstTileId + 1;
    return room;
}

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
    game.game.rooms = {FurnishedRoom("room_first"), std::nullopt, FurnishedRoom("room_second")};
    game.Header().roomOrder = {0, 2};
    return game;
}

// A CODE entry of 56 bytes with two occurrences of a variable (at 0 and 16)
// and two of a function (at 8 and 24), bound through VARI and FUNC records.
ByteList BytecodeContainer() {
    constexpr uint32_t kWithOperand = 0x40020000u;
    packer::FixtureGame game;
    game.AddScript("fixture_counter", 0).AddScript("scr_called", 1);
    game.AddRawChunk(kTagCODE, Words({1, 0, 0, 56, kWithOperand, 0xA0000000u | 16, kWithOperand, 16, kWithOperand,
                                      0xE0000000u, kWithOperand, 0, 0x00000001u, 0x40000000u, 0x11111111u,
                                      0x22222222u, 0, 0}));
    game.AddRawChunk(kTagVARI, Words({0, 2, 0}));
    game.AddRawChunk(kTagFUNC, Words({0, 2, 0}));
    ByteList bytes = game.Build();
    const uint32_t scripts = packer::FindChunk(bytes, kTagSCPT)->bodyOffset;
    const uint32_t code = packer::FindChunk(bytes, kTagCODE)->bodyOffset;
    const uint32_t bytecode = code + 16;
    packer::WriteWord(bytes, code + 4, code + 8);
    const uint32_t variables = packer::FindChunk(bytes, kTagVARI)->bodyOffset;
    packer::WriteWord(bytes, variables, packer::ReadWord(bytes, packer::ReadWord(bytes, scripts + 4)));
    packer::WriteWord(bytes, variables + 8, bytecode);
    const uint32_t functions = packer::FindChunk(bytes, kTagFUNC)->bodyOffset;
    packer::WriteWord(bytes, functions, packer::ReadWord(bytes, packer::ReadWord(bytes, scripts + 8)));
    packer::WriteWord(bytes, functions + 8, bytecode + 8);
    return bytes;
}

void WriteContainerSeeds(const fs::path& root) {
    const SeedFolder folder(root, "container");
    folder.Write("plain", packer::FixtureGame().Build());
    folder.Write("furnished", FurnishedGame().Build());
    packer::FixtureGame sourceText = FurnishedGame();
    sourceText.game.scripts = {packer::ScriptRecord{"scr_text", 0, "x = 1;"}};
    folder.Write("source-text", sourceText.Build());
    folder.Write("bytecode", BytecodeContainer());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    WriteContainerSeeds(root);
    return 0;
}
