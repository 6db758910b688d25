// The manifest: JSON read into a game description, its refusals, its files,
// and the fixture game's manifest packed and loaded by the runner.
#include "FixtureGameUnits.h"
#include "LoadedContainer.h"
#include "ManifestTestSupport.h"
#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"
#include "packer/ContainerPacker.h"
#include "packer/FixtureGame.h"
#include "packer/Manifest.h"
#include "packer/TextFile.h"
#include "support/TempFolder.h"
#include "world/GameHeader.h"

#include <string>
#include <vector>

namespace {

using packer::Manifest;
using packer::UnitList;

// The JSON sets header, options, scripts and texture regions to values that mostly differ from one
// another, so a value stored in the wrong member shows up as a mismatch. Numbers are given both as
// JSON integers and as "0x" strings to exercise both readings.
TEST(Manifest, ReadsEveryFieldWithCodeIdsFromTheUnitList) {
    // A unit's code id is its position in this list: the object event is 0, Late is 1 and Early is
    // 2. The scripts are listed in the opposite order below, so ids taken from the manifest's
    // order would fail.
    UnitList units = ParsedUnits("fwl_Object_O_Create_0\nfwl_Script_Late\nfwl_Script_Early\n");
    const char* json = R"({
        "header": { "debug": true, "version": 13, "file_name": "F", "configuration_name": null,
                    "last_instance_id": 100661, "last_tile_id": 10009864, "game_id": 5,
                    "guid": "00112233445566778899AABBCCDDEEFF", "game_name": "G", "display_name": "D",
                    "window_width": 1080, "window_height": "0x2D0", "window_flags": "0x1020",
                    "version11_value": 11, "option_flags": "0xFFFFFFFFFFFFFFFF", "dedov_app_id": 9,
                    "version14_value": 14, "room_order": [2, 0, 1] },
        "options": { "form": "old", "flags": "0x10", "value4": 4, "window_colour": 255, "colour_depth": 1,
                     "resolution": 2, "frequency": 3, "value9": 90, "value10": 100, "reference13": 0,
                     "value14": 1, "form_version": 2,
                     "constants": [ { "name": "VersionMajor", "value": "2" }, { "name": "N", "value": null } ] },
        "scripts": [ "Early", null, "Late" ],
        "texture_regions": [ { "source": [1, 2, 3, 4], "target": [5, 6, 7, 8], "bounding": [9, 10], "page": -1 },
                             null ]
    })";
    Manifest manifest;
    std::string error;
    // The base folder is "." and is not put to use here, since this JSON names no unit list file
    // and no page images. Parsing has to succeed before the rest makes sense, hence ASSERT.
    ASSERT_TRUE(packer::Manifest_Parse(json, ".", &units, &manifest, &error)) << error;

    const packer::HeaderFields& header = manifest.game.header;
    EXPECT_TRUE(header.debug);
    EXPECT_EQ(header.version, 13);
    EXPECT_EQ(header.fileName, "F");
    // A JSON null leaves the name absent, which is distinct from an empty string.
    EXPECT_FALSE(header.configurationName);
    EXPECT_EQ(header.lastInstanceId, 100661u);
    EXPECT_EQ(header.lastTileId, 10009864u);
    EXPECT_EQ(header.gameId, 5u);
    // The guid's digits are taken in pairs in written order, with no byte swapping: pair 0 is 00,
    // pair 10 is AA and pair 15 is FF.
    EXPECT_EQ(header.guid[0], 0x00);
    EXPECT_EQ(header.guid[10], 0xAA);
    EXPECT_EQ(header.guid[15], 0xFF);
    EXPECT_EQ(header.gameName, "G");
    EXPECT_EQ(header.displayName, "D");
    EXPECT_EQ(header.windowWidth, 1080u);
    // The height was written as "0x2D0", which is 2 * 256 + 13 * 16 = 720.
    EXPECT_EQ(header.windowHeight, 720u);
    EXPECT_EQ(header.windowFlags, 0x1020u);
    EXPECT_EQ(header.version11Value, 11u);
    // All 64 bits are set, so a reader that went through a 32-bit or a signed value would lose
    // part of the mask or refuse it.
    EXPECT_EQ(header.optionFlags, ~uint64_t{0});
    EXPECT_EQ(header.dedovAppId, 9u);
    EXPECT_EQ(header.version14Value, 14u);
    EXPECT_EQ(header.roomOrder, (std::vector<uint32_t>{2, 0, 1}));

    // The options are optional in the game description, so their presence is asserted before the
    // dereference on the next line.
    ASSERT_TRUE(manifest.game.options);
    const packer::OptionsFields& options = *manifest.game.options;
    EXPECT_EQ(options.form, packer::OptionsForm::Old);
    EXPECT_EQ(options.flags, 0x10u);
    EXPECT_EQ(options.value4, 4u);
    EXPECT_EQ(options.windowColour, 255u);
    EXPECT_EQ(options.colourDepth, 1u);
    EXPECT_EQ(options.resolution, 2u);
    EXPECT_EQ(options.frequency, 3u);
    EXPECT_EQ(options.value9, 90u);
    EXPECT_EQ(options.value10, 100u);
    EXPECT_EQ(options.value14, 1u);
    // The size is asserted because the checks after it index both entries.
    ASSERT_EQ(options.constants.size(), 2u);
    EXPECT_EQ(options.constants[0].name, "VersionMajor");
    EXPECT_EQ(options.constants[0].value, "2");
    EXPECT_FALSE(options.constants[1].value);

    // A null script still takes a slot, so the count is 3 and "Late" stays at index 2. Dropping
    // the null would shift the index of each script after it.
    ASSERT_EQ(manifest.game.scripts.size(), 3u);
    EXPECT_EQ(manifest.game.scripts[0]->name, "Early");
    EXPECT_EQ(manifest.game.scripts[0]->codeId, 2);
    EXPECT_FALSE(manifest.game.scripts[1]);
    EXPECT_EQ(manifest.game.scripts[2]->codeId, 1);

    // Source and target are each read as x, y, width, height, and bounding as width, height.
    // Checking the first and last number of each group is enough to catch a shifted or reversed
    // order.
    ASSERT_EQ(manifest.game.textureRegions.size(), 2u);
    const CTextureRegion& region = *manifest.game.textureRegions[0];
    EXPECT_EQ(region.sourceX, 1);
    EXPECT_EQ(region.sourceHeight, 4);
    EXPECT_EQ(region.targetX, 5);
    EXPECT_EQ(region.targetHeight, 8);
    EXPECT_EQ(region.boundingWidth, 9);
    EXPECT_EQ(region.boundingHeight, 10);
    // The page is signed and -1 is accepted.
    EXPECT_EQ(region.page, -1);
    EXPECT_FALSE(manifest.game.textureRegions[1]);
}

