/*
 * Splits a command line into tokens, keeps them as the argument list and turns the known options
 * into fields of g_CommandLine. Text is tokenized first and then takes the same path as a ready
 * list of tokens: the per-parse options are reset, the argument list is replaced, and the options
 * are read from that list, so they see the tokens after the bounds were applied. The parse itself
 * publishes only the debug-overlay word. The other settings reach the runner through
 * CommandLine_ApplyToRunner, which has to run after the parse whose results it should pass on.
 */
#include "world/CommandLine.h"

#include "code/ErrorState.h"
#include "code/GameCode.h"
#include "core/Console.h"
#include "world/GameQuit.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

CommandLineState g_CommandLine;

namespace {

// Owns the text that CommandLine_Parameter points into; each parse replaces it.
std::vector<std::string> g_Arguments;

constexpr std::string_view kLaunchPrefix = "fwplayer:";
constexpr std::string_view kLongLaunchPrefix = "fwplayer://";

// Space and all control characters count as blanks. Without the cast, a signed char would make the
// bytes of UTF-8 characters from 0x80 up negative, and they would split tokens.
bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }
// Bytes of the form 10xxxxxx, 0x80 to 0xBF, continue a character and never start one.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts an over-long token at the last character boundary that fits.
void CutToBound(std::string* token) {
    if (token->size() <= kCommandLineMaxTokenBytes) return;
    // The byte at `cut` is the first one dropped, so it must start a character. If a three-byte
    // character starts at 4094, byte 4095 is a continuation, the cut moves back to 4094 and the
    // whole character goes.
    size_t cut = kCommandLineMaxTokenBytes;
    while (cut > 0 && IsUtf8Continuation((*token)[cut])) --cut;
    g_NormalConsole->Output("Command line: a token longer than %zu bytes was cut to %zu bytes\n",
                            kCommandLineMaxTokenBytes, cut);
    token->resize(cut);
}

// Puts back only the first group of CommandLineState. The values repeat the defaults in the
// struct, so a change to a default has to be made in both places.
void ResetPerParseOptions() {
    CommandLineState& state = g_CommandLine;
    state.debugMode = false;
    state.debugOverlay = 0;
    state.skipExternalCalls = false;
    state.recordInput = false;
    state.playBackInput = false;
    state.newCodePath = true;
    state.noAudio = false;
    state.inAWindow = false;
    state.debuggerPort = -1;
    state.debuggerWait = false;
    state.debuggerPingPort = 0;
}

