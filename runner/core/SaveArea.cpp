/*
 * Works out the folder prefix for saved files and caches it. The setters store their inputs and
 * drop the cached prefix; the next SavePrePend call rebuilds it. A folder given explicitly wins
 * over the one derived from the game name and the XDG or HOME variables.
 */
#include "core/SaveArea.h"

#include "core/Console.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

struct SaveAreaState {
    std::optional<std::string> gameName;  // none until the loader hands it over
    bool roaming = false;
    std::optional<std::string> givenFolder;  // SaveArea_UseFolder
    // Built once per pass; nullopt until then. An empty text means "no prefix".
    std::optional<std::string> prefix;
};
SaveAreaState g_SaveArea;

// An XDG variable counts only when it holds an absolute path.
std::optional<std::string> AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // A relative or empty value is treated as unset, so the caller moves on to its fallback.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::string(value);
}

// Keeps a lone "/" so the root folder does not turn into empty text.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string BuildPrefix() {
    if (g_SaveArea.givenFolder) return *g_SaveArea.givenFolder;
    if (!g_SaveArea.gameName) return std::string();
    const std::string base = SaveArea_BaseFolder(g_SaveArea.roaming);
    if (base.empty()) return std::string();
    // With XDG_DATA_HOME unset, HOME=/home/u/ and a non-roaming game "Foo", this gives
    // /home/u/.local/share/Foo/.
    return base + "/" + SaveArea_FolderName(g_SaveArea.gameName->c_str()) + "/";
}

}  // namespace

std::string SaveArea_BaseFolder(bool roaming) {
    if (std::optional<std::string> folder = AbsoluteVariable(roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME")) {
        return WithoutTrailingSlashes(*folder);
    }
    const std::optional<std::string> home = AbsoluteVariable("HOME");
    if (!home) return std::string();
    return WithoutTrailingSlashes(*home) + (roaming ? "/.config" : "/.local/share");
}

std::string SaveArea_FolderName(const char* gameName) {
    // The name becomes a single path component, so separators and ".." anywhere in it are refused,
    // as is an empty name.
    const bool safe = gameName != nullptr && gameName[0] != '\0' && std::strchr(gameName, '/') == nullptr &&
                      std::strchr(gameName, '\\') == nullptr && std::strstr(gameName, "..") == nullptr;
    if (!safe) {
        g_NormalConsole->Output("Save area: the game name \"%s\" is not a safe folder name; \"%s\" is used\n",
                                gameName != nullptr ? gameName : "", kSaveAreaFallbackName);
        return kSaveAreaFallbackName;
    }
    return gameName;
}

void SaveArea_SetGame(const char* gameName, bool roaming) {
    // A null name is stored as empty text, which counts as a game being set and leads to the
    // fallback folder name.
    g_SaveArea.gameName = gameName != nullptr ? gameName : "";
    g_SaveArea.roaming = roaming;
    g_SaveArea.prefix.reset();
}

const char* SavePrePend() {
    if (!g_SaveArea.prefix) {
        g_SaveArea.prefix = BuildPrefix();
        if (!g_SaveArea.prefix->empty()) g_NormalConsole->Output("SavePrePend = %s\n", g_SaveArea.prefix->c_str());
    }
    // The pointer refers to the cached text, so it must not be kept across a later
    // SaveArea_SetGame, SaveArea_UseFolder or SaveArea_Reset.
    return g_SaveArea.prefix->empty() ? nullptr : g_SaveArea.prefix->c_str();
}

void SaveArea_Reset() { g_SaveArea = SaveAreaState{}; }

void SaveArea_UseFolder(const std::string& folder) {
    g_SaveArea.givenFolder = folder;
    // Callers append file names directly, hence the closing slash; an empty folder stays empty and
    // means no prefix.
    if (!folder.empty() && folder.back() != '/') g_SaveArea.givenFolder->push_back('/');
    g_SaveArea.prefix.reset();
}
