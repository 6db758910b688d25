// Preparation: Ogg sounds decoded once into one buffer each, WAVE images
// through ALUT, and the refusals of the decoder.
#include "AudioTestSupport.h"

#include "audio/internal/AudioGain.h"
#include "audio/OggDecode.h"
#include "audio/SoundDecodeAhead.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

class SoundPreparation : public AudioEngineTest {
protected:
    // Reads one property of a sound's OpenAL buffer. The checks use EXPECT, since the ASSERT
    // macros return without a value and do not compile in a function that returns one. A sound
    // without a record therefore adds a failure and answers -1, which equals none of the values
    // expected here.
    ALint BufferValue(int32_t id, ALenum what) {
        const AudioSound* sound = Audio_FindSound(id);
        EXPECT_NE(sound, nullptr);
        ALint value = -1;
        if (sound != nullptr) alGetBufferi(sound->alBuffer, what, &value);
        return value;
    }
};

TEST_F(SoundPreparation, MonoAndStereoOggBecomeOneBufferEach) {
    Start(PackSounds({Sound("mono", 103, 0, 0.75f), Sound("stereo", 103, 1)},
                     {ReadSoundFixture("mono.ogg"), ReadSoundFixture("stereo.ogg")}));
    struct Row {
        int32_t id;
        ALint channels, rate;
        float length;
    };
    // Rate and channels differ between the rows, so a buffer filled with the other sound's format
    // is noticed. Half a second is 11025 samples at 22050 Hz and 22050 samples per channel at
    // 44100 Hz.
    for (const Row& row : {Row{0, 1, 22050, 0.5f}, Row{1, 2, 44100, 0.5f}}) {
        SCOPED_TRACE(row.id);
        const AudioSound* sound = Audio_FindSound(row.id);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->HasBuffer());
        EXPECT_EQ(BufferValue(row.id, AL_CHANNELS), row.channels);
        EXPECT_EQ(BufferValue(row.id, AL_BITS), 16);
        EXPECT_EQ(BufferValue(row.id, AL_FREQUENCY), row.rate);
        EXPECT_NEAR(Audio_SoundLength(row.id), row.length, 0.001);
        EXPECT_EQ(sound->compressedData, sound->data) << "decoded in place, never copied";
    }
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 0.75f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(0), 1.0f);
    EXPECT_EQ(Count(normal.text, "Decoding ogg mono.ogg ...\n"), 1u);
    EXPECT_EQ(Count(normal.text, "Ogg unexpected decompressed size"), 0u) << normal.text;
}

TEST_F(SoundPreparation, ADamagedStreamKeepsWhatWasDecoded) {
    // The fault is no refusal: one line tells that the size differs from the announced one, and
    // the sound keeps a buffer with a shorter length.
    Start(PackSounds({Sound("damaged")}, {ReadSoundFixture("damaged.ogg")}));
    const AudioSound* sound = Audio_FindSound(0);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->HasBuffer());
    EXPECT_EQ(Count(normal.text, "Ogg unexpected decompressed size: "), 1u) << normal.text;
    const float length = Audio_SoundLength(0);
    EXPECT_GT(length, 0.25f) << "the part before the damage is kept";
    EXPECT_LT(length, 2.0f);
}

