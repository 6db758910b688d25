// The fixture game with sounds, run as a process of its own: it ends with
// status 0 on the null audio driver, with "-noaudio", and with no device; the
// sound libraries are loaded only by a run that starts sound (the dynamic
// loader's own report, LD_DEBUG=libs), and a run whose library cannot be
// loaded says why and goes on without it.
#include "AudioTestSupport.h"

#include "packer/ContainerPacker.h"
#include "packer/Manifest.h"
#include "startup/StartupTestSupport.h"
#include "support/TempFolder.h"

#include <unistd.h>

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
        // The hardware is opened while the window is made; what failed is told at the sound system's start.
        EXPECT_LE(result.output.find("Sound_Prepare()"), result.output.find(row.says)) << result.output;
    }
}

TEST(FixtureGameWithSounds, LoadsTheSoundLibrariesOnlyWhenSoundStarts) {
    TempFolder work;
    const std::string path = work.Write("data.win", PackFixtureGameWithSounds());
    struct LibraryRow {
        const char* what;
        const char* arguments;
        bool loaded;
    };
    const LibraryRow rows[] = {{"null driver", "", true}, {"-noaudio", " -noaudio", false}};
    for (const LibraryRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string command = "cd " + ShellQuoted(work.Path()) +
                                    " && LD_DEBUG=libs TRV2_FRAME_LIMIT=10 TRV2_VIRTUAL_CLOCK=1 ALSOFT_DRIVERS=null " +
                                    ShellQuoted(TRV2_FIXTURE_GAME_RUNNER) + " -game " + ShellQuoted(path) +
                                    row.arguments;
        const SubprocessResult result = RunCommand(command);
        EXPECT_EQ(result.status, 0) << result.output.substr(0, 4000);
        ASSERT_TRUE(LoaderStarted(result.output, "libc.so")) << "the loader's report is read";
        // The game's sounds are Ogg Vorbis, decoded at start; it plays no MP3.
        for (const char* library : {"libopenal.so", "libalut.so", "libvorbisidec.so", "libogg.so"}) {
            EXPECT_EQ(LoaderStarted(result.output, library), row.loaded) << library;
        }
        EXPECT_FALSE(LoaderStarted(result.output, "libmpg123.so"));
    }
}

TEST(FixtureGameWithSounds, ALibraryThatCannotBeLoadedIsNamedAndTheGameGoesOn) {
    TempFolder work;
    const std::string path = work.Write("data.win", PackFixtureGameWithSounds());
    struct MissingRow {
        const char* library;  // found first, in a folder of its own, as another library
        const char* says;
    };
    const MissingRow rows[] = {
        {"libopenal.so.1", "ALUT Error : the sound library cannot be loaded: libopenal.so.1 has no "},
        {"libalut.so.0", "ALUT Error : the sound file library cannot be loaded: libalut.so.0 has no "},
        {"libvorbisidec.so.1",
         "Error opening ogg stream for theme.ogg: the Ogg Vorbis decoder cannot be loaded: libvorbisidec.so.1 has no "},
    };
    for (const MissingRow& row : rows) {
        SCOPED_TRACE(row.library);
        TempFolder libraries;
        ASSERT_EQ(symlink(TRV2_OTHER_LIBRARY, libraries.PathOf(row.library).c_str()), 0);
        const std::string command = "cd " + ShellQuoted(work.Path()) + " && LD_LIBRARY_PATH=" +
                                    ShellQuoted(libraries.Path()) +
                                    " TRV2_FRAME_LIMIT=10 TRV2_VIRTUAL_CLOCK=1 ALSOFT_DRIVERS=null " +
                                    ShellQuoted(TRV2_FIXTURE_GAME_RUNNER) + " -game " + ShellQuoted(path);
        const SubprocessResult result = RunCommand(command);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find(row.says), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("OpenAL error"), std::string::npos) << result.output;
    }
}

}  // namespace
