// The audio debug views drawn over the game by the debug overlay: every
// playing OpenAL source with its queue of buffers, and one sync group with its
// queue, its sounds and a timeline of what its worker did in the last two
// seconds. Audio cannot draw by itself: the overlay lends it a canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AudioDebugCanvas {
    // Outlined debug text; answers its width.
    int32_t (*textOutlined)(float x, float y, const char* text) = nullptr;
    // A filled rectangle in the device's 0xAARRGGBB.
    void (*rect)(float x, float y, float w, float h, uint32_t colour) = nullptr;
    void (*windowSize)(int32_t* width, int32_t* height) = nullptr;
};
void Audio_SetDebugCanvas(const AudioDebugCanvas& canvas);

// Colours of the worker's timeline: opening streams, mixing, sleeping.
inline constexpr uint32_t kTimingOpenColour = 0xFFFF0000;
inline constexpr uint32_t kTimingMixColour = 0xFF00C000;
inline constexpr uint32_t kTimingSleepColour = 0xFF7F004F;
// Entries older than this are dropped when the timeline is drawn.
inline constexpr int64_t kTimingWindowMicroseconds = 2000000;
// The timeline never holds more than this many entries (a worker keeps
// recording while no one draws it).
inline constexpr size_t kTimingEntryLimit = 4096;

struct AudioTimingEntry {
    int32_t tag;
    uint32_t colour;
    int64_t start, end;
};

// From any thread.
void Audio_RecordTimingEntry(int32_t tag, uint32_t colour, int64_t start, int64_t end);
// Drops entries that ended before `oldest`; answers how many remain.
size_t Audio_PruneTimingEntries(int64_t oldest);
// A copy of the entries, newest first.
std::vector<AudioTimingEntry> Audio_TimingEntries();
void Audio_ClearTimingEntries();

void Audio_DrawSourceOverlay();
void Audio_DrawSyncOverlay();
