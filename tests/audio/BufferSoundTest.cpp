// Buffer sounds, play queues (event 74) and recording with a stand-in capture
// device (event 73).
#include "AudioEventMaps.h"
#include "AudioTestSupport.h"

#include "audio/internal/AudioBufferSounds.h"
#include "audio/internal/AudioGain.h"
#include "audio/internal/AudioRecording.h"
#include "code/ErrorState.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"

#include <cmath>

namespace {

// A buffer whose used size is `bytes`, holding a quiet 16-bit square wave.
int32_t PcmBuffer(int32_t bytes) {
    const int32_t handle = Buffer_Create(bytes, eBuffer_Fixed, 1);
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    // Runs of 64 bytes alternate, which makes 32 samples of 0 and then 32 of 0x1010 (4112), about
    // an eighth of full scale.
    for (size_t i = 0; i < data.size(); ++i) data[i] = (i / 64) % 2 == 0 ? 0x00 : 0x10;
    Buffer_Get(handle)->CopyIn(data.data(), bytes, 0, bytes, 0);
    return handle;
}

class BufferSounds : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        Start();
    }
    void TearDown() override {
        // Buffer sounds keep their buffers marked as in use, so the engine goes down before the
        // buffers are freed.
        AudioEngineTest::TearDown();
        RequestList_FreeAll();
        Buffer_FreeAll();
    }
    CapturingConsole errors{g_ErrorConsole};
};

TEST_F(BufferSounds, FormatRateAndLength) {
    const int32_t buffer = PcmBuffer(176400);
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 2, 44100, 0, 0, 1), -1);
    // The two consoles are joined, so the test does not depend on which one gets the message.
    EXPECT_NE((errors.text + normal.text).find("unsupported format (use buffer_u8,buffer_s16)"), std::string::npos);
    // A length of 0 takes the rest of the buffer: 176,400 bytes / (44,100 x 2 channels x 2 bytes)
    // is one second.
    const int32_t second = Audio_CreateBufferSound(buffer, kAudioFormatS16, 44100, 0, 0, 1);
    // The refused call above used up no id.
    ASSERT_EQ(second, kAudioBufferSoundBase);
    EXPECT_FLOAT_EQ(Audio_SoundLength(second), 1.0f) << "16-bit stereo, 176,400 bytes at 44.1 kHz";
    EXPECT_EQ(Buffer_Get(buffer)->InUseCount(), 1);
    const int32_t slow = Audio_CreateBufferSound(buffer, kAudioFormatU8, 500, 0, 1000, 0);
    EXPECT_EQ(Audio_FindSound(slow)->sampleRate, 1000) << "the rate is clamped";
    // 1000 bytes of 8-bit mono at the clamped 1000 Hz last one second; at the requested 500 Hz it
    // would be two.
    EXPECT_FLOAT_EQ(Audio_SoundLength(slow), 1.0f);
    EXPECT_EQ(Audio_FreeBufferSound(second), 1);
    EXPECT_EQ(Audio_FreeBufferSound(second), 0);
    // Both sounds used the buffer; freeing one leaves the other's count, and the repeated free
    // took nothing more away.
    EXPECT_EQ(Buffer_Get(buffer)->InUseCount(), 1);
}

TEST_F(BufferSounds, RangesAreChecked) {
    const int32_t buffer = PcmBuffer(1000);
    EXPECT_EQ(Audio_CreateBufferSound(buffer, kAudioFormatS16, 44100, 0, -4, 0), -1) << "a negative length";
    // Offset plus length is 2,147,485,000, above the largest 32-bit signed value, so a plain sum
    // would wrap to a negative number and pass as in range.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, kAudioFormatS16, 44100, 2147483000, 2000, 0), -1) << "no overflow";
    // 900 + 101 is one byte more than the buffer holds.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, kAudioFormatS16, 44100, 900, 101, 0), -1);
    EXPECT_EQ(Audio_CreateBufferSound(77, kAudioFormatS16, 44100, 0, 0, 0), -1);
    EXPECT_NE(normal.text.find("audio_create_buffer_sound: Invalid buffer id: 77\n"), std::string::npos);
    EXPECT_EQ(Audio_CreateBufferSound(buffer, kAudioFormatS16, 44100, 0, 0, 3), -1) << "channels";
    const int32_t odd = Audio_CreateBufferSound(buffer, kAudioFormatS16, 1000, 0, 999, 1);
    ASSERT_GE(odd, kAudioBufferSoundBase);
    // A stereo 16-bit frame is 4 bytes, so 999 bytes hold 249 frames, or 996 bytes, played at 4000
    // bytes a second.
    EXPECT_FLOAT_EQ(Audio_SoundLength(odd), 996.0f / 4000.0f) << "whole stereo frames only";
}