TEST_F(SoundPreparation, TheDecoderRefusesWhatItCannotPlay) {
    struct Row {
        const char* what;
        ByteList data;
        const char* line;
    };
    // The letter A 4000 times contains no Ogg page mark, so opening the stream already fails.
    ByteList notOgg(4000, 0x41);
    // The stereo stream cut right before its first audio page: headers only.
    ByteList headersOnly = ReadSoundFixture("stereo.ogg");
    size_t page = 0;
    for (int pages = 0; pages < 3 && page != std::string::npos; ++pages) {
        // Each Ogg page starts with the mark OggS. The first search finds page one at the start of
        // the file, the next two begin one byte behind the last match and find pages two and
        // three. The loop has to end when a search fails, because npos plus 1 is 0 and would start
        // again from the beginning.
        page = std::string(headersOnly.begin(), headersOnly.end()).find("OggS", pages == 0 ? 0 : page + 1);
    }
    ASSERT_NE(page, std::string::npos);
    // The offset of the third page is also the number of bytes before it, so this keeps exactly
    // the two header pages.
    headersOnly.resize(page);
    const Row rows[] = {
        {"no samples", headersOnly, "announces 0 samples: refused"},
        {"three channels", ReadSoundFixture("surround.ogg"), "has 3 channels: only mono and stereo are played"},
        {"not an Ogg stream", notOgg, "opening ogg stream for bad.ogg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The framework calls SetUp once for the whole test, so the rows restart the engine by
        // hand. The console is cleared after that and before Start, which leaves only the lines of
        // this row's sound.
        ResetAudio();
        SetUp();
        normal.text.clear();
        Start(PackSounds({Sound("bad")}, {row.data}));
        const AudioSound* sound = Audio_FindSound(0);
        // A refused sound keeps its record and can still be found; only the buffer is absent.
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->HasBuffer());
        EXPECT_EQ(Count(normal.text, row.line), 1u) << normal.text;
    }
}

TEST_F(SoundPreparation, NothingIsDecodedWithoutCompressedBytes) {
    // A default record has no compressed bytes. The decoder returns 0 before it writes its line,
    // which the count below confirms.
    AudioSound empty;
    EXPECT_EQ(DecompressOgg(empty), 0u);
    EXPECT_EQ(Count(normal.text, "Decoding ogg"), 0u);
}

TEST_F(SoundPreparation, AWaveImageBecomesABufferThroughAlut) {
    // Kind 0 is neither streamed nor decoded as Ogg, so its bytes are taken as a complete WAVE
    // image. The 64 equal bytes have no RIFF header.
    Start(PackSounds({Sound("wave", 0, 0), Sound("junk", 0, 1)}, {ReadSoundFixture("tone.wav"), ByteList(64, 7)}));
    const AudioSound* wave = Audio_FindSound(0);
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->HasBuffer());
    EXPECT_NEAR(Audio_SoundLength(0), 0.25f, 0.001);
    const AudioSound* junk = Audio_FindSound(1);
    ASSERT_NE(junk, nullptr);
    EXPECT_FALSE(junk->HasBuffer()) << "an image ALUT cannot read keeps no buffer";
    // A voice id is no proof that something is heard: without a buffer the play gives an id whose
    // voice is not playing.
    const int32_t voice = Audio_PlaySimpleSound(1, 1.0, 0);
    EXPECT_EQ(voice, 400001) << "the play still answers its voice id";
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

TEST_F(SoundPreparation, StreamedKindsKeepTheirBytesAndDecodeNothing) {
    // Both sounds name the same data entry. The memory stream keeps a pointer to it for the time
    // it plays, while the file stream gets none, because its bytes come from outside the
    // container.
    Start(PackSounds({Sound("memory", 102, 0), Sound("file", 100, 0)}, {ReadSoundFixture("mono.ogg")}));
    const AudioSound* memory = Audio_FindSound(0);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->compressedData, memory->data);
    EXPECT_FALSE(memory->HasBuffer());
    const AudioSound* file = Audio_FindSound(1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->compressedData, nullptr);
    EXPECT_EQ(Audio_GetType(1), 1);
    EXPECT_EQ(Audio_GetType(0), 0);
    EXPECT_EQ(Count(normal.text, "Decoding ogg"), 0u);
}

