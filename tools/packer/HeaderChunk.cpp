/*
 * Lays the header out as an array of words before writing any of it, because the room order's
 * position depends on the version and may overlap other fields. Fixed fields are placed first, the
 * room count and indices then overwrite whatever they land on, and the finished array is written
 * from front to back.
 */
#include "packer/HeaderChunk.h"

#include "core/LittleEndian.h"

#include <algorithm>

namespace packer {

namespace {

// A header word: a plain value or a reference to a string.
struct HeaderWord {
    // Used when `text` is empty; a field with no string therefore comes out as 0, the null
    // reference.
    uint32_t value = 0;
    OptionalText text;
};

// Splits the value over two words, low half first: 0x0000000100000002 is stored as 2, then 1.
void PutU64(std::vector<HeaderWord>& words, uint32_t at, uint64_t value) {
    words[at].value = static_cast<uint32_t>(value);
    words[at + 1].value = static_cast<uint32_t>(value >> 32);
}

std::vector<HeaderWord> LayOutFields(const HeaderFields& header, size_t wordCount) {
    std::vector<HeaderWord> words(wordCount);
    words[kHeaderWordFlagsAndVersion].value = (header.debug ? 1u : 0u) << (8 * kHeaderDebugFlagByte) |
                                              uint32_t{header.version} << (8 * kHeaderVersionByte);
    words[kHeaderWordFileName].text = header.fileName;
    words[kHeaderWordConfigurationName].text = header.configurationName;
    words[kHeaderWordLastInstanceId].value = header.lastInstanceId;
    words[kHeaderWordLastTileId].value = header.lastTileId;
    words[kHeaderWordGameId].value = header.gameId;
    // Packs four GUID bytes per word, lowest first: 01 02 03 04 becomes 0x04030201.
    for (uint32_t i = 0; i < kHeaderGuidBytes / kWordBytes; ++i)
        words[kHeaderWordGuid + i].value = static_cast<uint32_t>(LoadLittleEndian(&header.guid[i * kWordBytes], 4));
    words[kHeaderWordGameName].text = header.gameName;
    words[kHeaderWordWindowWidth].value = header.windowWidth;
    words[kHeaderWordWindowHeight].value = header.windowHeight;
    words[kHeaderWordWindowFlags].value = header.windowFlags;
    words[kHeaderWordDisplayName].text = header.displayName;
    PutU64(words, kHeaderWordVersion11Value, header.version11Value);
    PutU64(words, kHeaderWordOptionFlags, header.optionFlags);
    words[kHeaderWordDedovAppId].value = header.dedovAppId;
    words[kHeaderWordVersion14Value].value = header.version14Value;
    return words;
}

}  // namespace

void WriteHeaderChunk(ChunkOut& out, const HeaderFields& header) {
    RoomOrderPosition position = RoomOrderPositionForVersion(header.version);
    size_t roomCount = header.roomOrder.size();
    // A short or empty room order still leaves all fixed words in place; a longer one extends the
    // array.
    size_t wordCount = std::max<size_t>(kHeaderFixedWords, position.firstIndexWord + roomCount);
    std::vector<HeaderWord> words = LayOutFields(header, wordCount);
    // Assigning the whole word also clears `text`; otherwise a string field at this position would
    // still be written as a reference instead of the number.
    words[position.countWord] = {static_cast<uint32_t>(roomCount), std::nullopt};
    for (size_t i = 0; i < roomCount; ++i) words[position.firstIndexWord + i] = {header.roomOrder[i], std::nullopt};
    for (const HeaderWord& word : words) {
        if (word.text) out.StringRef(*word.text);
        else out.U32(word.value);
    }
}

}  // namespace packer
