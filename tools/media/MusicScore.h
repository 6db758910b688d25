// Music from a compact text score:
//
//   tempo 120                          beats per minute
//   gain 0.8                           the whole mix (default 1)
//   instrument lead square level 0.2 attack 0.01 decay 0.1 sustain 0.6 release 0.05
//   instrument kick sine pitch 150 drop 0.3 decay 0.15 sustain 0
//   track lead c5:1 e5:1/2 g5:1/2 | c5+e5+g5:2 r:1
//   track kick *4 x:1 x:1              "*N" repeats the line's notes N times
//
// An instrument is a wave and voice keys as pairs (level, attack, decay,
// sustain, release, duty, lowpass, vibrato, depth) plus pitch (a fixed pitch
// in Hz: drums), drop (the end pitch as a ratio of the start) and gate (the
// part of each note's length that sounds). A note is a name a-g, an optional
// '#' or 'b' and an octave 0-8 (c4 is middle C), "r" a rest, "x" a hit at
// the instrument's own pitch, joined by '+' into chords; ":beats" (a number
// or a fraction, default 1) is its length. '|' marks bars and is skipped.
// Each instrument's track lines continue one another; the music is as long
// as its longest track.
#pragma once

#include "media/Voice.h"

#include <string>
#include <vector>

namespace media {

struct ScoreNote {
    double beat = 0.0;    // where it starts
    double beats = 1.0;   // how long
    double hz = 0.0;      // 0: the instrument's own pitch
};

struct ScoreInstrument {
    std::string name;
    Voice voice;          // the template every note starts from
    double fixedHz = 0.0;
    double drop = 1.0;
    double gate = 1.0;
    double beats = 0.0;   // the length of its track so far
    std::vector<ScoreNote> notes;
};

struct MusicScore {
    double tempo = 120.0;
    double gain = 1.0;
    std::vector<ScoreInstrument> instruments;
};

bool MusicScore_Parse(const std::vector<TextLine>& lines, const std::string& path, MusicScore* score,
                      std::string* error);

// The score's length in seconds: its longest track at its tempo.
double MusicScore_Seconds(const MusicScore& score);

// The music's samples at kSampleRate, round(seconds * rate) of them.
std::vector<float> MusicScore_Render(const MusicScore& score);

// The pitch in Hz of a note name such as "c4", "f#3", "bb2". False when it is not one.
bool NoteName_Hz(const std::string& name, double* hz);

}  // namespace media
