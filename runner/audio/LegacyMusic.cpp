/*
 * Plays music files through text commands to the media device, addressing each opened file by a
 * numbered alias. g_Music is the shared state: current name, alias number, volume and the running
 * fade. LegacyMusic_Play stops what is current, then opens, configures and starts the new file and
 * applies the kept volume. A fade advances only when LegacyMusic_Tick is called, one step per
 * call. The command builders at the end only make text and send nothing.
 */
#include "audio/internal/LegacyMusic.h"

#include "audio/MciDevice.h"
#include "core/Console.h"
#include "core/GameFiles.h"

#include <cmath>
#include <cstring>

namespace {

struct MusicState {
    std::string current;
    // 0 means there is no alias to address, and SetDeviceVolume and Mode then return without
    // sending anything.
    int32_t alias = 0;
    // Outlives a single file: stopping leaves it alone, and OpenAndPlay applies it to the next
    // one.
    double volume = 1.0;
    double volumeStep = 0.0;
    int32_t stepsLeft = 0;
};

MusicState g_Music;

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the tail. Case matters, so ".MID" does not match ".mid".
bool EndsWith(const std::string& text, const char* tail) {
    const size_t length = std::strlen(tail);
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

std::string Alias(int32_t alias) { return "MediaFile" + std::to_string(alias); }

// Sends a command; a failure logs `format` with the subject (when the format
// takes one) and the device's message.
bool Send(const std::string& command, const char* format, const char* subject = nullptr) {
    std::string reply;
    if (Mci_SendChecked(command, &reply)) return true;
    if (subject != nullptr) {
        g_NormalConsole->Output(format, subject, reply.c_str());
    } else {
        g_NormalConsole->Output(format, reply.c_str());
    }
    return false;
}

// The file the device opens: names from the root stay as given, the others
// are read from the game's folder.
std::string MusicPath(const std::string& file) {
    if (!file.empty() && (file[0] == '/' || file[0] == '\\')) return file;
    char path[kResolvedPathCapacity];
    // A name that cannot be resolved is passed on as given, so the open command is still tried
    // with it.
    return ResolveReadPath(path, sizeof path, file.c_str()) ? std::string(path) : file;
}

void SetDeviceVolume(double volume) {
    if (g_Music.alias == 0) return;
    std::string reply;
    if (!Mci_SendChecked(LegacyMusic_VolumeCommand(g_Music.alias, volume), &reply)) {
        g_NormalConsole->Output("error setting mp3 volume to %g(%d) - %s\n", volume,
                                static_cast<int32_t>(std::lround(volume * 1000.0)), reply.c_str());
    }
}

// The mode the device reports for the open alias ("" when none or on failure).
std::string Mode() {
    if (g_Music.alias == 0) return {};
    std::string reply;
    if (!Mci_SendChecked("status " + Alias(g_Music.alias) + " mode", &reply)) {
        g_NormalConsole->Output("error getting mp3 status - %s\n", reply.c_str());
        return {};
    }
    return reply;
}

// The order matters: the later commands use the alias that open creates, and the first failure is
// logged and ends the sequence. Raising the number gives a name different from the last one
// whenever LegacyMusic_Stop has not set it back to 0.
void OpenAndPlay(const std::string& file, bool loop) {
    const std::string path = MusicPath(file);
    const int32_t alias = ++g_Music.alias;
    const std::string name = Alias(alias);
    if (!Send(LegacyMusic_OpenCommand(path.c_str(), alias), "error opening mp3 file %s - %s\n", path.c_str())) return;
    if (!Send("set " + name + " time format milliseconds", "error opening set file time format for %s - %s\n",
              path.c_str()))
        return;
    if (!Send("set " + name + " seek exactly on", "error opening set file seek exactly for %s - %s\n", path.c_str()))
        return;
    if (!Send(LegacyMusic_PlayCommand(alias, loop), "error playing file for %s - %s\n", path.c_str())) return;
    SetDeviceVolume(g_Music.volume);
}

}  // namespace

void LegacyMusic_Play(const char* name, bool loop) {
    if (!g_Music.current.empty()) LegacyMusic_Stop();
    g_Music.current = name != nullptr ? name : "";
    OpenAndPlay(LegacyMusic_FileFor(g_Music.current.c_str()), loop);
}

// The name is cleared before the mode is asked, so LegacyMusic_Current is empty even when the
// early return is taken. Seek, stop and close are each sent whether or not the one before
// succeeded, and the alias then goes back to 0.
void LegacyMusic_Stop() {
    g_Music.current.clear();
    const std::string mode = Mode();
    if (mode != "playing" && mode != "paused") return;
    const std::string name = Alias(g_Music.alias);
    Send("seek " + name + " to start", "error stopping mp3 file seeking - %s\n");
    Send("stop " + name, "error stopping mp3 - %s\n");
    Send("close " + name, "error closing mp3 - %s\n");
    g_Music.alias = 0;
}

bool LegacyMusic_IsPlaying() { return Mode() == "playing"; }

// The pointer belongs to g_Music.current, so it must not be kept across a play, stop or reset.
const char* LegacyMusic_Current() { return g_Music.current.c_str(); }

// From 1.0 to 0.0 in 4 steps the change is -0.25, so the ticks give 0.75, 0.5, 0.25 and 0. A new
// call replaces a running fade and starts from the volume reached so far. With steps at 0 or
// below, LegacyMusic_Tick returns before it uses volumeStep, so the volume stays put.
void LegacyMusic_FadeTo(double volume, int32_t steps) {
    g_Music.volumeStep = (volume - g_Music.volume) / steps;
    g_Music.stepsLeft = steps;
}

// The stored volume moves even when no alias is open; the device gets it with the next file.
void LegacyMusic_Tick() {
    if (g_Music.stepsLeft <= 0) return;
    --g_Music.stepsLeft;
    g_Music.volume += g_Music.volumeStep;
    SetDeviceVolume(g_Music.volume);
}

int32_t LegacyMusic_Alias() { return g_Music.alias; }

// Only forgets the state, volume and fade included; no stop or close is sent to the device.
void LegacyMusic_Reset() { g_Music = MusicState{}; }

// The quotes keep a path with spaces together as one argument.
std::string LegacyMusic_OpenCommand(const char* path, int32_t alias) {
    return "open \"" + std::string(path) + "\" type mpegvideo alias " + Alias(alias);
}

std::string LegacyMusic_PlayCommand(int32_t alias, bool loop) {
    return "play " + Alias(alias) + (loop ? " repeat" : "");
}

// The volume is scaled by 1000 and rounded: 0.25 is sent as 250, 1.0 as 1000.
std::string LegacyMusic_VolumeCommand(int32_t alias, double volume) {
    return "setaudio " + Alias(alias) + " volume to " + std::to_string(std::lround(volume * 1000.0));
}

// "theme.mid" becomes "theme.mp3". Null gives an empty name, and names with other endings pass
// unchanged.
std::string LegacyMusic_FileFor(const char* name) {
    std::string file = name != nullptr ? name : "";
    if (EndsWith(file, ".mid") || EndsWith(file, ".midi")) file.replace(file.size() - 3, 3, "mp3");
    return file;
}
