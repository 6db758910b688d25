/*
 * Controls an audio CD by sending text commands through Mci_Send and parsing the text that comes
 * back. Queries open the device, ask whether media is present, and fall back to 0 or false when it
 * is not. No state is kept here, but the device's time format is shared by these functions: those
 * that switch to milliseconds switch back to tmsf before they return, and those that need tmsf set
 * it themselves first.
 */
#include "audio/CdAudio.h"

#include "core/Console.h"

#include <cstdlib>

namespace {

constexpr const char* kTimeFormatTmsf = "set cdaudio time format tmsf wait";
constexpr const char* kTimeFormatMs = "set cdaudio time format milliseconds wait";

// Parsing stops at the first character that is not a digit, so "05:01" gives 5. Empty or
// non-numeric text gives 0.
int32_t Number(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// The two characters at `at` read as a decimal number; 0 when the text is too short.
int32_t Field(const std::string& text, size_t at) { return text.size() >= at + 2 ? Number(text.substr(at, 2)) : 0; }

void Open() { Mci_Send("open cdaudio"); }

bool MediaPresent() { return Mci_Send("status cdaudio media present") == "true"; }

// Without media the text is empty, which equals no mode name, so the comparisons in Cd_Playing and
// Cd_Paused come out false.
std::string Mode() { return MediaPresent() ? Mci_Send("status cdaudio mode") : std::string(); }

// Sends `command` when media is present (after opening the device).
void SendWithMedia(const char* command) {
    Open();
    if (MediaPresent()) Mci_Send(command);
}

}  // namespace

// The end position is where playback halts, so the track after the last wanted one is named: first
// 2, last 3 of 10 tracks gives "from 2 to 4", which plays to the end of track 3. When last reaches
// the track count there is no following track, so the end is left out. A last below first gives an
// empty command.
std::string CdPlayCommand(int32_t first, int32_t last, int32_t trackCount) {
    if (last < first) return {};
    if (first < 1) first = 1;
    if (last >= trackCount) return "play cdaudio from " + std::to_string(first);
    return "play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1);
}

// Milliseconds short of a whole second are dropped: track 3 at 125900 ms gives 2 minutes, then
// 5900 / 1000 = 5 seconds, so "3:2:5".
std::string CdTrackPositionText(int32_t track, int32_t ms) {
    const int32_t minutes = ms / 60000;
    const int32_t seconds = (ms - minutes * 60000) / 1000;
    return std::to_string(track) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
}

void Cd_Init() {
    Mci_Send("close cdaudio");
    Open();
}

bool Cd_Present() {
    Open();
    return MediaPresent();
}

int32_t Cd_Number() {
    Open();
    return MediaPresent() ? Number(Mci_Send("status cdaudio number of tracks")) : 0;
}

bool Cd_Playing() {
    Open();
    return Mode() == "playing";
}

// A stopped disc counts as paused too; only an absent disc or another mode gives false.
bool Cd_Paused() {
    Open();
    const std::string mode = Mode();
    return mode == "paused" || mode == "stopped";
}

// In tmsf format the position begins with a two-digit track number, so "05:01:30:00" gives 5.
int32_t Cd_Track() {
    Open();
    Mci_Send(kTimeFormatTmsf);
    return MediaPresent() ? Field(Mci_Send("status cdaudio position"), 0) : 0;
}

int32_t Cd_Length() {
    Open();
    Mci_Send("set cdaudio time format ms wait");
    const int32_t length = MediaPresent() ? Number(Mci_Send("status cdaudio length wait")) : 0;
    Mci_Send(kTimeFormatTmsf);
    return length;
}

// Cd_Number opens the device and gives 0 without media, so the range check then rejects every
// track before the time format is changed.
int32_t Cd_TrackLength(int32_t track) {
    const int32_t count = Cd_Number();
    if (track < 1 || track > count) return 0;
    Mci_Send(kTimeFormatMs);
    const int32_t length =
        MediaPresent() ? Number(Mci_Send("status cdaudio length track " + std::to_string(track))) : 0;
    Mci_Send(kTimeFormatTmsf);
    return length;
}

int32_t Cd_Position() {
    Open();
    Mci_Send(kTimeFormatMs);
    const int32_t position = MediaPresent() ? Number(Mci_Send("status cdaudio position")) : 0;
    Mci_Send(kTimeFormatTmsf);
    return position;
}

int32_t Cd_TrackPosition() {
    Open();
    Mci_Send(kTimeFormatTmsf);
    if (!MediaPresent()) return 0;
    const std::string answer = Mci_Send("status cdaudio position");  // tt:mm:ss:ff
    // "03:02:05:40" gives (2 * 60 + 5) * 1000 = 125000; the frames are ignored, so the result
    // moves in whole seconds.
    return (Field(answer, 3) * 60 + Field(answer, 6)) * 1000;
}

void Cd_Play(int32_t first, int32_t last) {
    Open();
    if (!MediaPresent()) return;
    // The play command carries track numbers, which the device reads as tracks only in tmsf; in
    // milliseconds "from 2" would mean 2 ms.
    Mci_Send(kTimeFormatTmsf);
    const std::string command = CdPlayCommand(first, last, Number(Mci_Send("status cdaudio number of tracks")));
    if (!command.empty()) Mci_Send(command);
}

void Cd_Stop() { SendWithMedia("stop cdaudio"); }
void Cd_Pause() { SendWithMedia("pause cdaudio"); }
void Cd_Resume() { SendWithMedia("play cdaudio"); }

void Cd_SetPosition(int32_t ms) {
    Open();
    if (!MediaPresent()) return;
    Mci_Send(kTimeFormatMs);
    // The mode picks the command: play keeps a running disc running from the new place, while seek
    // moves there without starting playback.
    const bool playing = Mci_Send("status cdaudio mode") == "playing";
    Mci_Send((playing ? "play cdaudio from " : "seek cdaudio to ") + std::to_string(ms));
    Mci_Send("set cdaudio time format tmsf");
}

// The offset counts from the start of the current track, so the track is read first and put into
// the position: track 3 with 65000 ms gives "3:1:5". Without media Cd_Track gives 0 and nothing is
// sent.
void Cd_SetTrackPosition(int32_t ms) {
    const int32_t track = Cd_Track();
    if (track <= 0 || !MediaPresent()) return;
    const std::string position = CdTrackPositionText(track, ms);
    Mci_Send(kTimeFormatTmsf);
    const bool playing = Mci_Send("status cdaudio mode") == "playing";
    Mci_Send((playing ? "play cdaudio from " : "seek cdaudio to ") + position);
    Mci_Send("set cdaudio time format tmsf");
}

void Cd_OpenDoor() {
    Open();
    Mci_Send("set cdaudio door open");
}

void Cd_CloseDoor() {
    Open();
    Mci_Send("set cdaudio door closed");
}

// A null text is sent as an empty command. The device test comes first so that the console line
// appears instead of a silent empty reply.
std::string Mci_Command(const char* text) {
    if (!Mci_HasDevice()) {
        g_NormalConsole->Output("MCI_command: this system has no MCI device\n");
        return {};
    }
    return Mci_Send(text != nullptr ? text : "");
}
