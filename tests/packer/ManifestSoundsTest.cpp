// The manifest's sounds and audio groups: files become sound data entries in
// order, and the container carries SOND, AGRP and AUDO.
#include "core/ContainerFormat.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerPacker.h"
#include "packer/Manifest.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using packer::Manifest;

// Writes tiny sound files and a manifest into a temporary folder and follows the sounds through
// the game description into the packed container. Manifest_Load or Manifest_Parse fills the
// Manifest, Packer_Build turns its game into bytes, and the chunk helpers read those back. The
// sound files hold only the opening bytes of their formats, so packing has to copy them without
// decoding any audio.
const std::vector<uint8_t> kOggBytes = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
const std::vector<uint8_t> kWaveBytes = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};

// A null entry keeps its place in the sound list but takes no data entry, so the two numberings
// part: click_SND is sound 2 but has audioIndex 1.
TEST(ManifestSounds, SoundsTakeTheirFilesAsDataEntriesInOrder) {
    TempFolder folder("packer-test");
    const std::string ogg = folder.Write("theme.ogg", kOggBytes);
    const std::string wave = folder.Write("click.wav", kWaveBytes);
    const std::string path = folder.Write("game.json", R"({"sounds": [
        {"name": "theme_SND", "file": "theme.ogg", "volume": 0.5},
        null,
        {"name": "click_SND", "file": "click.wav", "kind": 0, "group": 2}],
        "audio_groups": ["audiogroup_default"]})");
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Load(path, "", &manifest, &error)) << error;
    const auto& sounds = manifest.game.sounds;
    ASSERT_EQ(sounds.size(), 3u);
    ASSERT_TRUE(sounds[0] && sounds[2]);
    EXPECT_FALSE(sounds[1]);
    EXPECT_EQ(*sounds[0]->name, "theme_SND");
    EXPECT_EQ(*sounds[0]->fileName, "theme.ogg");
    EXPECT_EQ(*sounds[0]->extension, ".ogg");
    // theme_SND names no kind, so this is what its Ogg file gets by default; click_SND sets 0
    // itself.
    EXPECT_EQ(sounds[0]->kind, kSoundKindDecodedOnLoad);
    EXPECT_FLOAT_EQ(sounds[0]->volume, 0.5f);
    EXPECT_EQ(sounds[0]->audioIndex, 0);
    EXPECT_EQ(sounds[2]->kind, kSoundKindUncompressed);
    EXPECT_EQ(sounds[2]->group, 2);
    EXPECT_EQ(sounds[2]->audioIndex, 1);
    ASSERT_EQ(manifest.game.soundData.size(), 2u);
    EXPECT_EQ(*manifest.game.soundData[1], kWaveBytes);
    ASSERT_TRUE(manifest.game.audioGroups);
    EXPECT_EQ(manifest.game.audioGroups->size(), 1u);
    // inputFiles records the path as Write returned it, while the manifest says just click.wav.
    EXPECT_NE(std::find(manifest.inputFiles.begin(), manifest.inputFiles.end(), wave), manifest.inputFiles.end());

    std::vector<uint8_t> container;
    ASSERT_TRUE(packer::Packer_Build(manifest.game, &container, &error)) << error;
    const auto tags = packer::ChunkTags(container);
    for (const char* tag : {"SOND", "AGRP", "AUDO"}) {
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
    }
    const auto audo = packer::FindChunk(container, kTagAUDO);
    ASSERT_TRUE(audo);
    // AUDO starts with a count and then the references, so skipping the count and one reference
    // reaches the second entry. That reference is an offset from the container start, where a size
    // word precedes the file's bytes: 12 here, then the R of RIFF.
    const uint32_t second = packer::ReadWord(container, audo->bodyOffset + kListCountBytes + kReferenceBytes);
    EXPECT_EQ(packer::ReadWord(container, second), kWaveBytes.size());
    EXPECT_EQ(container[second + kAudioEntrySizeBytes], 'R');
}

// An empty object is a complete manifest, and no unit list is needed to parse it. The chunks must
// be missing altogether, not present with length 0.
TEST(ManifestSounds, WithoutSoundsNoSoundChunkIsWritten) {
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Parse("{}", ".", nullptr, &manifest, &error)) << error;
    std::vector<uint8_t> container;
    ASSERT_TRUE(packer::Packer_Build(manifest.game, &container, &error)) << error;
    const auto tags = packer::ChunkTags(container);
    for (const char* tag : {"SOND", "AGRP", "AUDO"}) {
        EXPECT_EQ(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
    }
}

TEST(ManifestSounds, RefusesSoundsItCannotPack) {
    TempFolder folder("packer-test");
    // Both files exist, so the cases that use them fail for their own reason and not because a
    // file cannot be opened.
    folder.Write("notes.txt", std::string("not a sound"));
    folder.Write("a.ogg", kOggBytes);
    const struct {
        const char* json;
        // A fragment of the error is enough to match; for the key pitch, the error only has to
        // name it.
        const char* message;
    } cases[] = {
        {R"({"sounds": [{"name": "a", "file": "missing.ogg"}]})", "sounds[0].file: cannot open"},
        {R"({"sounds": [{"name": "a", "file": "notes.txt"}]})", "is neither an Ogg Vorbis nor a WAVE file"},
        {R"({"sounds": [{"file": "a.ogg"}]})", "sounds[0].name: expected the sound's name"},
        {R"({"sounds": [{"name": "a", "file": "a.ogg", "pitch": 2}]})", "pitch"},
        {R"({"audio_groups": [3]})", "audio_groups[0]: expected the group's name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Overwrites the manifest of the case before, while the sound files beside it stay in
        // place for the whole loop.
        const std::string path = folder.Write("game.json", c.json);
        Manifest manifest;
        std::string error;
        EXPECT_FALSE(packer::Manifest_Load(path, "", &manifest, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
