// The fixture game with sounds, run as a process of its own: it ends with
// status 0 on the null audio driver, with "-noaudio", and with no device.
#include "AudioTestSupport.h"

#include "packer/ContainerPacker.h"
#include "packer/Manifest.h"
#include "startup/StartupTestSupport.h"
#include "support/TempFolder.h"

namespace {

// The fixture game's container with two decoded sounds and the engine chosen.
ByteList PackFixtureGameWithSounds() {
    packer::Manifest manifest;
    std::string error;
    EXPECT_TRUE(packer::Manifest_Load(std::string(TRV2_FIXTURE_GAME_DIR) + "/manifest.json", "", &manifest, &error))
        << error;
    manifest.game.options->flags |= kOptionNewAudioEngine;
    manifest.game.sounds = {Sound("click", 103, 0), Sound("theme", 103, 1)};
    manifest.game.soundData = {ReadSoundFixture("mono.ogg"), ReadSoundFixture("stereo.ogg")};
    manifest.game.audioGroups = std::vector<packer::OptionalText>{};
    ByteList container;
    EXPECT_TRUE(packer::Packer_Build(manifest.game, &container, &error)) << error;
    return container;
}

struct Row {
    const char* what;
    const char* drivers;  // ALSOFT_DRIVERS
    const char* arguments;
    const char* says;
};

TEST(FixtureGameWithSounds, EndsWithStatusZeroWhateverTheAudio) {
    TempFolder work;
    const std::string path = work.Write("data.win", PackFixtureGameWithSounds());
    const Row rows[] = {
        {"null driver", "null", "", "Decoding ogg theme.ogg ..."},
        {"-noaudio", "null", " -noaudio", "Sound_Prepare()"},
        {"no device", "none", "", "ALUT Error : There was an error opening the ALC device"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string command = "cd " + ShellQuoted(work.Path()) + " && TRV2_FRAME_LIMIT=10 TRV2_VIRTUAL_CLOCK=1 ALSOFT_DRIVERS=" + row.drivers + " " +
                                    ShellQuoted(TRV2_FIXTURE_GAME_RUNNER) + " -game " + ShellQuoted(path) +
                                    row.arguments;
        const SubprocessResult result = RunCommand(command);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find(row.says), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("OpenAL error"), std::string::npos) << result.output;
    }
}

}  // namespace