// The start-up sounds are decoded by a worker ahead of their first use; the
// worker is held here so that a sound can be asked for before it is reached.
class DecodeAhead : public SoundPreparation {
protected:
    void TearDown() override {
        // The hold is set before an engine is started and does not belong to one. It is taken back
        // here so that a test that stopped at a failed ASSERT does not leave the worker held for
        // the next test.
        SoundDecodeAhead_HoldWorker(false);
        SoundPreparation::TearDown();
    }
    // Runs sound ticks until the worker has handed over every sound (at most
    // a few seconds on a loaded machine).
    void StepUntilDecoded(int32_t count) {
        for (int tries = 0; tries < 2000; ++tries) {
            bool pending = false;
            // The flags are read before each tick, so sounds that are already handed over cause no
            // further tick. Ids from 0 up to the count must have records.
            for (int32_t id = 0; id < count; ++id) pending = pending || Audio_FindSound(id)->decodePending;
            if (!pending) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Step();
        }
        ADD_FAILURE() << "the worker never finished";
    }
};

// The niceness of this process's thread named `name` (from its stat line), or
// nothing when no thread has that name.
std::optional<int> NicenessOfThread(const std::string& name) {
    // Linux lists one folder per thread here, named by the thread's id. Its comm file holds the
    // thread name, which the kernel cuts to 15 characters; the 12 of the worker's name fit.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream statFile(task.path() / "stat");
        // The name stands in brackets and may itself contain blanks or brackets, so the text is
        // split only behind the last closing bracket. Skipping two characters passes the bracket
        // and the blank after it.
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        // The fields after the name's closing bracket, from the third: the niceness is the nineteenth.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        // The counter is the number of the field just read: it starts at 3 and reaches 19 with the
        // seventeenth read. If the text ends earlier, the search goes on with the next thread.
        for (int at = 3; at <= 19 && fields >> field; ++at) {
            if (at == 19) return std::stoi(field);
        }
    }
    return std::nullopt;
}

TEST_F(DecodeAhead, TheWorkerYieldsToTheThreadsThatDrawTheFrames) {
    // The held worker cannot finish its one sound, so its thread is still there when the search
    // below looks for it.
    SoundDecodeAhead_HoldWorker(true);
    Start(PackSounds({Sound("first", 103, 0)}, {ReadSoundFixture("stereo.ogg")}));
    std::optional<int> niceness;
    // A new thread may not carry its name yet, so the search is repeated for about two seconds
    // before the test gives up.
    for (int tries = 0; tries < 400 && !niceness; ++tries) {
        niceness = NicenessOfThread("sound decode");
        if (!niceness) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(niceness.has_value()) << "the worker runs under its name";
    // A higher niceness means a lower priority and 19 is the limit: from 0 the worker goes to 10,
    // from 15 it would go to 19 and not 25.
    EXPECT_EQ(*niceness, std::min(getpriority(PRIO_PROCESS, 0) + 10, 19)) << "below the drawing thread's priority";
    SoundDecodeAhead_HoldWorker(false);
    StepUntilDecoded(1);
}

TEST_F(DecodeAhead, ASoundAskedForFirstIsDecodedThenAndPlaysFromItsStart) {
    // The hold has to come before Start, otherwise the worker could decode a sound before the
    // pending flags are checked.
    SoundDecodeAhead_HoldWorker(true);
    Start(PackSounds({Sound("first", 103, 0), Sound("mono", 103, 1), Sound("damaged", 103, 2)},
                     {ReadSoundFixture("stereo.ogg"), ReadSoundFixture("mono.ogg"), ReadSoundFixture("damaged.ogg")}));
    EXPECT_EQ(Count(normal.text, "Decoding ogg "), 3u) << "every stream is opened at preparation";
    for (int32_t id = 0; id < 3; ++id) EXPECT_TRUE(Audio_FindSound(id)->decodePending) << id;
    EXPECT_EQ(Count(normal.text, "Ogg unexpected decompressed size"), 0u) << "nothing decoded yet";

    // The worker is still held, so this answer can only come from decoding sound 1 within the
    // call.
    EXPECT_NEAR(Audio_SoundLength(1), 0.5f, 0.001) << "its length, from the buffer decoded for the question";
    EXPECT_TRUE(Audio_FindSound(0)->decodePending) << "the others still wait for the worker";
    // Playing needs the samples as well and decodes the damaged sound at once, which is why its
    // fault line is already there in the next check.
    const int32_t voice = Audio_PlaySimpleSound(2, 1.0, 0);
    EXPECT_EQ(Count(normal.text, "Ogg unexpected decompressed size: "), 1u)
        << "a decoding fault is told before the sound is heard";
    ASSERT_GE(voice, kAudioFirstVoiceId);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(voice), 0.0f) << "from its start";
    EXPECT_FALSE(Silent(Render()));
    EXPECT_GT(Audio_SoundLength(2), 0.25f) << "the part before the damage";

    SoundDecodeAhead_HoldWorker(false);
    // Only sound 0 is left for the worker now; the other two were decoded by the calls above and
    // must not be decoded or reported again.
    StepUntilDecoded(3);
    const AudioSound* first = Audio_FindSound(0);
    EXPECT_TRUE(first->HasBuffer());
    EXPECT_EQ(BufferValue(0, AL_CHANNELS), 2);
    EXPECT_NEAR(Audio_SoundLength(0), 0.5f, 0.001);
    EXPECT_EQ(Count(normal.text, "Ogg unexpected decompressed size: "), 1u) << "each fault told once";
}

