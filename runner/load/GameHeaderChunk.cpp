// The header chunk: its check, the first pass's step and the chunk walk's reader.
#include "load/internal/GameHeaderChunk.h"

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/SaveArea.h"
#include "core/TaggedValue.h"
#include "input/Gamepads.h"
#include "load/FormLinks.h"
#include "load/FormLoader.h"
#include "world/BuiltinVariableServices.h"
#include "world/CommandLine.h"
#include "world/GameHeader.h"
#include "world/RoomList.h"

#include <cstring>

namespace {

// The words a header of this version has read from it, room order aside.
uint64_t WordsReadByVersion(uint32_t version) {
    // Tested from the highest version down, so a header is measured up to the last field its
    // version has. The + 2 stands where that field is a 64-bit value of two words, read with Long.
    if (version >= kHeaderVersionValue14) return kHeaderWordVersion14Value + 1;
    if (version >= kHeaderVersionDedovAppId) return kHeaderWordDedovAppId + 1;
    if (version >= kHeaderVersionOptionFlags) return kHeaderWordOptionFlags + 2;
    if (version >= kHeaderVersionValue11) return kHeaderWordVersion11Value + 2;
    if (version >= kHeaderVersionDisplayName) return kHeaderWordDisplayName + 1;
    if (version >= kHeaderVersionWindow) return kHeaderWordWindowFlags + 1;
    return kHeaderWordGameName + 1;
}

uint32_t VersionOf(const uint8_t* header) { return header[kHeaderVersionByte]; }

// Reads header words by index from the start of the chunk body, with no range test of its own. It
// counts on GameHeader_CheckChunk for the size, and on the caller to test the version before
// asking for a later field. It holds a reference to the view and must not outlive it.
class HeaderWords {
public:
    HeaderWords(const ContainerView& view, const ContainerChunk& chunk) : m_view(view), m_body(chunk.bodyOffset) {}
    uint32_t Word(uint32_t index) const { return m_view.WordUnchecked(m_body + uint64_t{index} * kWordBytes); }
    int32_t Int(uint32_t index) const { return static_cast<int32_t>(Word(index)); }
    // The low word comes first: words 1 and 2 in that order give 0x0000000200000001.
    uint64_t Long(uint32_t index) const { return Word(index) | uint64_t{Word(index + 1)} << 32; }
    const uint8_t* At(uint32_t index) const { return m_view.Base() + m_body + uint64_t{index} * kWordBytes; }
    // The string a header word refers to; the empty text for none.
    const char* Text(uint32_t index) const {
        const char* text = m_view.String(Word(index));
        return text != nullptr ? text : "";
    }

private:
    const ContainerView& m_view;
    uint32_t m_body;
};

// The slot owns its block. The old block is freed before the copy is made, so the new text must
// not point into it; the texts passed here come from the container or are the empty literal.
void ReplaceText(char** slot, const char* text) {
    MemoryManager_FreeBlock(*slot);
    *slot = VM_CopyString(text);
}

// Only for headers from kHeaderVersionWindow on; both callers test that first, because these words
// are not window data in older headers.
void TakeWindow(const HeaderWords& words) {
    g_GameHeader.windowWidth = words.Int(kHeaderWordWindowWidth);
    g_GameHeader.windowHeight = words.Int(kHeaderWordWindowHeight);
    g_GameHeader.windowFlags = words.Word(kHeaderWordWindowFlags);
}

// Passes on the fields as they stand, so it has to run after they are filled. ReplaceText frees
// the earlier name blocks, which is why the names are published again after each replacement.
void PublishForVariables() {
    g_GameHeaderInfo.firstByte = g_GameHeader.debugFlag;
    g_GameHeaderInfo.gameId = g_GameHeader.gameId;
    g_GameHeaderInfo.displayName = g_GameHeader.displayName;
    g_GameHeaderInfo.projectName = g_GameHeader.gameName;
}

// Where the count and the first index stand depends on the version. With a first index word of 35
// and a count of 3, words 35 to 37 are read; the chunk check has made sure that they exist.
void LoadRoomOrder(const HeaderWords& words, uint32_t version) {
    const RoomOrderPosition position = RoomOrderPositionForVersion(version);
    const uint32_t count = words.Word(position.countWord);
    // Replaces the whole order, so a later header chunk does not add to the rooms of an earlier
    // one.
    g_GameHeader.roomOrder.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i) g_GameHeader.roomOrder[i] = words.Int(position.firstIndexWord + i);
}

// The rooms keep the order and continue the id counters from here.
void HandOverToRooms() {
    g_LastInstanceId = g_GameHeader.lastInstanceId;
    g_LastTileId = g_GameHeader.lastTileId;
    Room_LoadOrder(g_GameHeader.roomOrder);
}

}  // namespace

