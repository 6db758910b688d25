// Helpers of the audio tests: the sound fixtures made at build time, containers
// with sounds packed by the packer, and an engine fixture over OpenAL Soft's
// loopback device, which renders exactly one frame's worth of samples per step
// (as floats: integer output would be dithered, never exactly silent).
#pragma once

#include "audio/AudioEngine.h"
#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/SoundChunks.h"
#include "audio/SoundHardware.h"
#include "audio/SoundPreparation.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "support/CapturingConsole.h"

#include "gtest/gtest.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

using ByteList = std::vector<uint8_t>;

inline ByteList ReadSoundFixture(const std::string& name) {
    std::ifstream file(std::string(TRV2_SOUND_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return ByteList(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// True when the dynamic loader's report (LD_DEBUG=libs) says it started the
// library ("calling init: /lib/.../libopenal.so.1").
inline bool LoaderStarted(const std::string& report, const std::string& library) {
    size_t at = 0;
    while ((at = report.find("calling init: ", at)) != std::string::npos) {
        const size_t end = report.find('\n', at);
        if (report.substr(at, end - at).find("/" + library) != std::string::npos) return true;
        at = end;
    }
    return false;
}

// A sound entry of the given kind naming data entry `audioIndex`.
inline packer::SoundRecord Sound(const std::string& name, uint32_t kind = kSoundKindDecodedOnLoad,
                                 int32_t audioIndex = 0, float volume = 1.0f, int32_t group = 0) {
    packer::SoundRecord sound;
    sound.name = name;
    sound.fileName = name + ".ogg";
    sound.kind = kind;
    sound.audioIndex = audioIndex;
    sound.volume = volume;
    sound.group = group;
    return sound;
}

// A container of sounds as the packer writes it, and its chunks.
struct SoundContainer {
    ByteList bytes;

    uint32_t BodyOffset(uint32_t tag) const {
        const auto chunk = packer::FindChunk(bytes, tag);
        return chunk ? chunk->bodyOffset : 0;
    }

    // Reads the three chunks the way the loader hands them over.
    void Read() {
        const ContainerView view(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (const auto sond = packer::FindChunk(bytes, kTagSOND)) Audio_Load(view, *sond);
        if (const auto agrp = packer::FindChunk(bytes, kTagAGRP)) AudioGroup_Load(view, *agrp);
        if (const auto audo = packer::FindChunk(bytes, kTagAUDO)) Audio_WAVs(view, *audo, 0);
    }
};

inline SoundContainer PackSounds(std::vector<std::optional<packer::SoundRecord>> sounds,
                                 std::vector<std::optional<ByteList>> data,
                                 std::optional<std::vector<packer::OptionalText>> groups = std::vector<packer::OptionalText>{}) {
    packer::FixtureGame game;
    game.game.sounds = std::move(sounds);
    game.game.soundData = std::move(data);
    game.game.audioGroups = std::move(groups);
    return {game.Build()};
}

// Sound records and groups are process-wide: each test starts and ends without any.
class AudioStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAudio(); }
    void TearDown() override { ResetAudio(); }

    static void ResetAudio() {
        Sound_Quit();
        Audio_SetOff(false);
        Audio_SetEngineSwitch(false);
        Audio_SetRoomSpeedSource(nullptr);
        SoundHardware_SetDeviceOpener(nullptr, nullptr);
        Audio_RestartVoiceIds();
    }

    CapturingConsole normal{g_NormalConsole};
};

inline constexpr int32_t kLoopbackRate = 44100;
inline constexpr int32_t kTestRoomSpeed = 60;
inline constexpr int32_t kFramesPerStep = kLoopbackRate / kTestRoomSpeed;

inline ALCdevice* OpenLoopbackDevice() {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open != nullptr ? open(nullptr) : nullptr;
}

inline constexpr ALCint kLoopbackAttributes[] = {
    ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kLoopbackRate, 0};

inline ALCdevice* OpenNoDevice() { return nullptr; }

// The engine started on a loopback device with the engine switch set; Step()
// runs the sound tick and renders one frame (1/60 s) of stereo samples.
class AudioEngineTest : public AudioStateTest {
protected:
    void SetUp() override {
        AudioStateTest::SetUp();
        SoundHardware_SetDeviceOpener(&OpenLoopbackDevice, kLoopbackAttributes);
        Audio_SetEngineSwitch(true);
        Audio_SetRoomSpeedSource(&RoomSpeed);
        roomSpeed = kTestRoomSpeed;
    }

    // Reads the container's sound chunks and starts the sound system.
    void Start(const SoundContainer& sounds) {
        container = sounds;
        container.Read();
        Sound_Prepare();
        Audio_PrepareSounds();
    }
    void Start() { Start(PackSounds({Sound("tone")}, {ReadSoundFixture("stereo.ogg")})); }

    std::vector<float> Render() {
        static const auto render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        std::vector<float> samples(kFramesPerStep * 2);
        ALCdevice* device = SoundHardware_Device();
        if (device != nullptr && render != nullptr) render(device, samples.data(), kFramesPerStep);
        return samples;
    }
    std::vector<float> Step() {
        SoundTick();
        return Render();
    }
    static bool Silent(const std::vector<float>& samples) {
        return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
    }
    // OpenAL ramps a change of gain (or a pause) across the block it mixes
    // next: that frame fades out to silence at its end.
    static bool FadesToSilence(const std::vector<float>& samples) {
        constexpr size_t kTail = 16;
        return std::all_of(samples.end() - kTail, samples.end(), [](float s) { return std::abs(s) < 0.01f; });
    }

    static int32_t RoomSpeed() { return roomSpeed; }
    static inline int32_t roomSpeed = kTestRoomSpeed;
    SoundContainer container;
};