TEST_F(DecodeAhead, TheWorkersFaultsAreToldByTheTickThatTakesItsWork) {
    SoundDecodeAhead_HoldWorker(true);
    Start(PackSounds({Sound("damaged", 103, 0), Sound("mono", 103, 1)}, {ReadSoundFixture("damaged.ogg"), ReadSoundFixture("mono.ogg")}));
    // One tick with the worker held separates the two roles: the tick takes over finished work but
    // does not decode in the worker's place.
    Step();
    EXPECT_TRUE(Audio_FindSound(0)->decodePending) << "a held worker decodes nothing, and a tick does not either";
    EXPECT_EQ(Count(normal.text, "Ogg unexpected decompressed size"), 0u);
    SoundDecodeAhead_HoldWorker(false);
    // The fault line appears during these ticks, after the worker has decoded the damaged sound.
    StepUntilDecoded(2);
    EXPECT_EQ(Count(normal.text, "Ogg unexpected decompressed size: "), 1u) << normal.text;
    EXPECT_TRUE(Audio_FindSound(0)->HasBuffer());
    EXPECT_TRUE(Audio_FindSound(1)->HasBuffer());
}

TEST_F(DecodeAhead, StoppingTheSoundsLeavesWhatTheWorkerHasNotReached) {
    SoundDecodeAhead_HoldWorker(true);
    // The damaged sound serves as a witness: if the shut-down decoded what is still waiting, its
    // fault line would be in the console.
    Start(PackSounds({Sound("minute", 103, 0), Sound("damaged", 103, 1)}, {ReadSoundFixture("minute.ogg"), ReadSoundFixture("damaged.ogg")}));
    // The worker is still held here, so the shut-down must not wait for the hold to be lifted or
    // this call would never return.
    ResetAudio();  // shut-down with both still waiting: nothing is decoded on the way out
    EXPECT_EQ(Count(normal.text, "Ogg unexpected decompressed size"), 0u) << normal.text;
    SoundDecodeAhead_HoldWorker(false);
    // And one the worker is decoding is cut short by the shut-down.
    SetUp();
    // This time the worker is free and gets a minute of sound to decode, with the shut-down
    // following at once.
    Start(PackSounds({Sound("minute")}, {ReadSoundFixture("minute.ogg")}));
    ResetAudio();
    SetUp();
    Start(PackSounds({Sound("again")}, {ReadSoundFixture("stereo.ogg")}));
    EXPECT_TRUE(Audio_FindSound(0)->HasBuffer()) << "the next start decodes its own sounds";
    EXPECT_NEAR(Audio_SoundLength(0), 0.5f, 0.001);
}

}  // namespace
