// CD audio over the media-control command device ("cdaudio" commands such as
// "status cdaudio mode"). Without a device every command fails, so every
// query gives its no-media value.
#pragma once

#include "audio/MciDevice.h"

#include <cstdint>
#include <string>

void Cd_Init();
bool Cd_Present();
int32_t Cd_Number();
bool Cd_Playing();
bool Cd_Paused();
int32_t Cd_Track();
int32_t Cd_Length();
int32_t Cd_TrackLength(int32_t track);
int32_t Cd_Position();
int32_t Cd_TrackPosition();
void Cd_Play(int32_t first, int32_t last);
void Cd_Stop();
void Cd_Pause();
void Cd_Resume();
void Cd_SetPosition(int32_t ms);
void Cd_SetTrackPosition(int32_t ms);
void Cd_OpenDoor();
void Cd_CloseDoor();
// MCI_command: the reply, at most 255 characters; without a device "" and one
// console line.
std::string Mci_Command(const char* text);

// The command texts, as pure functions.
std::string CdPlayCommand(int32_t first, int32_t last, int32_t trackCount);
// "track:minutes:seconds" of a position `ms` within track `track`.
std::string CdTrackPositionText(int32_t track, int32_t ms);
