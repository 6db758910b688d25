// What the action built-ins and the run commands ask of subsystems that join
// the runner on their own: sound, particles, CD audio, the cursor and the
// display, input, video, resource replacement, the high-score table and the
// screen read-back. Each subsystem installs its entries when it starts; an
// entry left null is a subsystem that is absent: the action does nothing, a
// question answers 0 and a resource counts as missing.
#pragma once

#include <cstdint>

struct ActionServices {
    // The legacy sound path (used while the audio engine is switched off): the
    // sound exists, plays (looping), stops, is playing.
    bool (*soundExists)(int32_t sound) = nullptr;
    void (*soundPlay)(int32_t sound, bool loop) = nullptr;
    void (*soundStop)(int32_t sound) = nullptr;
    bool (*soundIsPlaying)(int32_t sound) = nullptr;

    // The particle layer (ids are small integers; invalid ids are ignored).
    int32_t (*systemCreate)() = nullptr;
    void (*systemDestroy)(int32_t system) = nullptr;
    void (*systemClear)(int32_t system) = nullptr;
    void (*systemClearParticles)(int32_t system) = nullptr;
    void (*systemSetDepth)(int32_t system, double depth) = nullptr;
    int32_t (*typeCreate)() = nullptr;
    void (*typeShape)(int32_t type, int32_t shape) = nullptr;
    void (*typeSprite)(int32_t type, int32_t sprite, bool animate, bool stretch, bool random) = nullptr;
    void (*typeSize)(int32_t type, double min, double max, double increase, double wiggle) = nullptr;
    void (*typeLife)(int32_t type, int32_t min, int32_t max) = nullptr;
    void (*typeSpeed)(int32_t type, double min, double max, double increase, double wiggle) = nullptr;
    void (*typeDirection)(int32_t type, double min, double max, double increase, double wiggle) = nullptr;
    void (*typeGravity)(int32_t type, double amount, double direction) = nullptr;
    void (*typeColourFade)(int32_t type, uint32_t colour1, uint32_t colour2) = nullptr;
    void (*typeColourMix)(int32_t type, uint32_t colour1, uint32_t colour2) = nullptr;
    void (*typeAlpha)(int32_t type, double alpha1, double alpha2) = nullptr;
    void (*typeStep)(int32_t type, int32_t number, int32_t stepType) = nullptr;
    void (*typeDeath)(int32_t type, int32_t number, int32_t deathType) = nullptr;
    int32_t (*emitterCreate)(int32_t system) = nullptr;
    void (*emitterDestroy)(int32_t system, int32_t emitter) = nullptr;
    void (*emitterRegion)(int32_t system, int32_t emitter, double xmin, double xmax, double ymin, double ymax,
                          int32_t shape, int32_t distribution) = nullptr;
    void (*emitterBurst)(int32_t system, int32_t emitter, int32_t type, int32_t number) = nullptr;
    void (*emitterStream)(int32_t system, int32_t emitter, int32_t type, int32_t number) = nullptr;

    // CD audio.
    void (*cdPlay)(int32_t first, int32_t last) = nullptr;
    void (*cdStop)() = nullptr;
    void (*cdPause)() = nullptr;
    void (*cdResume)() = nullptr;
    bool (*cdPresent)() = nullptr;
    bool (*cdPlaying)() = nullptr;

    // Window and input.
    void (*showCursor)(bool show) = nullptr;
    // 1 windowed, 2 full screen, anything else toggles.
    void (*setFullScreen)(int32_t mode) = nullptr;
    void (*clearInput)() = nullptr;
    // Plays a video file; false when it cannot be played.
    bool (*playVideo)(const char* file, bool fullScreen, bool loop) = nullptr;

    // Replacing resources from local files: false when it failed.
    bool (*replaceSprite)(int32_t sprite, const char* file, int32_t frames) = nullptr;
    bool (*soundValid)(int32_t sound) = nullptr;
    bool (*replaceSound)(int32_t sound, const char* file) = nullptr;
    bool (*backgroundValid)(int32_t background) = nullptr;
    bool (*replaceBackground)(int32_t background, const char* file) = nullptr;

    void (*highscoreClear)() = nullptr;

    // The screen: the back buffer's pixels (blue, green, red, alpha; rows top
    // to bottom) in a new memory-manager block the caller frees, or null; and
    // the PNG writer (red, green, blue, alpha pixels; the name resolved for saving).
    uint8_t* (*readScreen)(int32_t* width, int32_t* height) = nullptr;
    bool (*writePng)(const char* file, const uint8_t* pixels, int32_t width, int32_t height) = nullptr;
};
extern ActionServices g_ActionServices;
