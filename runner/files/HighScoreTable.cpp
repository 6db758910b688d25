/*
 * Keeps ten scores in one shared table, highest first as long as entries arrive through
 * HighScore_Add, and turns that table into the bytes of a save-area file and back. HighScore_Reset
 * belongs before HighScore_LoadFile, since a missing or short file leaves the entries it does not
 * cover as they were. HighScore_Add marks the table as changed; HighScore_SaveFile writes only a
 * marked table, and a successful write or decode clears the mark.
 */
#include "files/HighScoreTable.h"

#include <cstring>
#include <optional>

#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/SaveArea.h"

namespace {

constexpr uint8_t kMagic[4] = {'H', 'I', 'S', 'C'};
constexpr uint32_t kMaxNameLength = 256;
constexpr uint8_t kPadding = 0xF0;
constexpr const char* kNobody = "<nobody>";

struct Entry {
    std::optional<std::string> name;
    int32_t value = 0;
};

struct Table {
    Entry entries[kHighScoreEntries];
    int32_t current = 0;
    bool changed = false;
};

Table g_table;

// Appends the low byte first whatever the machine's byte order: 0x01020304 goes out as 04 03 02
// 01.
void PutWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

// The bytes are widened to unsigned before the shift; as promoted signed ints, a top byte of 0x80
// or more would run into the sign bit.
uint32_t GetWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

bool InRange(int32_t index) { return index >= 1 && index <= kHighScoreEntries; }

}  // namespace

void HighScore_Reset() { HighScore_Clear(); }

void HighScore_Clear() {
    for (Entry& entry : g_table.entries) entry = Entry{std::string(kNobody), 0};
}

void HighScore_Set(int32_t index, const char* name, int32_t value) {
    if (!InRange(index)) return;
    g_table.entries[index - 1] = Entry{std::string(name != nullptr ? name : ""), value};
}

int32_t HighScore_Value(int32_t index) { return InRange(index) ? g_table.entries[index - 1].value : 0; }

// The pointer looks into the entry's own string, so it holds only until that entry is replaced or
// moved.
const char* HighScore_Name(int32_t index) {
    if (!InRange(index) || !g_table.entries[index - 1].name) return nullptr;
    return g_table.entries[index - 1].name->c_str();
}

// Equal scores stay above the new one: adding 30 to 50, 30, 30, 10 stops at index 3 and pushes the
// 10 to index 4.
void HighScore_Add(const char* name, int32_t value) {
    int32_t at = 0;
    while (at < kHighScoreEntries && g_table.entries[at].value >= value) ++at;
    if (at == kHighScoreEntries) return;
    // Runs from the bottom up, so that an entry has moved on before its place is overwritten; the
    // last one drops out.
    for (int32_t i = kHighScoreEntries - 1; i > at; --i) g_table.entries[i] = std::move(g_table.entries[i - 1]);
    g_table.entries[at] = Entry{name != nullptr ? std::optional<std::string>(name) : std::nullopt, value};
    g_table.current = at;
    g_table.changed = true;
}

int32_t HighScore_CurrentEntry() { return g_table.current; }
bool HighScore_Changed() { return g_table.changed; }

std::vector<uint8_t> HighScore_Encode() {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    // Holds the place of the total length, which is known only once the entries are written.
    PutWord(out, 0);
    for (const Entry& entry : g_table.entries) {
        if (!entry.name) {
            PutWord(out, 0);
            PutWord(out, 0);
            continue;
        }
        const auto length = static_cast<uint32_t>(entry.name->size());
        PutWord(out, length);
        out.insert(out.end(), entry.name->begin(), entry.name->end());
        // A length of 5 gets 3 padding bytes; the outer % 4 turns the 4 for a length of 8 into 0.
        out.insert(out.end(), (4 - length % 4) % 4, kPadding);
        PutWord(out, static_cast<uint32_t>(entry.value));
    }
    const auto total = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(total >> (8 * i));
    return out;
}

bool HighScore_Decode(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < 8 || std::memcmp(bytes, kMagic, 4) != 0 || GetWord(bytes + 4) > size) return false;
    size_t at = 8;
    for (Entry& entry : g_table.entries) {
        if (at + 4 > size) break;
        const uint32_t length = GetWord(bytes + at);
        if (length > kMaxNameLength) break;
        const size_t padded = (static_cast<size_t>(length) + 3) / 4 * 4;
        // A length of 5 is padded to 8, so the entry needs 4 + 8 + 4 = 16 bytes. If they are not
        // there, reading stops with the earlier entries already replaced, and the result is still
        // true.
        if (at + 4 + padded + 4 > size) break;
        Entry read;
        if (length > 0) read.name = std::string(reinterpret_cast<const char*>(bytes + at + 4), length);
        read.value = static_cast<int32_t>(GetWord(bytes + at + 4 + padded));
        entry = std::move(read);
        at += 4 + padded + 4;
    }
    g_table.changed = false;
    return true;
}

void HighScore_LoadFile() {
    if (!SaveArea_Available()) return;
    int32_t size = 0;
    uint8_t* bytes = SavePathLoadFile(kHighScoreFileName, &size);
    if (bytes == nullptr) return;
    HighScore_Decode(bytes, static_cast<size_t>(size));
    MemoryManager_FreeBlock(bytes);
}

void HighScore_SaveFile() {
    if (!g_table.changed || !SaveArea_Available()) return;
    const std::vector<uint8_t> bytes = HighScore_Encode();
    // A failed write keeps the old file, and the table stays changed so that the
    // next save tries again.
    g_table.changed = !SavePathWriteFile(kHighScoreFileName, bytes.data(), static_cast<int64_t>(bytes.size()));
}

void HighScore_Show() {}
