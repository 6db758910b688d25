// The runner's command line: split into tokens (blanks separate them outside
// double quotes, the quotes are removed), every token kept for parameter_count
// and parameter_string, and the options read from them. The same parser reads
// the line the restart loop builds when one game runs another; that line is
// handed over as a list of tokens, so a quote inside a path cannot split it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DebugOverlayFlags.h"

// A token longer than the buffer's text room is cut; tokens after the last slot
// are neither kept nor read as options.
inline constexpr size_t kCommandLineTokenBufferSize = 4096;
inline constexpr size_t kCommandLineMaxTokenBytes = kCommandLineTokenBufferSize - 1;
inline constexpr int32_t kCommandLineMaxTokens = 100;

// The debug-overlay word as the command line leaves it (copied into
// g_DebugOverlayFlags by every parse): "-debug" sets the frame statistics,
// "-audiodebug" adds the audio voice view.
inline constexpr uint32_t kDebugOverlayFrameRate = kOverlayFrameStats;
inline constexpr uint32_t kDebugOverlayAudio = kOverlayAudioVoices;

// What the options set. The first group is reset by every parse; the second is
// kept from one parse (and one pass) to the next.
struct CommandLineState {
    bool debugMode = false;
    uint32_t debugOverlay = 0;
    bool skipExternalCalls = false;
    bool recordInput = false;
    bool playBackInput = false;
    bool newCodePath = true;
    bool noAudio = false;
    bool inAWindow = false;
    // The remote debugger link: "-debugger" <port> makes it listen on the
    // loopback address (-1: dormant), "-debuggerwait" starts the game paused
    // until the tool resumes it, "-debuggerping" <port> announces the runner by
    // UDP to that loopback port while no tool is connected (0: no ping).
    int32_t debuggerPort = -1;
    bool debuggerWait = false;
    int32_t debuggerPingPort = 0;

    bool trace = false;
    bool noErrors = false;  // error dialogs off
    std::string gameFilePath;
    std::string returnToPath;
    std::string folderArgument;
    bool dedovOn = false;
    bool softwareVertexProcessing = false;
    bool graphicsWorkarounds = false;
    bool noAutomaticGraphicsWorkarounds = false;
    bool networkTrace = false;
    std::string inputFile;  // "-record" and "-playback" share it
    bool errorLogOn = false;
    std::string errorLogFile;
    bool progressLogOn = false;
    std::string progressLogFile;
    std::string profileDumpFile;
    int32_t profileDumpFrames = 0;
    std::string launchArguments;
};

extern CommandLineState g_CommandLine;

// Resets the per-parse options, empties the argument list and reads every
// token of the text. A null or empty text only resets.
void ParseCommandLine(const char* text);
// The same for a line already split into tokens (the process arguments, or the
// line the restart loop built). Each token is kept as it is, up to the bounds.
void ParseCommandLineTokens(std::span<const std::string> tokens);

// Reads the token that starts at or after `*position` into `token` (cut to
// kCommandLineMaxTokenBytes, never inside a UTF-8 sequence) and moves
// `*position` to the character that ended it. False when only blanks were left.
bool CommandLine_NextToken(std::string_view text, size_t* position, std::string* token);

// The argument list of the last parse.
int32_t CommandLine_ParameterCount();
// Token n, or null outside 0 <= n < count.
const char* CommandLine_Parameter(int32_t n);

// Hands the options that other parts of the runner read to them: the error
// dialogs, the execution path and the log files. The game's options read
// "-inawindow" and "-noerrors" from g_CommandLine themselves.
void CommandLine_ApplyToRunner();
// Forgets everything, kept options included (process end; tests).
void CommandLine_Free();
