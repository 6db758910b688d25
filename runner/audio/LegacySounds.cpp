/*
 * Keeps a list of sounds and plays them through a separate table of slots, where a slot either
 * owns an OpenAL sample or only marks its sound as music. Sounds and names are parallel lists
 * sharing one index, while a sound refers to its slot by number, -1 before first use. Playing,
 * volume changes, preloading and restoring go through EnsureSlot, which takes the slot and loads
 * the sample. A volume change only sets up a fade, so LegacySound_Tick must keep running for a
 * sample's volume to move. Music is handed to the LegacyMusic functions and recognised by file
 * name.
 */
#include "audio/LegacySounds.h"

#include "audio/AudioEngine.h"
#include "audio/internal/AudioGain.h"
#include "audio/internal/LegacyMusic.h"
#include "core/Console.h"
#include "core/DataStream.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "audio/OpenAlLibrary.h"
#include "audio/AlutLibrary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kSourcesPerSample = 4;

struct HardwareSound {
    ALuint buffer = 0;
    ALuint sources[kSourcesPerSample] = {};
    int32_t nextSource = 0;
    float volume = 1.0f;
    // Added to the volume on each tick for as long as stepsLeft is above zero.
    float volumeStep = 0.0f;
    int32_t stepsLeft = 0;

    ~HardwareSound() {
        // The sources go first, because OpenAL refuses to delete a buffer that is still attached
        // to a source.
        OpenAl().alDeleteSources(kSourcesPerSample, sources);
        OpenAl().alDeleteBuffers(1, &buffer);
    }
};

struct SoundSlot {
    bool inUse = false;
    int32_t kind = 0;
    std::unique_ptr<HardwareSound> sample;
};

// Grows and clears together with g_Names. A null entry is an emptied sound, kept so that the
// indices after it do not shift.
std::vector<std::unique_ptr<CSound>> g_Sounds;
std::vector<std::string> g_Names;
// Sounds hold an index into this table rather than a pointer, because growing the vector moves the
// slots.
std::vector<SoundSlot> g_Slots;
double g_MasterVolume = 1.0;

bool AudioReady() { return !Audio_IsOff(); }

void FreeText(char*& text) {
    if (text != nullptr) MemoryManager_FreeBlock(text);
    text = nullptr;
}

bool EndsWith(const char* text, const char* tail) {
    const size_t length = std::strlen(text);
    const size_t tailLength = std::strlen(tail);
    return length >= tailLength && std::strcmp(text + length - tailLength, tail) == 0;
}

std::unique_ptr<HardwareSound> LoadSample(const uint8_t* bytes, int32_t size) {
    if (!AudioReady()) return nullptr;
    // Reading the error clears it, so the check after the sources are made does not report an
    // older failure.
    OpenAl().alGetError();
    const ALuint buffer = Alut().alutCreateBufferFromFileImage(bytes, size);
    const ALenum alutError = Alut().alutGetError();
    if (buffer == AL_NONE || alutError != ALUT_ERROR_NO_ERROR) {
        g_NormalConsole->Output("ALUT error on load %08x(%d) : %s\n", alutError, alutError,
                                Alut().alutGetErrorString(alutError));
        return nullptr;
    }
    auto sample = std::make_unique<HardwareSound>();
    sample->buffer = buffer;
    OpenAl().alGenSources(kSourcesPerSample, sample->sources);
    for (ALuint source : sample->sources) OpenAl().alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    const ALenum alError = OpenAl().alGetError();
    if (alError != AL_NO_ERROR) {
        g_NormalConsole->Output("AL error on load %08x(%d)\n", alError, alError);
        // Leaving here destroys the sample, and its destructor releases the buffer too.
        return nullptr;
    }
    return sample;
}

int32_t TakeSlot(int32_t kind) {
    // Kind 3 is stored as 1, so SetSlotVolume sends both kinds to the music fade.
    const int32_t stored = kind == 3 ? 1 : kind;
    auto free = std::find_if(g_Slots.begin(), g_Slots.end(), [](const SoundSlot& slot) { return !slot.inUse; });
    // Growing the table invalidates SoundSlot pointers obtained earlier from ValidSlot.
    if (free == g_Slots.end()) free = g_Slots.emplace(g_Slots.end());
    free->inUse = true;
    free->kind = stored;
    free->sample.reset();
    return static_cast<int32_t>(free - g_Slots.begin());
}

SoundSlot* ValidSlot(int32_t slot) {
    return slot >= 0 && slot < static_cast<int32_t>(g_Slots.size()) ? &g_Slots[static_cast<size_t>(slot)] : nullptr;
}

