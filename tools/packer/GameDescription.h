// What the packer writes into a container, as plain data: the header, the
// options, the scripts and the texture pages. The manifest reader and the
// tests' fixture builder both fill one; the chunk writers read it.
#pragma once

#include "world/ContainerFormat.h"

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

struct GameDescription {
    HeaderFields header;
    std::optional<OptionsFields> options = OptionsFields{};
    std::vector<std::optional<ScriptRecord>> scripts;  // nullopt: an empty slot
    std::vector<TexturePage> texturePages;
    std::vector<std::optional<CTextureRegion>> textureRegions;  // nullopt: an empty slot
};

}  // namespace packer
