/*
 * Holds a list of posts in memory, mirrors it to a file in the save area and settles its front
 * entry through a small state machine. Load rebuilds the list through Decode, which appends each
 * entry with Add, and Add and Send rewrite the file after changing the list. Send does one step
 * per call: a post goes from Idle to Waiting, SetState brings the answer from outside, and the
 * next Send acts on it. The lock is recursive because these functions call one another while
 * holding it.
 */
#include "files/AchievementCache.h"

#include <cstring>
#include <mutex>

#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/SaveArea.h"

namespace {

constexpr const char* kPlayerId = "player";
constexpr const char* kCacheFile = "achievementcache.dat";

struct Cache {
    std::vector<AchievementEntry> entries;
    AchievementSendState state = AchievementSendState::Idle;
    bool sending = false;  // the first entry is the one being sent
    int32_t pause = 0;
};

Cache g_cache;
// Platform services that answer from other threads share the cache under it.
std::recursive_mutex g_cacheLock;

// Low byte first whatever the machine's byte order: 0x01020304 is stored as 04 03 02 01.
void PutWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

uint32_t GetWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// The saved file already holds exactly these bytes.
bool SavedFileHolds(const std::vector<uint8_t>& bytes) {
    int32_t size = 0;
    uint8_t* saved = SavePathLoadFile(AchievementCache_FileName().c_str(), &size);
    if (saved == nullptr) return false;
    // Comparing the sizes first keeps memcmp inside both blocks.
    const bool same = static_cast<size_t>(size) == bytes.size() &&
                      (bytes.empty() || std::memcmp(saved, bytes.data(), bytes.size()) == 0);
    MemoryManager_FreeBlock(saved);
    return same;
}

void Pause() {
    g_cache.pause = kAchievementPauseFrames;
    g_cache.state = AchievementSendState::Pausing;
}

}  // namespace

std::string AchievementCache_FileName() { return std::string(kPlayerId) + kCacheFile; }

void AchievementCache_Add(uint32_t kind, const char* name, uint32_t value) {
    std::lock_guard lock(g_cacheLock);
    // The test runs before the append, so with 2048 entries held one more is still taken and the
    // list stops at 2049.
    if (static_cast<int32_t>(g_cache.entries.size()) > kAchievementMaxEntriesBeforeRefusal) return;
    g_cache.entries.push_back({kind, name != nullptr ? name : "", value});
    AchievementCache_Write();
}

std::vector<uint8_t> AchievementCache_Encode() {
    std::vector<uint8_t> out;
    for (const AchievementEntry& entry : g_cache.entries) {
        PutWord(out, entry.kind);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        PutWord(out, entry.value);
    }
    return out;
}

// An entry takes 4 bytes of kind, the name, its NUL and 4 bytes of value, so the name "ab" makes 4
// + 2 + 1 + 4 = 11 bytes.
void AchievementCache_Decode(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    while (at + 4 <= size) {
        const uint32_t kind = GetWord(bytes + at);
        const auto* name = bytes + at + 4;
        // The loop condition guarantees at + 4 <= size, so the length left to search cannot wrap
        // below zero.
        const void* end = std::memchr(name, 0, size - at - 4);
        if (end == nullptr) break;
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - name);
        // The NUL can be present while the value behind it is cut: "ab" needs 11 bytes, so with 10
        // left decoding stops here.
        if (at + 4 + length + 1 + 4 > size) break;
        const std::string text(reinterpret_cast<const char*>(name), length);
        AchievementCache_Add(kind, text.c_str(), GetWord(name + length + 1));
        at += 4 + length + 1 + 4;
    }
}

void AchievementCache_Load() {
    std::lock_guard lock(g_cacheLock);
    // Decode appends, so loading into a filled list would duplicate its entries.
    if (!g_cache.entries.empty() || !SaveArea_Available()) return;
    int32_t size = 0;
    uint8_t* bytes = SavePathLoadFile(AchievementCache_FileName().c_str(), &size);
    if (bytes == nullptr) return;
    AchievementCache_Decode(bytes, static_cast<size_t>(size));
    MemoryManager_FreeBlock(bytes);
}

void AchievementCache_Write() {
    std::lock_guard lock(g_cacheLock);
    if (!SaveArea_Available()) return;
    const std::vector<uint8_t> bytes = AchievementCache_Encode();
    // The game's end writes the list whether or not it changed; replacing the
    // file waits for the disk twice (the new file and its folder), so a file
    // that holds these bytes already is left as it is.
    if (SavedFileHolds(bytes)) return;
    SavePathWriteFile(AchievementCache_FileName().c_str(), bytes.data(), static_cast<int64_t>(bytes.size()));
}

void AchievementCache_Send(bool loggedIn) {
    std::lock_guard lock(g_cacheLock);
    if (!loggedIn || g_cache.entries.empty()) return;
    switch (g_cache.state) {
        case AchievementSendState::Idle: {
            const uint32_t kind = g_cache.entries.front().kind;
            if (kind >= 1 && kind <= 3) {
                // The platform's post would go out here; this desktop has no service to answer.
                g_cache.sending = true;
                g_cache.state = AchievementSendState::Waiting;
                return;
            }
            // Kinds outside 1 to 3 cannot be posted; the entry is dropped so that it does not
            // block those behind it, and the pause follows all the same.
            g_cache.entries.erase(g_cache.entries.begin());
            AchievementCache_Write();
            Pause();
            return;
        }
        case AchievementSendState::Waiting: return;
        case AchievementSendState::Delivered:
            // Without a post under way, a Delivered state removes nothing.
            if (g_cache.sending) g_cache.entries.erase(g_cache.entries.begin());
            g_cache.sending = false;
            AchievementCache_Write();
            g_cache.state = AchievementSendState::Idle;
            return;
        case AchievementSendState::Refused:
            Pause();
            if (g_cache.sending) {
                // The refused entry moves to the back so the others get their turn: A, B, C
                // becomes B, C, A.
                AchievementEntry refused = std::move(g_cache.entries.front());
                g_cache.entries.erase(g_cache.entries.begin());
                g_cache.entries.push_back(std::move(refused));
            }
            g_cache.sending = false;
            AchievementCache_Write();
            return;
        case AchievementSendState::Pausing:
            // After a pause of 600 is set, 600 calls count it down to 0 and the next one returns
            // to Idle. Calls while logged out or with an empty list return earlier and do not
            // count.
            if (g_cache.pause > 0) --g_cache.pause;
            else g_cache.state = AchievementSendState::Idle;
            return;
    }
}

void AchievementCache_SetState(AchievementSendState state) {
    std::lock_guard lock(g_cacheLock);
    g_cache.state = state;
}

AchievementSendState AchievementCache_State() { return g_cache.state; }
int32_t AchievementCache_PauseFrames() { return g_cache.pause; }
// Refers to the live list, so adding, sending or clearing can invalidate iterators and elements
// taken from it.
const std::vector<AchievementEntry>& AchievementCache_Entries() { return g_cache.entries; }

void AchievementCache_Clear() {
    std::lock_guard lock(g_cacheLock);
    // Resets the memory only; the saved file stays, and a later Load can bring its entries back.
    g_cache = Cache{};
}