void SetSlotVolume(int32_t slotIndex, double volume, int32_t timeMs) {
    SoundSlot* slot = ValidSlot(slotIndex);
    if (slot == nullptr || !AudioReady()) return;
    const int32_t steps = Audio_FadeSteps(timeMs);
    if (slot->kind == 1) {
        LegacyMusic_FadeTo(volume, steps);
    } else if (slot->sample) {
        // The fade starts from the volume reached so far, so a new request replaces a running fade
        // without a jump. From 1.0 to 0.25 in 3 steps gives -0.25 a tick: 0.75, 0.5, 0.25.
        slot->sample->volumeStep = static_cast<float>((volume - slot->sample->volume) / steps);
        slot->sample->stepsLeft = steps;
    }
}

// The sample of a sound: from its container entry, else from its file.
std::unique_ptr<HardwareSound> LoadSoundSample(const CSound& sound) {
    if (sound.audioEntry != nullptr) return LoadSample(sound.audioEntry, static_cast<int32_t>(sound.audioSize));
    if (sound.fileData != nullptr) return LoadSample(sound.fileData->GetData(), sound.fileData->GetSize());
    return nullptr;
}

// Takes a slot for the sound on first use; -1 when it has nothing to play.
int32_t EnsureSlot(CSound& sound) {
    if (sound.slot >= 0) return sound.slot;
    // The comparison is case-sensitive and covers four characters. An .mp3 of kind 0 is not
    // counted here and goes on to the sample branch.
    const bool musicFile = sound.kind != 0 && sound.extension != nullptr && std::strncmp(sound.extension, ".mp3", 4) == 0;
    if (musicFile || sound.kind == 3) {
        sound.slot = TakeSlot(sound.kind);
    } else if (sound.kind >= 0 && sound.kind <= 2) {
        if (sound.fileData == nullptr && sound.audioEntry == nullptr) return -1;
        sound.slot = TakeSlot(sound.kind);
        // Kind 1 keeps an empty slot, as its sound comes from the music player. If loading fails
        // the slot is still kept, so later calls return it without trying again.
        if (sound.kind != 1) g_Slots[static_cast<size_t>(sound.slot)].sample = LoadSoundSample(sound);
    }
    // A new sample starts at volume 1.0, so the sound's own volume has to be applied to it.
    if (sound.slot >= 0) SetSlotVolume(sound.slot, sound.volume, 0);
    return sound.slot;
}

bool IsCurrentMusic(const CSound& sound) {
    const char* current = LegacyMusic_Current();
    // An empty current name means no music, and must not match a sound whose file name is empty.
    return sound.fileName != nullptr && current[0] != '\0' && std::strcmp(current, sound.fileName) == 0;
}

bool AnyPlaying(const HardwareSound& sample) {
    return std::any_of(std::begin(sample.sources), std::end(sample.sources), [](ALuint source) {
        ALint state = AL_STOPPED;
        OpenAl().alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    });
}

void StopSample(HardwareSound& sample) {
    for (ALuint source : sample.sources) OpenAl().alSourceStop(source);
}

CSound* PlayableSound(int32_t index) { return LegacySound_Get(index); }

}  // namespace

void CSound::Reset() {
    FreeText(extension);
    FreeText(fileName);
    // The file data is owned and deleted here, while audioEntry points at bytes owned elsewhere
    // and is only cleared.
    delete fileData;
    fileData = nullptr;
    slot = -1;  // the slot stays taken in the table; the sound takes a new one on next use
    kind = -1;
    preload = 1;
    effects = 0;
    volume = 1.0;
    pan = 0.0;
    audioEntry = nullptr;
    audioSize = 0;
    audioIndex = 0;
}

bool CSound::LoadFromFile(const char* file, int32_t newKind, bool newPreload) {
    // Runs before the checks, so a failed load leaves an empty sound of kind -1 and not the
    // previous one.
    Reset();
    if (file == nullptr || std::strchr(file, '"') != nullptr) return false;
    char* path = GameFiles_ResolveRead(file);
    if (path == nullptr) return false;
    int32_t size = 0;
    uint8_t* bytes = LoadFile(path, &size);
    MemoryManager_FreeBlock(path);
    if (bytes == nullptr) return false;
    fileData = new CDataStream(size);
    fileData->Write(bytes, size);
    MemoryManager_FreeBlock(bytes);
    const char* dot = std::strrchr(file, '.');
    const char* slash = std::max(std::strrchr(file, '/'), std::strrchr(file, '\\'));
    // A dot counts only after the last slash: "snd/boom.wav" gives ".wav", but "snd.v2/boom" gives
    // an empty extension.
    extension = VM_CopyString(dot != nullptr && (slash == nullptr || dot > slash) ? dot : "");
    fileName = VM_CopyString(slash != nullptr ? slash + 1 : file);
    kind = newKind;
    preload = newPreload ? 1 : 0;
    // Comes last because EnsureSlot reads the kind, extension and data set above.
    if (preload != 0) EnsureSlot(*this);
    return true;
}

