/*
 * Carries out textual media commands on MP3 streams that are kept in a map under lower-cased alias
 * names. MediaDevice_Send splits the text into words, checks the verb, and passes the command on
 * to the disc, open or alias handler. An alias has to be opened before other commands can name it,
 * and closing it destroys its stream. Each handler returns success or failure and puts the answer
 * or the error text in the reply.
 */
#include "audio/internal/MediaCommandDevice.h"

#include "audio/internal/Mp3Stream.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr const char* kUnknownCommand = "The command is not recognised by the media device.";
constexpr const char* kBadParameters = "The command's parameters are not recognised.";
constexpr const char* kNotOpen = "The named device is not open.";
constexpr const char* kAliasInUse = "The alias is already in use by an open device.";
constexpr const char* kUnknownType = "The device type is not supported; music files open as mpegvideo.";
constexpr const char* kOutOfRange = "The volume is outside the range 0 to 1000.";
constexpr const char* kNoDisc = "There is no disc in the drive.";

struct Alias {
    // Never null in the map, since an alias is added only after its stream has opened.
    std::unique_ptr<Mp3Stream> stream;
    // Kept in thousandths, so that a status query can answer it without asking the stream.
    int32_t volume = 1000;
};

std::map<std::string, Alias> g_Aliases;

std::string Lower(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The command's words: blanks separate them, a double-quoted word keeps its
// blanks (without its quotes). False when a quote is not closed.
bool SplitWords(const std::string& command, std::vector<std::string>* words) {
    size_t at = 0;
    while (at < command.size()) {
        if (command[at] == ' ' || command[at] == '\t') {
            ++at;
            continue;
        }
        if (command[at] == '"') {
            // A quote opens a quoted word only where a word begins; inside an unquoted word it is
            // an ordinary character. Two quotes side by side give an empty word.
            const size_t close = command.find('"', at + 1);
            if (close == std::string::npos) return false;
            words->push_back(command.substr(at + 1, close - at - 1));
            at = close + 1;
            continue;
        }
        size_t end = at;
        while (end < command.size() && command[end] != ' ' && command[end] != '\t') ++end;
        words->push_back(command.substr(at, end - at));
        at = end;
    }
    return true;
}

bool Fail(std::string* reply, const char* text) {
    *reply = text;
    return false;
}

bool Answer(std::string* reply, std::string text) {
    *reply = std::move(text);
    return true;
}

// The words from `from` on, lower-cased and joined by one blank.
std::string Tail(const std::vector<std::string>& words, size_t from) {
    std::string tail;
    // Joining with single blanks makes the later comparisons independent of spacing and case:
    // "Time   FORMAT ms" becomes "time format ms".
    for (size_t i = from; i < words.size(); ++i) tail += (tail.empty() ? "" : " ") + Lower(words[i]);
    return tail;
}

bool CdCommand(const std::string& verb, const std::vector<std::string>& words, std::string* reply) {
    // Opening, closing and setting succeed although there is no disc, so a caller gets as far as
    // asking for the media, which is answered "false".
    if (verb == "open" || verb == "close" || verb == "set") return Answer(reply, "");
    if (verb == "status" && Tail(words, 2) == "media present") return Answer(reply, "false");
    return Fail(reply, kNoDisc);
}

// open "<path>" type mpegvideo alias <name>
bool OpenCommand(const std::vector<std::string>& words, std::string* reply) {
    // The six words are the verb, the path, "type", the type, "alias" and the name, so a path with
    // blanks must be quoted to count as one.
    if (words.size() != 6 || Lower(words[2]) != "type" || Lower(words[4]) != "alias") return Fail(reply, kBadParameters);
    if (Lower(words[3]) != "mpegvideo") return Fail(reply, kUnknownType);
    const std::string name = Lower(words[5]);
    // MediaDevice_Send sends "cdaudio" to the disc handler before looking at aliases, so a stream
    // under that name could not be reached.
    if (name == "cdaudio" || g_Aliases.count(name) != 0) return Fail(reply, kAliasInUse);
    std::string error;
    // The path is passed as written, not lower-cased, because file names can be case-sensitive.
    std::unique_ptr<Mp3Stream> stream = Mp3Stream::Open(words[1], &error);
    if (!stream) {
        *reply = error;
        return false;
    }
    g_Aliases[name].stream = std::move(stream);
    return Answer(reply, "");
}

bool AliasCommand(const std::string& verb, const std::vector<std::string>& words, std::string* reply) {
    const std::string name = Lower(words[1]);
    const auto found = g_Aliases.find(name);
    if (found == g_Aliases.end()) return Fail(reply, kNotOpen);
    Alias& alias = found->second;
    Mp3Stream& stream = *alias.stream;
    const std::string tail = Tail(words, 2);
    if (verb == "set") {
        if (tail == "time format milliseconds" || tail == "time format ms" || tail == "seek exactly on" ||
            tail == "seek exactly off")
            return Answer(reply, "");
        return Fail(reply, kBadParameters);
    }
    if (verb == "play") {
        if (tail != "" && tail != "repeat") return Fail(reply, kBadParameters);
        stream.Play(tail == "repeat");
        return Answer(reply, "");
    }
    if (verb == "setaudio") {
        // Five words are needed, as in "setaudio music volume to 500", where the tail is "volume
        // to 500".
        if (words.size() != 5 || Tail(words, 2).rfind("volume to ", 0) != 0) return Fail(reply, kBadParameters);
        char* end = nullptr;
        const long volume = std::strtol(words[4].c_str(), &end, 10);
        // The whole word must be a number: "500x" stops at the x and "x" converts nothing, so both
        // are refused.
        if (end == words[4].c_str() || *end != '\0') return Fail(reply, kBadParameters);
        if (volume < 0 || volume > 1000) return Fail(reply, kOutOfRange);
        alias.volume = static_cast<int32_t>(volume);
        stream.SetVolume(alias.volume);
        return Answer(reply, "");
    }
    if (verb == "status") {
        if (tail == "mode") {
            switch (stream.Mode()) {
                case Mp3Mode::Playing: return Answer(reply, "playing");
                case Mp3Mode::Paused: return Answer(reply, "paused");
                case Mp3Mode::Stopped: return Answer(reply, "stopped");
            }
        }
        if (tail == "length") return Answer(reply, std::to_string(stream.LengthMs()));
        if (tail == "volume") return Answer(reply, std::to_string(alias.volume));
        return Fail(reply, kBadParameters);
    }
    // One check for the verbs still left: they take no parameters, except that seek may have "to
    // start".
    if (!tail.empty() && !(verb == "seek" && tail == "to start")) return Fail(reply, kBadParameters);
    if (verb == "seek") {
        // A bare "seek" passes the check above with its empty tail and is refused here.
        if (tail != "to start") return Fail(reply, kBadParameters);
        stream.SeekToStart();
    } else if (verb == "stop") {
        stream.Stop();
    } else if (verb == "pause") {
        stream.Pause();
    } else if (verb == "resume") {
        stream.Resume();
    } else if (verb == "close") {
        // Destroys the stream, which waits for its worker to end. The alias and stream references
        // above are dangling from here on.
        g_Aliases.erase(found);
    } else {
        return Fail(reply, kUnknownCommand);
    }
    return Answer(reply, "");
}

}  // namespace

