// The media-command device of this runner: the command texts the music files
// and the CD built-ins send, answered here. Music files are opened under an
// alias and played as MP3 streams:
//   open "<path>" type mpegvideo alias <name>
//   set <name> time format milliseconds | set <name> seek exactly on
//   play <name> [repeat]      pause <name>      resume <name>
//   setaudio <name> volume to <0..1000>
//   status <name> mode        (playing, paused or stopped)
//   status <name> length      (milliseconds)
//   seek <name> to start      stop <name>       close <name>
// There is no CD drive: "status cdaudio media present" answers "false",
// "open", "close" and "set" of cdaudio succeed, any other cdaudio command
// fails. Words are matched without regard to case; an unknown command, an
// alias not open, a missing or undecodable file fail with a sentence saying so.
#pragma once

#include <string>

// The device's sender (see MciDevice.h): true with the answer, or false with
// the error text.
bool MediaDevice_Send(const std::string& command, std::string* reply);
// Closes every alias (the streams and their OpenAL sources go); the sound
// system calls it before its context goes.
void MediaDevice_CloseAll();
// The number of aliases open.
size_t MediaDevice_OpenCount();
// True once every open stream's worker has carried out the commands given so
// far (a command takes effect on the worker's next pass).
bool MediaDevice_CommandsCarriedOut();