bool LegacySound_Exists(int32_t index) { return LegacySound_Get(index) != nullptr; }

CSound* LegacySound_Get(int32_t index) {
    // Null covers both an index out of range and an entry that was emptied, so callers need only
    // this one test.
    return index >= 0 && index < LegacySound_Count() ? g_Sounds[static_cast<size_t>(index)].get() : nullptr;
}

int32_t LegacySound_Count() { return static_cast<int32_t>(g_Sounds.size()); }

char* LegacySound_Name(int32_t index) {
    return VM_CopyString(LegacySound_Exists(index) ? g_Names[static_cast<size_t>(index)].c_str() : "<undefined>");
}

int32_t LegacySound_Find(const char* name) {
    for (size_t i = 0; i < g_Names.size(); ++i)
        if (g_Sounds[i] && g_Names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t LegacySound_Add(const char* file, int32_t kind, bool preload) {
    g_Sounds.push_back(std::make_unique<CSound>());
    g_Names.emplace_back(file != nullptr ? file : "");
    if (g_Sounds.back()->LoadFromFile(file, kind, preload)) return LegacySound_Count() - 1;
    // The entry stays (indices of later sounds follow it) but holds no sound.
    g_Sounds.back().reset();
    return -1;
}

bool LegacySound_Replace(int32_t index, const char* file, int32_t kind, bool preload) {
    // Only the range is checked, so an emptied entry can be filled again.
    if (index < 0 || index >= LegacySound_Count()) return false;
    g_Sounds[static_cast<size_t>(index)] = std::make_unique<CSound>();
    return g_Sounds[static_cast<size_t>(index)]->LoadFromFile(file, kind, preload);
}

bool LegacySound_ReplaceKeepingKind(int32_t index, const char* file) {
    if (!LegacySound_Exists(index)) return false;
    const CSound& sound = *g_Sounds[static_cast<size_t>(index)];
    // Kind and preload flag are passed by value, so they are read before LegacySound_Replace
    // destroys the sound they come from.
    return LegacySound_Replace(index, file, sound.kind, sound.preload != 0);
}

bool LegacySound_Delete(int32_t index) {
    if (!LegacySound_Exists(index)) return false;
    // The entry is emptied, not erased, so the indices of later sounds stay the same.
    g_Sounds[static_cast<size_t>(index)].reset();
    g_Names[static_cast<size_t>(index)].clear();
    return true;
}

void Sound_FreeAll() {
    g_Sounds.clear();
    g_Names.clear();
    // Destroying the slots releases their sources and buffers in OpenAL.
    g_Slots.clear();
    LegacyMusic_Reset();
    g_MasterVolume = 1.0;
}

void LegacySound_Play(int32_t index, bool loop) {
    CSound* sound = PlayableSound(index);
    if (sound == nullptr || !AudioReady()) return;
    const int32_t slotIndex = EnsureSlot(*sound);
    const char* name = sound->fileName != nullptr ? sound->fileName : "";
    // The file name alone decides here, not the kind: these endings go to the music player even if
    // the slot holds a sample.
    if (EndsWith(name, ".mp3") || EndsWith(name, ".mid") || EndsWith(name, ".midi")) {
        LegacyMusic_Play(name, loop);
    } else if (SoundSlot* slot = ValidSlot(slotIndex); slot != nullptr && slot->sample) {
        HardwareSound& sample = *slot->sample;
        const ALuint source = sample.sources[sample.nextSource];
        // Taking the sources in turn lets four plays overlap. The order is 0, 1, 2, 3, 0, so a
        // fifth play restarts the first source.
        sample.nextSource = (sample.nextSource + 1) % kSourcesPerSample;
        OpenAl().alSourcef(source, AL_GAIN, static_cast<float>(sample.volume * g_MasterVolume));
        OpenAl().alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        OpenAl().alSourcePlay(source);
    }
    // Replaces any running fade with one towards the sound's own volume, or sets the music volume
    // now that the music has been started.
    SetSlotVolume(slotIndex, sound->volume, 0);
}

void LegacySound_Stop(int32_t index) {
    CSound* sound = PlayableSound(index);
    if (sound == nullptr) return;
    // Music has no sample in a slot, so it has to be recognised before the slot is looked at.
    if (IsCurrentMusic(*sound)) return LegacyMusic_Stop();
    if (SoundSlot* slot = ValidSlot(sound->slot); slot != nullptr && slot->sample) StopSample(*slot->sample);
}

bool LegacySound_IsPlaying(int32_t index) {
    CSound* sound = PlayableSound(index);
    if (sound == nullptr) return false;
    if (IsCurrentMusic(*sound)) return LegacyMusic_IsPlaying();
    SoundSlot* slot = ValidSlot(sound->slot);
    return slot != nullptr && slot->sample && AnyPlaying(*slot->sample);
}

void LegacySound_StopAll() {
    for (SoundSlot& slot : g_Slots)
        if (slot.sample) StopSample(*slot.sample);
    LegacyMusic_Stop();
}

void LegacySound_SetVolume(int32_t index, double volume, int32_t timeMs) {
    if (CSound* sound = PlayableSound(index)) {
        // Stored before EnsureSlot, which applies this volume to a newly taken slot. The call
        // after it then sets the requested fade time.
        sound->volume = volume;
        SetSlotVolume(EnsureSlot(*sound), volume, timeMs);
    }
}

// Sample gains pick this up when they are next written, at a play or at a fade step.
void LegacySound_SetMasterVolume(double volume) { g_MasterVolume = volume; }

double LegacySound_SampleVolume(int32_t index) {
    const CSound* sound = PlayableSound(index);
    // Looks the slot up without EnsureSlot, so asking does not load anything.
    const SoundSlot* slot = sound != nullptr ? ValidSlot(sound->slot) : nullptr;
    return slot != nullptr && slot->sample ? slot->sample->volume : -1.0;
}

int32_t LegacySound_NextSource(int32_t index) {
    const CSound* sound = PlayableSound(index);
    const SoundSlot* slot = sound != nullptr ? ValidSlot(sound->slot) : nullptr;
    return slot != nullptr && slot->sample ? slot->sample->nextSource : -1;
}

void LegacySound_Tick() {
    for (SoundSlot& slot : g_Slots) {
        if (!slot.inUse || !slot.sample || slot.sample->stepsLeft <= 0) continue;
        HardwareSound& sample = *slot.sample;
        // The clamp keeps rounding, or a target outside 0 to 1, from pushing the gain out of
        // range.
        sample.volume = std::clamp(sample.volume + sample.volumeStep, 0.0f, 1.0f);
        --sample.stepsLeft;
        for (ALuint source : sample.sources) {
            ALint state = AL_STOPPED;
            OpenAl().alGetSourcei(source, AL_SOURCE_STATE, &state);
            // Idle sources can be skipped because LegacySound_Play writes the gain before it
            // starts one.
            if (state == AL_PLAYING) {
                OpenAl().alSourcef(source, AL_GAIN, static_cast<float>(sample.volume * g_MasterVolume));
            }
        }
    }
    LegacyMusic_Tick();
}

const char* LegacySound_CurrentMusic() { return LegacyMusic_Current(); }

void LegacySound_ResetContainerSounds(int32_t count) {
    g_Sounds.clear();
    g_Names.clear();
    // The lists were cleared first, so every entry starts out null. The count must not be
    // negative, as the cast would turn it into a huge size.
    g_Sounds.resize(static_cast<size_t>(count));
    g_Names.resize(static_cast<size_t>(count));
}

void LegacySound_SetContainerSound(int32_t index, std::unique_ptr<CSound> sound, const char* name) {
    if (index < 0 || index >= LegacySound_Count()) return;
    // The list takes ownership, and a sound already at this index is destroyed.
    g_Sounds[static_cast<size_t>(index)] = std::move(sound);
    g_Names[static_cast<size_t>(index)] = name != nullptr ? name : "";
}

bool Sound_PrepareAll() {
    for (const std::unique_ptr<CSound>& sound : g_Sounds)
        if (sound && sound->preload != 0) EnsureSlot(*sound);
    return true;
}

void LegacySound_Discard(int32_t index) {
    CSound* sound = PlayableSound(index);
    if (sound == nullptr) return;
    if (SoundSlot* slot = ValidSlot(sound->slot)) slot->sample.reset();
    // With -1 here the next EnsureSlot takes a slot and loads the sample again.
    sound->slot = -1;
}

void LegacySound_Restore(int32_t index) {
    if (CSound* sound = PlayableSound(index)) EnsureSlot(*sound);
}