TEST_F(BufferSounds, AQueueOfThreeBuffersReportsEachOne) {
    const int32_t queue = Audio_CreatePlayQueue(kAudioFormatS16, 44100, 0);
    ASSERT_EQ(queue, kAudioPlayQueueBase);
    std::vector<int32_t> buffers;
    for (int i = 0; i < 3; ++i) {
        // 882 bytes are 441 mono samples of 16 bits.
        buffers.push_back(PcmBuffer(882));  // 10 ms each
        EXPECT_GT(Audio_QueueSound(queue, buffers.back(), 0, 0), kAudioFirstVoiceId);
    }
    EXPECT_GT(Audio_PlaySimpleSound(queue, 1.0, 0), kAudioFirstVoiceId);
    EXPECT_EQ(Audio_PlaySimpleSound(queue, 1.0, 0), -1) << "while it plays";
    // The queue holds 30 ms and a step renders about 16.7 ms, so four steps play it out and leave
    // ticks to notice the end.
    for (int i = 0; i < 4; ++i) Step();
    const std::vector<PostedEvent> events = PostedEvents();
    // Stops here on a wrong count, since the loop uses the event's index to look into the three
    // buffers; events come in queue order.
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].sub, kAudioPlaybackEvent);
        EXPECT_EQ(MapNumber(events[i].map, "queue_id"), queue);
        EXPECT_EQ(MapNumber(events[i].map, "buffer_id"), buffers[i]);
        EXPECT_EQ(MapNumber(events[i].map, "queue_shutdown"), 0.0);
        EXPECT_EQ(Buffer_Get(buffers[i])->InUseCount(), 0) << "its buffer sound was freed";
    }
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
}

// A queue's track position is its playing voice's, as the mixer moves it on.
TEST_F(BufferSounds, AQueuesTrackPositionIsItsPlayingVoices) {
    const int32_t queue = Audio_CreatePlayQueue(kAudioFormatS16, 44100, 0);
    Audio_QueueSound(queue, PcmBuffer(88200), 0, 0);  // one second
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(queue), 0.0f) << "not playing yet";
    const int32_t voice = Audio_PlaySimpleSound(queue, 1.0, 0);
    ASSERT_GT(voice, kAudioFirstVoiceId);
    // Ten steps of 1/60 s are about 0.17 s, which lies between the two limits below.
    for (int i = 0; i < 10; ++i) Step();
    const float played = Audio_GetTrackPos(voice);
    EXPECT_GT(played, 0.1f) << "ten steps of mixing";
    EXPECT_LT(played, 1.0f);
    // No step comes between the two readings, so they must agree exactly.
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(queue), played);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(queue), 0.0f) << "a freed queue has no voice";
}

TEST_F(BufferSounds, FreeingAQueueReportsTheRestAsShutDown) {
    const int32_t queue = Audio_CreatePlayQueue(kAudioFormatS16, 44100, 0);
    Audio_QueueSound(queue, PcmBuffer(88200), 0, 0);
    Audio_QueueSound(queue, PcmBuffer(88200), 0, 0);
    // The queue was never played, so neither buffer is finished and both are reported by the free
    // itself.
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    const std::vector<PostedEvent> events = PostedEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const PostedEvent& event : events) EXPECT_EQ(MapNumber(event.map, "queue_shutdown"), 1.0);
    EXPECT_EQ(Audio_QueueSound(queue, PcmBuffer(100), 0, 0), -1);
    EXPECT_NE(normal.text.find("audio_queue_buffer_sound : Invalid queue id: 200000\n"), std::string::npos);
}

