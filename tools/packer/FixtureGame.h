// Tiny containers for tests, built in memory: set header fields and options,
// add scripts, texture pages and regions, add raw or unknown chunks, reorder or
// leave out chunks, then Build() the bytes. Damaged containers are made by
// editing the built bytes (see ContainerBytes.h).
#pragma once

#include "packer/GameDescription.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace packer {

class FixtureGame {
public:
    FixtureGame();

    // Everything the container holds; the helpers below only fill it in.
    GameDescription game;
    // The chunks in file order (the container's order unless a test changes it);
    // a tag listed twice is written twice.
    std::vector<uint32_t> chunkOrder;

    HeaderFields& Header() { return game.header; }
    // The options, made with their defaults when the fixture had none.
    OptionsFields& Options();
    FixtureGame& WithoutOptions();

    FixtureGame& AddScript(std::string name, int32_t codeId);
    FixtureGame& AddSourceScript(std::string name, std::string sourceText);
    FixtureGame& AddEmptyScriptSlot();
    FixtureGame& AddConstant(OptionalText name, OptionalText value);
    FixtureGame& AddTexturePage(std::vector<uint8_t> image, uint32_t flags = 0);
    FixtureGame& AddTextureRegion(const CTextureRegion& region);
    FixtureGame& AddEmptyTextureRegionSlot();

    // A chunk with exactly `body`. A tag that the order already lists is
    // replaced in place; another goes right before `beforeTag`, or last when
    // the order does not list `beforeTag` (or it is 0).
    FixtureGame& AddRawChunk(uint32_t tag, std::vector<uint8_t> body, uint32_t beforeTag = 0);
    // Drops every occurrence of the tag from the order.
    FixtureGame& OmitChunk(uint32_t tag);

    bool TryBuild(std::vector<uint8_t>* container, std::string* error) const;
    // The container; a fixture that cannot be built is a fault of the test: the
    // reason goes to stderr and the result is empty (which no loader accepts).
    std::vector<uint8_t> Build() const;

private:
    std::map<uint32_t, std::vector<uint8_t>> m_rawChunks;
};

// A valid 1x1 PNG (one opaque white texel), for texture-page fixtures.
std::vector<uint8_t> TinyPng();

}  // namespace packer
