/*
 * Draws the audio debug overlays through a borrowed canvas and keeps the timing log behind the
 * sync timeline. The source overlay asks OpenAL for its state and prints one row for each playing
 * source. The sync overlay prints a group's queue and sounds, then the timeline. Log entries can
 * arrive from other threads, so a mutex guards the list and drawing works on a copy. Nothing is
 * drawn until Audio_SetDebugCanvas has supplied the text and rectangle functions.
 */
#include "audio/AudioDebugViews.h"

#include <cinttypes>
#include <cstdio>
#include <deque>
#include <mutex>

#include "audio/internal/AudioDebug.h"
#include "audio/AudioEngine.h"
#include "audio/AudioSound.h"
#include "audio/internal/AudioSyncGroups.h"
#include "audio/internal/OggStreaming.h"
#include "core/DebugFontImage.h"
#include "core/Timer.h"
#include "core/HookCensus.h"
#include "audio/OpenAlLibrary.h"

namespace {

AudioDebugCanvas g_Canvas;
HOOK_CENSUS_TABLE(g_Canvas, "audio.DebugCanvas", textOutlined, rect, windowSize);

// Guards g_Timing; each function that touches the list takes it for itself, so none may call
// another while holding it.
std::mutex g_TimingLock;
std::deque<AudioTimingEntry> g_Timing;  // newest first

constexpr float kTopRow = 100.0f;
constexpr float kLeft = 10.0f;
constexpr float kBoxWidth = 100.0f;
constexpr float kBoxStep = 105.0f;
constexpr float kBoxLabelInset = 40.0f;
constexpr uint32_t kBoxColour = 0xC0404040;
constexpr uint32_t kMarkerColour = 0xFFFF0000;
constexpr float kTimelineBottomGap = 50.0f;

// windowSize is not required here; DrawTimeline checks for it separately.
bool CanDraw() { return g_Canvas.textOutlined != nullptr && g_Canvas.rect != nullptr; }

float LineHeight() { return static_cast<float>(DebugFont_LineHeight()); }

// Column widths are measured from sample text, so they follow the debug font.
float Spacing(const char* sample) { return static_cast<float>(DebugFont_TextWidth(sample, 64)); }

void Text(float x, float y, const char* format, auto... values) {
    // Longer lines, such as those with a long file name, are cut at 255 characters.
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    g_Canvas.textOutlined(x, y, line);
}

// `count` boxes from x, each labelled with its index; the first carries a
// one-pixel marker at `marker` percent of its width (negative: none).
void DrawQueue(float x, float y, int32_t count, float marker) {
    for (int32_t i = 0; i < count; ++i) {
        const float left = x + static_cast<float>(i) * kBoxStep;
        g_Canvas.rect(left, y, kBoxWidth, LineHeight(), kBoxColour);
        Text(left + kBoxLabelInset, y, "%d", i);
    }
    // The marker's percentage is added directly as pixels, which works only because kBoxWidth is
    // 100. At 50 the marker stands in the middle of the first box.
    if (count > 0 && marker >= 0.0f) g_Canvas.rect(x + marker, y, 1.0f, LineHeight(), kMarkerColour);
}

// The play position inside a buffer in percent of its bytes.
float PositionInBuffer(ALint sampleOffset, ALuint buffer) {
    ALint size = 0, bits = 16, channels = 1;
    OpenAl().alGetBufferi(buffer, AL_SIZE, &size);
    OpenAl().alGetBufferi(buffer, AL_BITS, &bits);
    OpenAl().alGetBufferi(buffer, AL_CHANNELS, &channels);
    if (size <= 0) return -1.0f;
    // Samples are turned into bytes first: offset 8192 in a 65536-byte buffer of 16-bit stereo is
    // 8192 * 100 * 2 * 2 / 65536 = 50. The -1 above tells DrawQueue to leave the marker out.
    return static_cast<float>(static_cast<double>(sampleOffset) * 100.0 * (bits / 8) * channels / size);
}

void DrawSourceRow(ALuint source, float y) {
    ALint buffer = 0, processed = 0, queued = 0, offset = 0;
    ALfloat gain = 0.0f;
    OpenAl().alGetSourcei(source, AL_BUFFER, &buffer);
    OpenAl().alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    OpenAl().alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    OpenAl().alGetSourcef(source, AL_GAIN, &gain);
    OpenAl().alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    const float wide = Spacing("MMMMMMMM"), narrow = Spacing("MMM"), middle = Spacing("MMMMM");
    float x = kLeft;
    Text(x, y, "%u", source);
    x += wide;
    Text(x, y, "%d", buffer);
    x += wide;
    Text(x, y, "%d", processed);
    x += narrow;
    Text(x, y, "%d", queued);
    x += narrow;
    // Gain is shown as a fixed-point integer where 65536 is full volume, so 0.5 prints as 32768.
    Text(x, y, "%d", static_cast<int32_t>(gain * 65536.0f));
    x += middle;
    Text(x, y, "%08x", static_cast<uint32_t>(offset));
    x += wide;
    DrawQueue(x, y, queued, buffer != 0 ? PositionInBuffer(offset, static_cast<ALuint>(buffer)) : -1.0f);
}

// Bars are placed by age, with the present at the right edge and older work further left.
void DrawTimeline(int32_t group) {
    const int64_t now = Timer_GetMicroseconds();
    Audio_PruneTimingEntries(now - kTimingWindowMicroseconds);
    int32_t width = 0, height = 0;
    if (g_Canvas.windowSize != nullptr) g_Canvas.windowSize(&width, &height);
    // Whole-number division: a window 1920 wide gives 1 pixel per step. A step is 2000
    // microseconds, so the two-second window then spans 1000 pixels.
    const float pixelsPerStep = static_cast<float>(width / 1000);
    const float right = static_cast<float>(width) - 10.0f;
    const float y = static_cast<float>(height) - kTimelineBottomGap;
    for (const AudioTimingEntry& entry : Audio_TimingEntries()) {
        // All groups share one log; the tag tells whose entry it is.
        if (entry.tag != group) continue;
        const float left = right - static_cast<float>(now - entry.start) / 2000.0f * pixelsPerStep;
        const float end = right - static_cast<float>(now - entry.end) / 2000.0f * pixelsPerStep;
        g_Canvas.rect(left, y, end - left, LineHeight(), entry.colour);
    }
}

}  // namespace

