// Recording and playback of input: a file of frames without a header, each
// frame the current input copy of one step in 3,034 little-endian bytes.
#pragma once

#include <cstdint>

#include "input/InputState.h"

inline constexpr int32_t kInputFrameBytes = 3034;

// The frame's bytes in the file's field order.
void InputFrame_Encode(const InputFrame& frame, uint8_t (&bytes)[kInputFrameBytes]);
// The fields read back; the string keeps a NUL in its last unit and its length
// is counted again (a file's string cannot run past the buffer).
void InputFrame_Decode(const uint8_t (&bytes)[kInputFrameBytes], InputCurrent& current);

enum class InputRecordingMode : uint8_t { None, Record, Playback };
// Opens the file for the mode (a file already open is closed first): recording
// writes into the save area, playback reads from the save area or the game's
// folder. False, with both functions idle, when the name is refused or the
// file does not open.
bool InputRecording_Open(InputRecordingMode mode, const char* name);
void InputRecording_Close();
bool InputRecording_Recording();
bool InputRecording_Playing();
// Appends one frame and flushes it.
void InputRecording_RecordFrame(const InputFrame& frame);
// Reads the next whole frame into the current copy; at the end of the file (a
// cut-off tail included) nothing changes. Device 0's position follows the
// recorded mouse position.
void InputRecording_PlayFrame(InputCurrent& current);
