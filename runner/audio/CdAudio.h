// CD audio over a command-string device ("cdaudio" commands such as
// "status cdaudio mode"). Linux has no such device: the default sender answers
// every command with "", so every query gives its no-media value. The command
// texts are built here so that a backend (or a test) can stand in.
#pragma once

#include <cstdint>
#include <string>

// Sends one command and answers the device's reply ("" when there is none).
using MciSender = std::string (*)(const std::string& command);
// Null restores the default (no device).
void Mci_SetSender(MciSender sender);
// True while a real sender is installed.
bool Mci_HasDevice();
std::string Mci_Send(const std::string& command);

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