bool MediaDevice_Send(const std::string& command, std::string* reply) {
    std::vector<std::string> words;
    if (!SplitWords(command, &words)) return Fail(reply, kBadParameters);
    if (words.empty()) return Fail(reply, kUnknownCommand);
    const std::string verb = Lower(words[0]);
    static const char* const kVerbs[] = {"open", "set", "play", "setaudio", "status", "seek", "stop",
                                         "close", "pause", "resume"};
    bool known = false;
    for (const char* name : kVerbs) known = known || verb == name;
    // The verb is checked before the word count, so a lone "play" is reported for its parameters
    // and a lone "jump" as unknown.
    if (!known) return Fail(reply, kUnknownCommand);
    if (words.size() < 2) return Fail(reply, kBadParameters);
    // Comes before the open handler, which would refuse "open cdaudio" for not having six words.
    if (Lower(words[1]) == "cdaudio") return CdCommand(verb, words, reply);
    if (verb == "open") return OpenCommand(words, reply);
    return AliasCommand(verb, words, reply);
}

void MediaDevice_CloseAll() { g_Aliases.clear(); }

size_t MediaDevice_OpenCount() { return g_Aliases.size(); }

// True as well when no stream is open.
bool MediaDevice_CommandsCarriedOut() {
    for (const auto& [name, alias] : g_Aliases) {
        if (!alias.stream->CommandsCarriedOut()) return false;
    }
    return true;
}