// No unit list is passed, which is accepted because neither manifest names a script that would
// need a code id.
TEST(Manifest, AnEmptyManifestIsTheFixtureDefaultsAndNullOptionsLeaveOptnOut) {
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Parse("{}", ".", nullptr, &manifest, &error)) << error;
    EXPECT_EQ(manifest.game.header.version, kHeaderCurrentVersion);
    ASSERT_TRUE(manifest.game.options);
    EXPECT_EQ(manifest.game.options->flags, kOptionDefaultFlags);
    // The same Manifest is parsed into a second time. The first parse filled in options, so this
    // also shows that a null clears them and that nothing is carried over from the earlier result.
    ASSERT_TRUE(packer::Manifest_Parse(R"({"options": null})", ".", nullptr, &manifest, &error)) << error;
    EXPECT_FALSE(manifest.game.options);
}

// Messages are matched by substring, so a row gives just enough text to fix the field path and the
// kind of complaint. A path is built from keys and array indices, as in header.room_order[1].
TEST(Manifest, RefusesWhatItCannotTakeAndNamesTheField) {
    // Several rows sit just outside a range: 4294967296 is one more than a 32-bit unsigned value
    // holds, 256 one more than a byte, and 32768 one more than a signed 16-bit value. The
    // window_flags rows cover a bad digit, a prefix without digits, and a decimal number in a
    // string, which is refused because strings must be hexadecimal.
    const ManifestRefusal cases[] = {
        {"", "manifest: the JSON text ends before its value does"},
        {"{\"header\": {", "manifest: the JSON text ends before its value does"},
        {"{,}", "manifest: "},
        {"{} {}", "text after the JSON value"},
        {"[]", "manifest: expected an object"},
        {R"({"headers": {}})", "headers: unknown key"},
        {R"({"header": {"window_widht": 1}})", "header.window_widht: unknown key"},
        {R"({"header": {"window_width": -1}})", "header.window_width: expected an integer"},
        {R"({"header": {"window_width": 4294967296}})", "header.window_width: expected an integer"},
        {R"({"header": {"window_width": 1.5}})", "header.window_width: expected an integer"},
        {R"({"header": {"window_flags": "0x1G"}})", "header.window_flags: expected an integer"},
        {R"({"header": {"window_flags": "0x"}})", "header.window_flags: expected an integer"},
        {R"({"header": {"window_flags": "12"}})", "header.window_flags: expected an integer"},
        {R"({"header": {"version": 256}})", "header.version: expected an integer (or \"0x\" hexadecimal) from 0 to 255"},
        {R"({"header": {"debug": 1}})", "header.debug: expected true or false"},
        {R"({"header": {"game_name": 5}})", "header.game_name: expected a string or null"},
        {R"({"header": {"guid": "0011"}})", "header.guid: expected 32 hexadecimal digits"},
        {R"({"header": {"guid": "0011223344556677889900112233445x"}})", "header.guid: expected 32 hexadecimal digits"},
        {R"({"header": {"room_order": [1, -2]}})", "header.room_order[1]: expected a room index"},
        {R"({"header": {"room_order": 3}})", "header.room_order: expected an array"},
        {R"({"options": {"form": "newer"}})", "options.form: expected \"new\" or \"old\""},
        {R"({"options": {"constants": [{"name": "A", "valeu": "1"}]}})", "options.constants[0].valeu: unknown key"},
        {R"({"scripts": ["Known", "Unknown"]})", "scripts[1]: the unit list has no unit fwl_Script_Unknown"},
        {R"({"scripts": [3]})", "scripts[0]: expected a script name or null"},
        {R"({"texture_pages": [{"flags": 1}]})", "texture_pages[0].image: expected the page image's file name"},
        {R"({"texture_regions": [{"source": [1, 2, 3]}]})", "texture_regions[0].source: expected 4 integers"},
        {R"({"texture_regions": [{"bounding": [1, 40000]}]})", "texture_regions[0].bounding[1]: expected an integer"},
        {R"({"texture_regions": [{"page": 32768}]})", "texture_regions[0].page: expected an integer"},
    };
    // The list holds only fwl_Script_Known, so in the row with two scripts the first resolves and
    // the error has to name scripts[1].
    ExpectManifestsRefused(cases, ParsedUnits("fwl_Script_Known\n"));
}

