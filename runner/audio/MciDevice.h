// The media-control command device: command strings in, a reply out. The
// audio wiring installs the runner's own device (MediaCommandDevice.h); with
// none installed the default sender fails every command with the same message.
// The command texts are built by the callers so that a test can stand in.
#pragma once

#include <string>

// Sends one command. True with the device's answer in `reply`, or false with
// the device's error message in `reply`.
using MciSender = bool (*)(const std::string& command, std::string* reply);
// Null restores the default (no device).
void Mci_SetSender(MciSender sender);
// True while a real sender is installed.
bool Mci_HasDevice();
// The answer to a command, cut to 255 characters; "" when the command failed.
std::string Mci_Send(const std::string& command);
// Like Mci_Send, but a failure gives false and the device's error message.
bool Mci_SendChecked(const std::string& command, std::string* reply);