// The leading decimal integer of a text (0 without one), kept inside 32 bits.
int32_t DecimalCount(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll stops at the limits of long long for longer numbers, so the clamp holds for them
    // too: "5000000000" gives INT32_MAX.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A TCP or UDP port: 0 to 65535, else -1 (refused).
int32_t PortNumber(const std::string& text) {
    // Only digits pass, so a sign or a trailing letter refuses the port, where DecimalCount alone
    // would accept it. "00080" gives 80, while "70000" passes this check and is refused by the
    // range below.
    const bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
    const int32_t port = digits ? DecimalCount(text) : -1;
    return port >= 0 && port <= 65535 ? port : -1;
}

std::string LaunchArguments(std::string_view token) {
    std::string_view rest = token.substr(token.starts_with(kLongLaunchPrefix) ? kLongLaunchPrefix.size()
                                                                              : kLaunchPrefix.size());
    if (rest.ends_with('/')) rest.remove_suffix(1);
    return std::string(rest);
}

// Walks the kept tokens; an option's argument is the next token, or the empty
// text when the line ends first.
class OptionReader {
public:
    // Only a reference is kept, so the list must outlive the reader and stay unchanged while it
    // reads.
    explicit OptionReader(const std::vector<std::string>& tokens) : m_tokens(tokens) {}

    void ReadAll() {
        while (m_next < m_tokens.size()) Read(m_tokens[m_next++]);
    }

private:
    // ReadAll has already stepped past the option, so this is the token after it, taken whatever
    // it looks like: in "-game -debug" the path becomes "-debug" and debug mode is not switched
    // on.
    std::string Argument() { return m_next < m_tokens.size() ? m_tokens[m_next++] : std::string(); }

    // Tokens are compared exactly, case included, and one that matches nothing is passed over
    // silently, though it stays in the argument list.
    void Read(const std::string& token) {
        CommandLineState& state = g_CommandLine;
        if (token == "-debug") {
            // A game found beside the executable or named earlier is not debugged.
            if (state.gameFilePath.empty()) {
                state.debugMode = true;
                state.debugOverlay = kDebugOverlayFrameRate;
            }
        } else if (token == "-trace") {
            state.trace = true;
        } else if (token == "-ext") {
            state.skipExternalCalls = true;
        } else if (token == "-noerrors") {
            state.noErrors = true;
        } else if (token == "-oldexec") {
            state.newCodePath = false;
        } else if (token == "-noaudio") {
            state.noAudio = true;
        } else if (token == "-inawindow") {
            state.inAWindow = true;
        } else if (token == "-game") {
            state.gameFilePath = Argument();
        } else if (token == "-exit") {
            state.returnToPath = Argument();
        } else if (token == "-dir") {
            state.folderArgument = Argument();
        } else if (token == "-record") {
            state.recordInput = true;
            state.inputFile = Argument();
        } else if (token == "-steam") {
            state.dedovOn = true;
        } else if (token == "-software") {
            state.softwareVertexProcessing = true;
        } else if (token == "-intel") {
            state.graphicsWorkarounds = true;
        } else if (token == "-audiodebug") {
            state.debugOverlay |= kDebugOverlayAudio;
        } else if (token == "-networkdebug") {
            state.networkTrace = true;
        } else if (token == "-vanillaGFX") {
            state.noAutomaticGraphicsWorkarounds = true;
        } else if (token == "-playback") {
            state.playBackInput = true;
            state.inputFile = Argument();
        } else if (token == "-output") {
            state.errorLogOn = true;
            state.errorLogFile = Argument();
        } else if (token == "-debugoutput") {
            state.progressLogOn = true;
            state.progressLogFile = Argument();
        } else if (token == "-profiledump") {
            state.profileDumpFile = Argument();
            // Each Argument call consumes a token, so the file must be read before the count:
            // "-profiledump out.txt 60" gives 60 frames, and a missing count gives 0.
            state.profileDumpFrames = DecimalCount(Argument());
        } else if (token == "-debugger") {
            state.debuggerPort = PortNumber(Argument());
            if (state.debuggerPort < 0) g_NormalConsole->Output("-debugger: the port must be 0 to 65535\n");
        } else if (token == "-debuggerwait") {
            state.debuggerWait = true;
        } else if (token == "-debuggerping") {
            // A refused port comes back as -1 and is raised to 0, the value for no ping.
            state.debuggerPingPort = std::max(PortNumber(Argument()), 0);
        } else if (token.starts_with(kLaunchPrefix)) {
            state.launchArguments = LaunchArguments(token);
        }
    }

    const std::vector<std::string>& m_tokens;
    size_t m_next = 0;
};

// The list is cleared before the tokens are copied, so `tokens` must not be a view of g_Arguments
// itself.
void KeepTokens(std::span<const std::string> tokens) {
    g_Arguments.clear();
    const size_t kept = std::min(tokens.size(), static_cast<size_t>(kCommandLineMaxTokens));
    for (size_t i = 0; i < kept; ++i) {
        g_Arguments.push_back(tokens[i]);
        CutToBound(&g_Arguments.back());
    }
    if (tokens.size() > kept) {
        g_NormalConsole->Output("Command line: the tokens after the %dth are ignored (%zu)\n", kCommandLineMaxTokens,
                                tokens.size() - kept);
    }
}

// Lets an option given without a file name act as if it were off. The pointer is good only while
// the string is unchanged.
const char* NonEmptyOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

bool CommandLine_NextToken(std::string_view text, size_t* position, std::string* token) {
    size_t at = *position;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size()) {
        *position = at;
        return false;
    }
    token->clear();
    bool quoted = false;
    // Quotes may open and close inside a token, so a"b c"d gives "ab cd", and a pair of quotes
    // alone gives an empty token that still counts. An unclosed quote runs to the end of the text.
    for (; at < text.size() && (quoted || !IsBlank(text[at])); ++at) {
        if (text[at] == '"') {
            quoted = !quoted;
        } else if (token->size() <= kCommandLineMaxTokenBytes) {
            // One byte beyond the bound is kept so that the cut can see where the
            // character there starts; the rest of an over-long token is skipped.
            token->push_back(text[at]);
        }
    }
    CutToBound(token);
    *position = at;
    return true;
}

void ParseCommandLine(const char* text) {
    std::vector<std::string> tokens;
    if (text != nullptr) {
        const std::string_view line(text);
        size_t position = 0;
        std::string token;
        while (CommandLine_NextToken(line, &position, &token)) tokens.push_back(token);
    }
    ParseCommandLineTokens(tokens);
}

void ParseCommandLineTokens(std::span<const std::string> tokens) {
    ResetPerParseOptions();
    KeepTokens(tokens);
    OptionReader(g_Arguments).ReadAll();
    g_DebugOverlayFlags = g_CommandLine.debugOverlay;
}

int32_t CommandLine_ParameterCount() { return static_cast<int32_t>(g_Arguments.size()); }

// The pointer stays valid until the next parse or CommandLine_Free.
const char* CommandLine_Parameter(int32_t n) {
    if (n < 0 || n >= CommandLine_ParameterCount()) return nullptr;
    return g_Arguments[static_cast<size_t>(n)].c_str();
}

void CommandLine_ApplyToRunner() {
    const CommandLineState& state = g_CommandLine;
    // Dialogs are only ever switched off here; a later parse without the option does not bring
    // them back.
    if (state.noErrors) Code_ShowErrorDialogs = false;
    GameCode_SetLegacyExecution(!state.newCodePath);
    Console_SetOutputFile(state.errorLogOn ? NonEmptyOrNull(state.errorLogFile) : nullptr);
    Console_SetDebugOutputFile(state.progressLogOn ? NonEmptyOrNull(state.progressLogFile) : nullptr);
    Game_SetHasGameToReturnTo(!state.returnToPath.empty());
}

void CommandLine_Free() {
    // Swapped with fresh values so that every text's storage goes with the old
    // ones (assigning could keep a text's old storage).
    CommandLineState fresh;
    // The old contents are destroyed when the locals go out of scope, which ends the life of every
    // pointer taken from CommandLine_Parameter.
    std::swap(g_CommandLine, fresh);
    std::vector<std::string> none;
    std::swap(g_Arguments, none);
}
