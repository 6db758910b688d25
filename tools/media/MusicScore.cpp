/*
 * Turns the lines of a text score into samples. MusicScore_Parse feeds each line to a ScoreParser,
 * which fills in the tempo, gain, instruments and notes and stops at the first error; Finish then
 * checks the score as a whole. Positions and lengths stay in beats until MusicScore_Render
 * converts them to seconds and renders each note, from a copy of its instrument's voice, into one
 * mix. An instrument has to be defined before a track names it, because tracks append to it
 * directly.
 */
#include "media/MusicScore.h"

#include "media/SoundEffect.h"

#include <cmath>

namespace media {

namespace {

constexpr double kMaxSeconds = 900.0;

// Semitones above C of the note letters a..g.
constexpr int kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};

// Accepts a plain number or a fraction: "3/2" gives 1.5 beats. The denominator is at least 1, so
// the division never meets zero, and both forms stay between 1/64 and 1024.
bool ParseBeats(const std::string& text, double* beats) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return ParamText_Number(text, 1.0 / 64.0, 1024.0, beats);
    double numerator = 0, denominator = 0;
    if (!ParamText_Number(text.substr(0, slash), 1.0, 1024.0, &numerator) ||
        !ParamText_Number(text.substr(slash + 1), 1.0, 64.0, &denominator)) {
        return false;
    }
    *beats = numerator / denominator;
    return true;
}

struct ScoreParser {
    const std::string& path;
    MusicScore* score;
    std::string* error;
    bool tempoSeen = false;

    bool Fail(const TextLine& line, const std::string& message) {
        *error = ParamText_Where(path, line.number, message);
        return false;
    }

    // The pointer can go stale when Instrument appends to the vector, so use it only within the
    // line being parsed.
    ScoreInstrument* Find(const std::string& name) {
        for (ScoreInstrument& instrument : score->instruments) {
            if (instrument.name == name) return &instrument;
        }
        return nullptr;
    }

    // The line must hold at least one word. A repeated tempo or gain replaces the earlier value
    // for the whole score, not just from that line on.
    bool Line(const TextLine& line) {
        const std::string& key = line.words[0];
        if (key == "tempo" || key == "gain") {
            if (line.words.size() != 2) return Fail(line, "\"" + key + "\" takes one value");
            const bool tempo = key == "tempo";
            if (tempo) tempoSeen = true;
            if (!ParamText_Number(line.words[1], tempo ? 10.0 : 0.0, tempo ? 600.0 : 8.0,
                                  tempo ? &score->tempo : &score->gain)) {
                return Fail(line, tempo ? "\"tempo\" expects beats per minute from 10 to 600"
                                        : "\"gain\" expects a number from 0 to 8");
            }
            return true;
        }
        if (key == "instrument") return Instrument(line);
        if (key == "track") return Track(line);
        return Fail(line, "unknown key \"" + key + "\" (tempo, gain, instrument or track)");
    }

    bool Instrument(const TextLine& line) {
        // Key, name and wave make three words and each setting adds two, so a valid count is odd:
        // "instrument lead square level 0.2" has 5.
        if (line.words.size() < 3 || line.words.size() % 2 == 0) {
            return Fail(line, "expected \"instrument <name> <wave>\" and pairs of key and value");
        }
        if (Find(line.words[1]) != nullptr) return Fail(line, "instrument \"" + line.words[1] + "\" is defined twice");
        ScoreInstrument instrument;
        instrument.name = line.words[1];
        // The seed depends on the instrument's position. Adding one keeps the first from getting
        // 0, and the product wraps at 32 bits.
        instrument.voice.seed = static_cast<uint32_t>(score->instruments.size() + 1) * 2246822519u;
        if (!Wave_FromName(line.words[2], &instrument.voice.wave)) {
            return Fail(line, "instrument \"" + instrument.name + "\": \"" + line.words[2] +
                                  "\" is not sine, square, saw, triangle or noise");
        }
        for (size_t i = 3; i + 1 < line.words.size(); i += 2) {
            if (!InstrumentKey(line, instrument, line.words[i], line.words[i + 1])) return false;
        }
        score->instruments.push_back(std::move(instrument));
        return true;
    }