void Audio_SetDebugCanvas(const AudioDebugCanvas& canvas) { g_Canvas = canvas; }

void Audio_RecordTimingEntry(int32_t tag, uint32_t colour, int64_t start, int64_t end) {
    std::lock_guard guard(g_TimingLock);
    g_Timing.push_front(AudioTimingEntry{tag, colour, start, end});
    // New entries go in at the front, so the one dropped from the back is the oldest recorded.
    if (g_Timing.size() > kTimingEntryLimit) g_Timing.pop_back();
}

size_t Audio_PruneTimingEntries(int64_t oldest) {
    std::lock_guard guard(g_TimingLock);
    while (!g_Timing.empty() && g_Timing.back().end < oldest) g_Timing.pop_back();
    return g_Timing.size();
}

std::vector<AudioTimingEntry> Audio_TimingEntries() {
    std::lock_guard guard(g_TimingLock);
    // Copied under the lock, so that callers can walk the entries while workers go on recording.
    return {g_Timing.begin(), g_Timing.end()};
}

void Audio_ClearTimingEntries() {
    std::lock_guard guard(g_TimingLock);
    g_Timing.clear();
}

void Audio_DrawSourceOverlay() {
    if (!CanDraw()) return;
    float y = kTopRow;
    for (int32_t i = 0; i < Audio_SourceCount(); ++i) {
        const ALuint source = Audio_SourceAt(i);
        if (source == 0) continue;
        ALint state = AL_INITIAL;
        OpenAl().alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Sources that are not playing take up no row, so the rows stay packed together.
        if (state != AL_PLAYING) continue;
        DrawSourceRow(source, y);
        y += LineHeight();
    }
    // Clears any error raised by these queries, so that a later check elsewhere does not report it
    // as its own.
    OpenAl().alGetError();
}

void Audio_DrawSyncOverlay() {
    if (!CanDraw()) return;
    const int32_t group = Audio_DebugSyncGroup();
    SyncGroupDebugView view;
    if (!Audio_SyncGroupDebugView(group, &view)) return;
    float y = kTopRow;
    Text(kLeft, y, "Audio Sync Debug %d, %d channels, %d fails", group, view.soundsAdded, view.underruns);
    y += 2 * LineHeight();

    // The first sound's channel count is used for the queue marker; with no sound, mono is
    // assumed.
    AudioSound* first = view.soundIds.empty() ? nullptr : Audio_FindSound(view.soundIds[0]);
    const int32_t firstChannels = first != nullptr ? first->channels : 1;
    ALint queued = 0, offset = 0, state = AL_INITIAL;
    if (view.source != 0) {
        OpenAl().alGetSourcei(view.source, AL_BUFFERS_QUEUED, &queued);
        OpenAl().alGetSourcei(view.source, AL_SAMPLE_OFFSET, &offset);
        OpenAl().alGetSourcei(view.source, AL_SOURCE_STATE, &state);
    }
    // Computed for 65536-byte buffers of 16-bit samples: in stereo, offset 8192 gives 8192 * 100 *
    // 2 * 2 / 65536 = 50 percent.
    DrawQueue(kLeft, y, queued, static_cast<float>(static_cast<double>(offset) * 100.0 * 2 * firstChannels / 65536.0));
    y += LineHeight();
    Text(kLeft, y, "%d buffers queued", queued);
    y += 2 * LineHeight();

    for (size_t i = 0; i < view.soundIds.size(); ++i) {
        AudioSound* sound = Audio_FindSound(view.soundIds[i]);
        // Asked for while the rate is still unset, before the lines below read the sound's
        // details.
        if (sound != nullptr && sound->sampleRate <= 0) OggAudio_SoundInfo(*sound);
        const int32_t channels = sound != nullptr ? sound->channels : 1;
        const int32_t rate = sound != nullptr && sound->sampleRate > 0 ? sound->sampleRate : 44100;
        const int64_t total = sound != nullptr ? sound->totalSamples : 0;
        // Two bytes per sample and channel; shown as 0 while the source is in its initial state.
        const int64_t bytes = state == AL_INITIAL ? 0 : total * channels * 2;
        // The group's counter runs on across loops, so it is wrapped to the sound's length: 250000
        // in a sound of 100000 samples is position 50000. The test avoids dividing by zero.
        const int64_t position = total > 0 ? view.sampleCounter % total : 0;
        Text(kLeft, y, "Channel %d : %s : %" PRId64 " bytes %d channels %d hz synclen %" PRId64 " (%" PRId64 ")",
             static_cast<int32_t>(i), sound != nullptr ? sound->fileName.c_str() : "NULL", bytes, channels, rate, total,
             position);
        y += LineHeight();
    }
    DrawTimeline(group);
    OpenAl().alGetError();
}
