// The runtime's one pseudo-random generator (WELL512a), shared by the random
// built-ins, choose, the motion, action and particle code and the data-structure
// shuffles, so one seed reproduces a whole run. It is seeded with 0 before any
// code runs and is used from the main thread only.
#pragma once

#include <cstdint>

inline constexpr int kRandomStateWords = 16;

struct RandomState {
    uint32_t words[kRandomStateWords];
    uint32_t index;     // 0..15
    uint32_t lastSeed;  // as passed to Random_SetSeed
};

// Read-only view of the generator, for tests and diagnostics.
const RandomState& Random_GetState();

// Restarts the sequence from the seed; returns the seed.
uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_NextWord();

// Uniform in [0, x): word / 2^32 * x.
double Random_Real(double x);
// The next word modulo |n|; for n = 0 the word is still drawn and the result is 0.
int32_t Random_Int(int32_t n);
// A 63-bit draw (two words) modulo |n|, carrying the sign of n; 0 for n = 0.
int64_t Random_Int64(int64_t n);

// Numeric cores of the random built-ins.
double Random_RandomRange(double a, double b);
double Random_IRandom(double x);
double Random_IRandomRange(double a, double b);
// Seeds with the low 32 bits of x truncated toward zero to 64 bits.
void Random_SetSeedFromReal(double x);
uint32_t Random_GetSeed();
// Reseeds from the clock; the new seed read as a signed number.
int32_t Random_Randomize();
// Index of the argument that choose picks among count; with no argument
// (count <= 0) nothing is drawn and the result is -1.
int32_t Random_ChooseIndex(int32_t count);