    bool InstrumentKey(const TextLine& line, ScoreInstrument& instrument, const std::string& key,
                       const std::string& value) {
        struct OwnKey {
            const char* key;
            double ScoreInstrument::*field;
            double low, high;
        };
        // The member pointers let one loop check and store all three fields. The range of pitch
        // starts at 1 because a fixedHz of 0 means that no fixed pitch is set.
        static constexpr OwnKey kOwnKeys[] = {{"pitch", &ScoreInstrument::fixedHz, 1.0, 30000.0},
                                              {"drop", &ScoreInstrument::drop, 0.01, 100.0},
                                              {"gate", &ScoreInstrument::gate, 0.01, 1.0}};
        for (const OwnKey& own : kOwnKeys) {
            if (key != own.key) continue;
            if (!ParamText_Number(value, own.low, own.high, &(instrument.*own.field))) {
                return Fail(line, "\"" + key + "\": \"" + value + "\" is not a number from " +
                                      std::to_string(own.low) + " to " + std::to_string(own.high));
            }
            return true;
        }
        if (key == "depth") {
            if (!ParamText_Number(value, 0.0, 1.0, &instrument.voice.vibratoDepth)) {
                return Fail(line, "\"depth\" expects a number from 0 to 1");
            }
            return true;
        }
        // Voice_SetKey takes a TextLine, so the pair is wrapped as a two-word line that keeps the
        // real line number. known separates a key it does not have from a value it refuses.
        bool known = false;
        std::string reason;
        if (!Voice_SetKey(instrument.voice, TextLine{line.number, {key, value}}, &known, &reason)) {
            return Fail(line, reason);
        }
        if (!known) return Fail(line, "unknown instrument key \"" + key + "\"");
        return true;
    }

    bool Track(const TextLine& line) {
        if (line.words.size() < 2) return Fail(line, "expected \"track <instrument>\" and notes");
        ScoreInstrument* instrument = Find(line.words[1]);
        if (instrument == nullptr) return Fail(line, "no instrument \"" + line.words[1] + "\" (define it first)");
        size_t first = 2;
        int repeats = 1;
        // A lone "*" does not count as a repeat and goes on to Note, which refuses it.
        if (line.words.size() > 2 && line.words[2].size() > 1 && line.words[2][0] == '*') {
            double count = 0;
            if (!ParamText_Number(line.words[2].substr(1), 1.0, 256.0, &count) || count != std::floor(count)) {
                return Fail(line, "\"" + line.words[2] + "\": a repeat is '*' and a whole number from 1 to 256");
            }
            repeats = static_cast<int>(count);
            first = 3;
        }
        // Repeats are written out as real notes: "*4 x:1 x:1" appends 8 notes and moves the track
        // on by 8 beats.
        for (int r = 0; r < repeats; ++r) {
            for (size_t i = first; i < line.words.size(); ++i) {
                if (line.words[i] == "|") continue;
                if (!Note(line, *instrument, line.words[i])) return false;
            }
        }
        // This uses the tempo read so far, 120 until a tempo line comes: 1800 beats then last
        // exactly 900 seconds and pass. Finish checks again because a later, slower tempo
        // stretches the track.
        if (instrument->beats * 60.0 / score->tempo > kMaxSeconds) {
            return Fail(line, "the track of \"" + instrument->name + "\" is longer than 900 seconds");
        }
        return true;
    }

    // Adds one entry per pitch of a chord, all with the same start and length, then advances the
    // track once. At beat 4, "c5+e5+g5:2" adds three notes starting there and leaves the track at
    // beat 6.
    bool Note(const TextLine& line, ScoreInstrument& instrument, const std::string& token) {
        std::string pitches = token;
        double beats = 1.0;
        if (const size_t colon = token.find(':'); colon != std::string::npos) {
            pitches = token.substr(0, colon);
            if (!ParseBeats(token.substr(colon + 1), &beats)) {
                return Fail(line, "\"" + token + "\": the length after ':' is a number of beats or a fraction");
            }
        }
        // A rest adds no note but still takes up its time. Inside a chord "r" is refused, since it
        // is not a note name.
        if (pitches != "r") {
            size_t start = 0;
            // The <= lets an empty last piece be looked at: "c4+" and ":2" both yield an empty
            // name, which NoteName_Hz refuses.
            while (start <= pitches.size()) {
                size_t plus = pitches.find('+', start);
                if (plus == std::string::npos) plus = pitches.size();
                const std::string name = pitches.substr(start, plus - start);
                double hz = 0.0;
                if (name != "x" && !NoteName_Hz(name, &hz)) {
                    return Fail(line, "\"" + token + "\": \"" + name + "\" is not a note (c4, f#3, bb2, x or r)");
                }
                instrument.notes.push_back(ScoreNote{instrument.beats, beats, hz});
                start = plus + 1;
            }
        }
        instrument.beats += beats;
        return true;
    }