// The manifest names its files without a folder, so they are found only if the loader resolves
// them against the manifest's own location rather than the working directory.
TEST(Manifest, ReadsItsUnitListAndPageImagesBesideItAndListsThemAsInputs) {
    TempFolder folder("packer-test");
    ASSERT_FALSE(folder.Path().empty());
    // Zero gets code id 0 and One gets 1, so the script "One" below is not satisfied by a default
    // of 0.
    folder.Write("units.list", "fwl_Script_Zero\nfwl_Script_One\n");
    std::string png = folder.Write("page.png", packer::TinyPng());
    std::string path = folder.Write("game.json", R"({"unit_list": "units.list", "scripts": ["One"],
        "texture_pages": [{"image": "page.png", "flags": 1}]})");

    Manifest manifest;
    std::string error;
    // The empty second argument means that no unit list was given from outside, so the manifest's
    // own "unit_list" is used.
    ASSERT_TRUE(packer::Manifest_Load(path, "", &manifest, &error)) << error;
    EXPECT_EQ(manifest.game.scripts[0]->codeId, 1);
    ASSERT_EQ(manifest.game.texturePages.size(), 1u);
    EXPECT_EQ(manifest.game.texturePages[0].image, packer::TinyPng());
    EXPECT_EQ(manifest.game.texturePages[0].flags, 1u);
    // The order is part of the check: the manifest first, then the unit list, then the page image.
    EXPECT_EQ(manifest.inputFiles, (std::vector<std::string>{path, folder.Path() + "/units.list", png}));

    // A unit list given to the packer replaces the manifest's.
    std::string other = folder.Write("other.list", "fwl_Script_One\nfwl_Script_Zero\n");
    // The other list has the two units swapped, so "One" moves from code id 1 to 0. The manifest
    // still names units.list, which proves that the argument wins.
    ASSERT_TRUE(packer::Manifest_Load(path, other, &manifest, &error)) << error;
    EXPECT_EQ(manifest.game.scripts[0]->codeId, 0);
    // The replacing list also takes the place of the manifest's list among the inputs, at index 1.
    EXPECT_EQ(manifest.inputFiles[1], other);
}