// Goes through the header in stages, since each size depends on something read before it: the
// version gives the fixed words, and the version's count word gives the length of the room order.
// Each stage is tested before its words are read.
bool GameHeader_CheckChunk(const ChunkCheck& check) {
    if (!check.HasWords(1, "the header's version word")) return false;
    const uint32_t version = VersionOf(check.view.Base() + check.chunk.bodyOffset);
    const uint64_t fixedWords = WordsReadByVersion(version);
    if (!check.HasWords(fixedWords, "a header of this version")) return false;
    if (!check.StringReference(check.BodyWord(kHeaderWordFileName), true, "the file name") ||
        !check.StringReference(check.BodyWord(kHeaderWordConfigurationName), true, "the configuration name")) {
        return false;
    }
    // Before version 8 the room order covers word 10; whatever stands there is
    // taken as a name only when it is one.
    if (version >= kHeaderVersionWindow &&
        !check.StringReference(check.BodyWord(kHeaderWordGameName), true, "the game name")) {
        return false;
    }
    if (version >= kHeaderVersionDisplayName &&
        !check.StringReference(check.BodyWord(kHeaderWordDisplayName), true, "the display name")) {
        return false;
    }
    const RoomOrderPosition position = RoomOrderPositionForVersion(version);
    if (!check.HasWords(uint64_t{position.countWord} + 1, "the room order count")) return false;
    const uint32_t count = check.BodyWord(position.countWord);
    // Summed in 64 bits so that a huge count cannot wrap past the test. A chunk of 160 bytes has
    // 40 words; with the first index at word 35, 5 rooms fit and 6 are refused.
    if (uint64_t{position.firstIndexWord} + count > check.chunk.length / kWordBytes) {
        return check.Fail("the room order counts %u rooms, more than the %u bytes left hold.", count,
                          check.chunk.length - position.firstIndexWord * kWordBytes);
    }
    return true;
}

// Takes the names, flags and window values but not the room order, the guid or the id counters,
// which GameHeader_LoadChunk reads in the chunk walk.
void GameHeader_PreScan(const ContainerView& view, const ContainerChunk& chunk) {
    g_NormalConsole->Output("Get Header Information\n");
    const HeaderWords words(view, chunk);
    // Points into the container and is not a copy, so it is valid only as long as the container's
    // memory.
    g_GameHeader.header = view.Base() + chunk.bodyOffset;
    g_GameHeader.debugFlag = g_GameHeader.header[kHeaderDebugFlagByte];
    const uint32_t version = VersionOf(g_GameHeader.header);
    g_GameHeader.version = version;
    ReplaceText(&g_GameHeader.configurationName, words.Text(kHeaderWordConfigurationName));
    ReplaceText(&g_GameHeader.gameName, words.Text(kHeaderWordGameName));
    g_GameHeader.gameId = words.Int(kHeaderWordGameId);
    // The version is tested first because an older header has something else at this word, and a
    // bit of that must not count as the flag.
    const bool flagged = version >= kHeaderVersionWindow && (words.Word(kHeaderWordWindowFlags) & kWindowFlagDedovSupport);
    g_GameHeader.dedovSupport = flagged || g_FormLinks.chainedGame || g_CommandLine.dedovOn;
    if (version >= kHeaderVersionDisplayName) {
        // An older header has no display name: a name already held stays, and an empty one is made
        // only if there is none, so the field is not left null.
        ReplaceText(&g_GameHeader.displayName, words.Text(kHeaderWordDisplayName));
    } else if (g_GameHeader.displayName == nullptr) {
        g_GameHeader.displayName = VM_CopyString("");
    }
    if (version >= kHeaderVersionValue11) g_GameHeader.version11Value = words.Long(kHeaderWordVersion11Value);
    // Older headers get the fixed default here, while the other version-bound numbers keep their
    // previous value when the header lacks them.
    g_GameHeader.optionFlags =
        version >= kHeaderVersionOptionFlags ? words.Long(kHeaderWordOptionFlags) : kHeaderOptionFlagsAllSet;
    if (version >= kHeaderVersionDedovAppId) g_GameHeader.dedovAppId = words.Int(kHeaderWordDedovAppId);
    if (version >= kHeaderVersionValue14) g_GameHeader.version14Value = words.Word(kHeaderWordVersion14Value);
    if (version >= kHeaderVersionWindow) {
        TakeWindow(words);
        g_GameHeader.displayStartWidth = g_GameHeader.windowWidth;
        g_GameHeader.displayStartHeight = g_GameHeader.windowHeight;
    }
    PublishForVariables();
    // Uses the game name and the window flags, so both must have been taken from the header by
    // now.
    SaveArea_SetGame(g_GameHeader.gameName, (g_GameHeader.windowFlags & kWindowFlagRoamingSaveArea) != 0);
    Gamepad_SetScanning(GameHeader_XInputPolling());
}

// Repeats the version, game id and window words and adds what the first pass left out. It does not
// touch the names or the option flags, so those stay as GameHeader_PreScan set them.
bool GameHeader_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    // Containers of the older header generation carry GEN7 or GENL instead.
    if (chunk.tag != kTagGEN8) g_FormLoader.headerGeneration = kHeaderGeneration700;
    const HeaderWords words(view, chunk);
    g_GameHeader.header = view.Base() + chunk.bodyOffset;
    const uint32_t version = VersionOf(g_GameHeader.header);
    g_GameHeader.version = version;
    g_GameHeader.gameId = words.Int(kHeaderWordGameId);
    std::memcpy(g_GameHeader.guid, words.At(kHeaderWordGuid), kHeaderGuidBytes);
    g_GameHeader.lastInstanceId = words.Int(kHeaderWordLastInstanceId);
    g_GameHeader.lastTileId = words.Int(kHeaderWordLastTileId);
    if (version >= kHeaderVersionWindow) TakeWindow(words);
    LoadRoomOrder(words, version);
    // Must follow the counters and the room order above, since it hands both on from g_GameHeader.
    HandOverToRooms();
    PublishForVariables();
    return true;
}