// A capture device that has `perTick` new samples at each look.
class FakeCapture final : public AudioCaptureBackend {
public:
    std::vector<std::string> DeviceNames() override { return {"fake microphone"}; }
    void* Open(const std::string&, int32_t rate, int32_t) override {
        openRate = rate;
        // Any non-null pointer serves as the handle; with a single device the other methods ignore
        // it.
        return this;
    }
    int32_t AvailableSamples(void*) override {
        // Samples arrive per call and not by the clock, so the amount recorded depends on how
        // often the engine asks, and the test stays repeatable.
        pending += perTick;
        return pending;
    }
    void Read(void*, int16_t* samples, int32_t count) override {
        for (int32_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(i);
        // What is not read stays pending and is offered again at the next look.
        pending -= count;
    }
    void Close(void*) override { ++closed; }
    // Integer division gives 266, so 60 looks bring 15,960 samples, slightly less than a second's
    // worth.
    int32_t perTick = 16000 / 60;
    int32_t pending = 0;
    int32_t openRate = 0;
    int32_t closed = 0;
};

class Recording : public BufferSounds {
protected:
    void SetUp() override {
        BufferSounds::SetUp();
        // Installed after the engine has started and before any test asks for recorders.
        AudioRecording_SetBackend(&fake);
    }
    void TearDown() override {
        BufferSounds::TearDown();
        AudioRecording_SetBackend(nullptr);
    }
    FakeCapture fake;
};

TEST_F(Recording, ABufferAboutEveryTenthOfASecond) {
    ASSERT_EQ(Audio_GetRecorderCount(), 1);
    const int32_t info = Audio_GetRecorderInfo(0);
    EXPECT_EQ(MapText(info, "name"), "fake microphone");
    EXPECT_EQ(MapNumber(info, "sample_rate"), 16000.0);
    // The info map belongs to the caller, who has to destroy it.
    DsMap_DestroyIndex(info);
    EXPECT_EQ(Audio_GetRecorderInfo(1), -1);
    const int32_t recorder = Audio_StartRecording(0);
    ASSERT_EQ(recorder, 0);
    EXPECT_EQ(fake.openRate, kAudioRecordingRate);
    EXPECT_EQ(Audio_StartRecording(0), -1) << "already recording";
    for (int i = 0; i < 60; ++i) Step();  // one second
    const std::vector<PostedEvent> events = PostedEvents();
    // Each buffer must exceed 3200 bytes. Six ticks give 1596 samples, or 3192 bytes, which is too
    // few, so a buffer takes at least seven ticks and 60 ticks give about eight. The upper limit
    // follows from 31,920 bytes in all.
    EXPECT_GE(events.size(), 8u);
    EXPECT_LE(events.size(), 10u);
    for (const PostedEvent& event : events) {
        EXPECT_EQ(event.sub, kAudioRecordingEvent);
        EXPECT_EQ(MapNumber(event.map, "channel_index"), recorder);
        EXPECT_GT(MapNumber(event.map, "data_len"), 3200.0);
        EXPECT_EQ(MapNumber(event.map, "buffer_id"), event.buffer);
        // The length in the event counts bytes, not samples, and matches what the buffer holds.
        EXPECT_EQ(Buffer_Get(event.buffer)->UsedSize(), MapNumber(event.map, "data_len"));
    }
    EXPECT_EQ(Audio_StopRecording(recorder), 0);
    EXPECT_EQ(fake.closed, 1);
    // A second stop is refused and logged.
    EXPECT_EQ(Audio_StopRecording(recorder), -1);
    EXPECT_NE(normal.text.find("audio_stop_recording : recorder 0 is not currently recording\n"), std::string::npos);
}

}  // namespace