// Each case goes through Manifest_Load from a real file, because these refusals depend on what is
// on disk.
TEST(Manifest, RefusesMissingFilesAndPagesThatAreNotPng) {
    TempFolder folder("packer-test");
    folder.Write("units.list", "fwl_Script_Zero\n");
    // This file exists and can be read, so the page.txt case gets past opening and fails on its
    // content.
    folder.Write("page.txt", "not an image at all");
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"unit_list": "missing.list"})", "unit_list: cannot open"},
        {R"({"texture_pages": [{"image": "missing.png"}]})", "texture_pages[0].image: cannot open"},
        {R"({"texture_pages": [{"image": "page.txt"}]})", "page.txt\" is not a PNG image"},
        {R"({"unit_list": "units.list", "scripts": ["One"]})", "scripts[0]: the unit list has no unit fwl_Script_One"},
    };
    // The same game.json is overwritten for each case, while the Manifest and the error text are
    // new each time, so no message can leak from one case into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string path = folder.Write("game.json", c.json);
        Manifest manifest;
        std::string error;
        EXPECT_FALSE(packer::Manifest_Load(path, "", &manifest, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // "starts with" test.
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;  // the manifest is named first
    }
    // The last case is a manifest that does not exist itself; its own name must appear in the
    // message.
    Manifest manifest;
    std::string error;
    EXPECT_FALSE(packer::Manifest_Load(folder.Path() + "/none.json", "", &manifest, &error));
    EXPECT_NE(error.find("none.json"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------
// The fixture game: manifest -> container (packed at build time) -> loader.

class FixtureGameLoad : public LoadedContainerTest {
protected:
    // Reading uses EXPECT rather than ASSERT because ASSERT returns without a value and so works
    // only in void functions. After a failed read the caller still gets whatever is in the vector,
    // and the failure is already recorded.
    std::vector<uint8_t> PackedContainer() {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(packer::BinaryFile_Read(TRV2_FIXTURE_GAME_CONTAINER, &bytes, &error)) << error;
        return bytes;
    }
};

// The comparison is byte for byte, so the packer must give the same output for the same manifest
// on each run. A container left over from an older manifest fails here too.
TEST_F(FixtureGameLoad, TheBuildTimeContainerIsWhatThePackerMakesFromTheManifest) {
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Load(TRV2_FIXTURE_GAME_DIR "/manifest.json", "", &manifest, &error)) << error;
    std::vector<uint8_t> packed;
    ASSERT_TRUE(packer::Packer_Build(manifest.game, &packed, &error)) << error;
    EXPECT_EQ(packed, PackedContainer());
}

TEST_F(FixtureGameLoad, LoadsBindsAndRunsItsCompiledUnits) {
    // The compiled units are registered before the container is loaded, so that the load has
    // something to bind its scripts and function references to.
    ASSERT_TRUE(CompiledGame_Load(&FixtureGame_FillCompiledGameInfo));
    ASSERT_TRUE(Load(PackedContainer())) << errors.text;

    EXPECT_STREQ(g_GameHeader.displayName, "Fixture Game");
    EXPECT_STREQ(g_GameHeader.gameName, "FixtureGame");
    EXPECT_EQ(g_GameHeader.windowWidth, 640);
    EXPECT_EQ(g_GameOptions.versionMajor, 1);
    EXPECT_EQ(g_GameOptions.versionMinor, 2);
    EXPECT_EQ(TextureSink_Calls().size(), 1u);

    // The scripts take their code ids from the unit list; the function
    // reference names a script and binds to its callable id.
    ASSERT_EQ(Script_Count(), 2);
    EXPECT_EQ(Script_FindByName("Double"), 0);
    EXPECT_EQ(Script_GetByIndex(1)->codeIndex, 1);
    // Callable ids for scripts start at kScriptIdBase and add the script's index; "Double" is
    // script 0, so its reference holds the base itself.
    EXPECT_EQ(g_FixtureFunctionDouble.index, kScriptIdBase + 0);
    ASSERT_TRUE(Script_Prepare());

    CTaggedValue argument = TaggedValue_Real(21);
    // The row points at the local argument and does not hold a copy of it here, so the argument
    // has to stay alive until the call returns.
    CArrayRow args{1, &argument};
    CTaggedValue result = TaggedValue_Real(0);
    // The count of 1 matches the length of the row, and the script turns 21 into 42.
    ASSERT_TRUE(Script_RunWithArgs(Script_FindByName("Double"), nullptr, nullptr, 1, &result, &args));
    EXPECT_EQ(result.Kind(), KIND_REAL);
    EXPECT_DOUBLE_EQ(result.real, 42);
    // Without arguments the count is 0 and the row is null. The result is reused with no release
    // in between, since it held only a real number.
    ASSERT_TRUE(Script_RunWithArgs(Script_FindByName("Greeting"), nullptr, nullptr, 0, &result, nullptr));
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, kFixtureGreeting);
    // The string result is released only after the last read of its text.
    TaggedValue_Release(&result);

    // The events reach the compiled globals that the load created.
    ASSERT_NE(g_GlobalSlots, nullptr);
    // Finds an event unit by name in the fixture's unit table. A name that is not there records a
    // failure and gives a null function, so the names used below must match the table exactly. It
    // reads the event member of the entry, so it is meant for event units and not for scripts.
    const auto unit = [](const char* name) {
        for (int32_t i = 0; i < g_FixtureUnitTableCount; ++i) {
            if (std::strcmp(g_FixtureUnitTable[i].name, name) == 0) return g_FixtureUnitTable[i].function.event;
        }
        ADD_FAILURE() << "no unit " << name;
        return static_cast<EventFn>(nullptr);
    };
    // Create runs twice so that its counter must reach 2, which shows that the slot keeps its
    // value between calls; the room's event runs once and leaves 1 in a slot of its own.
    unit("fwl_Object_Probe_Create_0")(nullptr, nullptr);
    unit("fwl_Object_Probe_Create_0")(nullptr, nullptr);
    unit("fwl_Room_start_Create")(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(g_GlobalSlots[kFixtureCreateCountSlot].real, 2);
    EXPECT_DOUBLE_EQ(g_GlobalSlots[kFixtureRoomCreatedSlot].real, 1);
}

}  // namespace
