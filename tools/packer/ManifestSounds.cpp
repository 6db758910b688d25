/*
 * Reads the manifest's sounds and audio groups. Each sound's file is loaded whole, recognised by
 * its first bytes and appended to the game's sound data, and the record keeps the index of that
 * data. Audio groups are a plain list of names, read after the sounds.
 */
#include "packer/ManifestSounds.h"

#include "packer/TextFile.h"

#include <algorithm>
#include <string_view>

namespace packer {

namespace {

// The size test comes first, since std::equal would otherwise read past the end of a file shorter
// than the tag.
bool StartsWith(const std::vector<uint8_t>& bytes, std::string_view tag) {
    return bytes.size() >= tag.size() && std::equal(tag.begin(), tag.end(), bytes.begin());
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dot is kept: "jump.ogg" gives ".ogg", "a.b.wav" gives ".wav", and a name without a dot gives
// an empty string.
std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool ReadSound(JsonFields& fields, const std::string& baseDir, Manifest* manifest, SoundRecord* sound) {
    std::string name, file;
    if (!fields.Check({"name", "file", "kind", "volume", "group"}) || !fields.String("name", &name) ||
        !fields.String("file", &file) || !fields.U32("kind", &sound->kind) || !fields.Float("volume", &sound->volume) ||
        !fields.I32("group", &sound->group))
        return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the sound's name");
    if (file.empty()) return fields.Fail(fields.PathOf("file"), "expected the sound's file name");
    const std::string path = JoinPath(baseDir, file);
    std::vector<uint8_t> data;
    std::string reason;
    if (!BinaryFile_Read(path, &data, &reason)) return fields.Fail(fields.PathOf("file"), reason);
    // Only the content decides; the file name's extension plays no part.
    if (!StartsWith(data, "OggS") && !StartsWith(data, "RIFF"))
        return fields.Fail(fields.PathOf("file"), "\"" + path + "\" is neither an Ogg Vorbis nor a WAVE file");
    sound->name = name;
    sound->fileName = FileNameOf(file);
    // Taken from the bare file name, so a dot in a directory does not count: "v1.2/jump" has no
    // extension.
    sound->extension = ExtensionOf(*sound->fileName);
    // The index is taken before the push, so with 3 entries stored this sound gets 3. Two sounds
    // naming the same file each store their own copy.
    sound->audioIndex = static_cast<int32_t>(manifest->game.soundData.size());
    manifest->game.soundData.push_back(std::move(data));
    manifest->inputFiles.push_back(path);
    return true;
}

bool ReadAudioGroups(JsonFields& root, GameDescription* game) {
    json_object* array;
    if (!root.Array("audio_groups", &array)) return false;
    if (array == nullptr) return true;
    // An empty array still creates the list, which keeps it distinct from a missing key, where the
    // game's value is left alone.
    game->audioGroups.emplace();
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* value = json_object_array_get_idx(array, i);
        if (value == nullptr || !json_object_is_type(value, json_type_string))
            return root.Fail(Json_IndexPath(root.PathOf("audio_groups"), i), "expected the group's name");
        game->audioGroups->push_back(std::string(json_object_get_string(value)));
    }
    return true;
}

}  // namespace

bool Manifest_ReadSounds(JsonFields& root, const std::string& baseDir, Manifest* manifest) {
    GameDescription& game = manifest->game;
    return Json_ReadResourceArray(root, "sounds", &game.sounds,
                                  [&](JsonFields& fields, SoundRecord* sound) {
                                      return ReadSound(fields, baseDir, manifest, sound);
                                  }) &&
           ReadAudioGroups(root, &game);
}

}  // namespace packer
