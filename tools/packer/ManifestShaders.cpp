/*
 * Reads the manifest's shaders, loading each one's vertex and fragment GLSL files into the text
 * slots of its record. Both files are required, while the attribute list may be left out. Each
 * file that was read is added to the manifest's input files, and the first error ends the reading.
 */
#include "packer/ManifestShaders.h"

#include "packer/TextFile.h"

namespace packer {

namespace {

bool ReadStageText(JsonFields& fields, const char* key, const std::string& baseDir, Manifest* manifest,
                   OptionalText* text) {
    std::string file;
    if (!fields.String(key, &file)) return false;
    // The name starts out empty, so a missing key and an empty string end in the same error.
    if (file.empty()) return fields.Fail(fields.PathOf(key), "expected the GLSL text's file name");
    const std::string path = JoinPath(baseDir, file);
    std::string source;
    std::string reason;
    if (!TextFile_Read(path, &source, &reason)) return fields.Fail(fields.PathOf(key), reason);
    // An empty file reads without error, so it needs a test of its own to keep a stage from being
    // stored without text.
    if (source.empty()) return fields.Fail(fields.PathOf(key), "\"" + path + "\" is empty");
    *text = std::move(source);
    manifest->inputFiles.push_back(path);
    return true;
}

bool ReadAttributes(JsonFields& fields, ShaderRecord* shader) {
    json_object* array = nullptr;
    if (!fields.Array("attributes", &array)) return false;
    // No list keeps the attributes the record already has; a list, even an empty one, replaces
    // them.
    if (array == nullptr) return true;
    shader->attributes.clear();
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* value = json_object_array_get_idx(array, i);
        // json-c gives a JSON null as a null pointer, so null entries are refused here as well.
        if (value == nullptr || !json_object_is_type(value, json_type_string))
            return fields.Fail(Json_IndexPath(fields.PathOf("attributes"), i), "expected an attribute name");
        shader->attributes.push_back(std::string(json_object_get_string(value)));
    }
    return true;
}

bool ReadShader(JsonFields& fields, const std::string& baseDir, Manifest* manifest, ShaderRecord* shader) {
    std::string name;
    if (!fields.Check({"name", "vertex", "fragment", "attributes"}) || !fields.String("name", &name)) return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the shader's name");
    shader->name = name;
    // The order matters for messages: with both files bad, only the vertex one is reported.
    return ReadStageText(fields, "vertex", baseDir, manifest, &shader->texts[kShaderGlslVertexSlot]) &&
           ReadStageText(fields, "fragment", baseDir, manifest, &shader->texts[kShaderGlslFragmentSlot]) &&
           ReadAttributes(fields, shader);
}

}  // namespace

bool Manifest_ReadShaders(JsonFields& root, const std::string& baseDir, Manifest* manifest) {
    return Json_ReadResourceArray(root, "shaders", &manifest->game.shaders,
                                  [&](JsonFields& fields, ShaderRecord* shader) {
                                      return ReadShader(fields, baseDir, manifest, shader);
                                  });
}

}  // namespace packer