    bool Finish() {
        if (!tempoSeen) {
            *error = path + ": no \"tempo\" line";
            return false;
        }
        if (MusicScore_Seconds(*score) <= 0.0) {
            *error = path + ": the score has no notes";
            return false;
        }
        if (MusicScore_Seconds(*score) > kMaxSeconds) {
            *error = path + ": the score is longer than 900 seconds";
            return false;
        }
        return true;
    }
};

}  // namespace

// Goes through MIDI note numbers, where a4 is 69 and 440 Hz. For "bb2" the semitone is 11 - 1 = 10
// and the number 12 * 3 + 10 = 46, about 116.5 Hz. An accidental may cross the octave: "cb4" is
// the same pitch as b3.
bool NoteName_Hz(const std::string& name, double* hz) {
    if (name.size() < 2 || name.size() > 3 || name[0] < 'a' || name[0] > 'g') return false;
    int semitone = kLetterSemitones[name[0] - 'a'];
    size_t octaveAt = 1;
    if (name[1] == '#' || name[1] == 'b') {
        semitone += name[1] == '#' ? 1 : -1;
        octaveAt = 2;
    }
    if (name.size() != octaveAt + 1 || name[octaveAt] < '0' || name[octaveAt] > '8') return false;
    const int midi = 12 * (name[octaveAt] - '0' + 1) + semitone;
    *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

// The score is reset first; on false it holds whatever was read before the error.
bool MusicScore_Parse(const std::vector<TextLine>& lines, const std::string& path, MusicScore* score,
                      std::string* error) {
    *score = MusicScore{};
    ScoreParser parser{path, score, error, false};
    for (const TextLine& line : lines) {
        if (!parser.Line(line)) return false;
    }
    return parser.Finish();
}

double MusicScore_Seconds(const MusicScore& score) {
    double beats = 0.0;
    for (const ScoreInstrument& instrument : score.instruments) beats = std::max(beats, instrument.beats);
    return beats * 60.0 / score.tempo;
}

std::vector<float> MusicScore_Render(const MusicScore& score) {
    std::vector<float> mix(static_cast<size_t>(std::llround(MusicScore_Seconds(score) * kSampleRate)), 0.0f);
    const double secondsPerBeat = 60.0 / score.tempo;
    for (const ScoreInstrument& instrument : score.instruments) {
        uint32_t noteSeed = instrument.voice.seed;
        for (const ScoreNote& note : instrument.notes) {
            Voice voice = instrument.voice;
            // A fixed pitch wins even over a named note, and an "x" without one falls back to 440
            // Hz. With pitch 150 and drop 0.3 the voice goes from 150 to 45 Hz.
            voice.startHz = instrument.fixedHz > 0.0 ? instrument.fixedHz : (note.hz > 0.0 ? note.hz : 440.0);
            voice.endHz = voice.startHz * instrument.drop;
            voice.start = note.beat * secondsPerBeat;
            // gate shortens the sound, not the spacing: at tempo 120 a one-beat note with gate 0.5
            // lasts 0.25 seconds, and a note on the next beat still starts 0.5 seconds after it.
            voice.duration = note.beats * secondsPerBeat * instrument.gate;
            // The seed steps on with every note, so notes get differing seeds, yet the sequence is
            // the same in each render.
            voice.seed = noteSeed = noteSeed * 1664525u + 1013904223u;
            Voice_Render(voice, mix);
        }
    }
    Mix_Finish(mix, score.gain);
    return mix;
}

}  // namespace media
