/*
 * Builds small containers in memory from a game description plus two things it cannot express: a
 * chunk order and raw chunk bodies. The Add helpers append to the description or the raw map and
 * return the fixture for chaining. TryBuild starts a fresh writer on each call and leaves the
 * fixture unchanged, so one fixture can be built, altered and built again.
 */
#include "packer/FixtureGame.h"

#include "packer/ContainerPacker.h"
#include "packer/ContainerWriter.h"

#include <algorithm>
#include <cstdio>

namespace packer {

FixtureGame::FixtureGame() : chunkOrder(kContainerChunkOrder.begin(), kContainerChunkOrder.end()) {}

// Creates the options on demand, so calling this or AddConstant after WithoutOptions brings them
// back with default values.
OptionsFields& FixtureGame::Options() {
    if (!game.options) game.options = OptionsFields{};
    return *game.options;
}

FixtureGame& FixtureGame::WithoutOptions() {
    game.options.reset();
    return *this;
}

FixtureGame& FixtureGame::AddScript(std::string name, int32_t codeId) {
    game.scripts.push_back(ScriptRecord{std::move(name), codeId, std::nullopt});
    return *this;
}

FixtureGame& FixtureGame::AddSourceScript(std::string name, std::string sourceText) {
    // The code id stays 0 because the source text takes its place in the entry's second word.
    game.scripts.push_back(ScriptRecord{std::move(name), 0, std::move(sourceText)});
    return *this;
}

FixtureGame& FixtureGame::AddEmptyScriptSlot() {
    game.scripts.push_back(std::nullopt);
    return *this;
}

FixtureGame& FixtureGame::AddConstant(OptionalText name, OptionalText value) {
    Options().constants.push_back({std::move(name), std::move(value)});
    return *this;
}

FixtureGame& FixtureGame::AddTexturePage(std::vector<uint8_t> image, uint32_t flags) {
    game.texturePages.push_back({flags, std::move(image)});
    return *this;
}

FixtureGame& FixtureGame::AddTextureRegion(const CTextureRegion& region) {
    game.textureRegions.push_back(region);
    return *this;
}

FixtureGame& FixtureGame::AddEmptyTextureRegionSlot() {
    game.textureRegions.push_back(std::nullopt);
    return *this;
}

FixtureGame& FixtureGame::AddRawChunk(uint32_t tag, std::vector<uint8_t> body, uint32_t beforeTag) {
    // A second call with the same tag replaces the body. If the tag is already in the order,
    // `beforeTag` is then ignored and the position kept.
    m_rawChunks[tag] = std::move(body);
    if (std::find(chunkOrder.begin(), chunkOrder.end(), tag) != chunkOrder.end()) return *this;
    auto before = beforeTag == 0 ? chunkOrder.end() : std::find(chunkOrder.begin(), chunkOrder.end(), beforeTag);
    chunkOrder.insert(before, tag);
    return *this;
}

FixtureGame& FixtureGame::OmitChunk(uint32_t tag) {
    std::erase(chunkOrder, tag);
    // The raw body goes as well, so adding the tag again later supplies a new body and picks a new
    // position.
    m_rawChunks.erase(tag);
    return *this;
}

bool FixtureGame::TryBuild(std::vector<uint8_t>* container, std::string* error) const {
    ContainerWriter writer;
    Packer_SetChunks(writer, game);
    // Raw bodies go in after the packer's own chunks, so that a raw body given for a tag the
    // packer also writes is the one that stays.
    for (const auto& [tag, body] : m_rawChunks) writer.SetRawChunk(tag, body);
    // The packer sets every chunk it knows; only those the order lists are written.
    std::vector<uint32_t> order = chunkOrder;
    // After OmitChunk, for example, the description may still have produced that chunk; it has to
    // leave the writer before Finish gets an order that does not name it.
    for (uint32_t tag : kContainerChunkOrder)
        if (writer.HasChunk(tag) && std::find(order.begin(), order.end(), tag) == order.end()) writer.Drop(tag);
    return writer.Finish(order, container, error);
}

std::vector<uint8_t> FixtureGame::Build() const {
    std::vector<uint8_t> container;
    std::string error;
    if (TryBuild(&container, &error)) return container;
    std::fprintf(stderr, "fixture container not built: %s\n", error.c_str());
    return {};
}

std::vector<uint8_t> TinyPng() {
    // Signature, IHDR (1x1, 8-bit RGBA), IDAT (zlib of one filter byte and one
    // white texel), IEND; every chunk with its CRC.
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                                    //
            0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  //
            0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89,                    //
            0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0x0F, 0x04,  //
            0x00, 0x09, 0xFB, 0x03, 0xFD, 0x68, 0xFA, 0x1C, 0xCC,                                //
            0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

}  // namespace packer
