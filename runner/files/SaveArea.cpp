#include "files/SaveArea.h"

#include "core/Console.h"
#include "core/ContainerFormat.h"
#include "world/GameHeader.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Built once per pass; nullopt until then. An empty text means "no prefix".
std::optional<std::string> g_Prefix;

// An XDG variable counts only when it holds an absolute path.
std::optional<std::string> AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::string(value);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string BuildPrefix() {
    const bool roaming = (g_GameHeader.windowFlags & kWindowFlagRoamingSaveArea) != 0;
    const std::string base = SaveArea_BaseFolder(roaming);
    if (base.empty()) return std::string();
    return base + "/" + SaveArea_FolderName(g_GameHeader.gameName) + "/";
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
    const bool safe = gameName != nullptr && gameName[0] != '\0' && std::strchr(gameName, '/') == nullptr &&
                      std::strchr(gameName, '\\') == nullptr && std::strstr(gameName, "..") == nullptr;
    if (!safe) {
        g_NormalConsole->Output("Save area: the game name \"%s\" is not a safe folder name; \"%s\" is used\n",
                                gameName != nullptr ? gameName : "", kSaveAreaFallbackName);
        return kSaveAreaFallbackName;
    }
    return gameName;
}

const char* SavePrePend() {
    if (!g_Prefix) {
        g_Prefix = BuildPrefix();
        if (!g_Prefix->empty()) g_NormalConsole->Output("SavePrePend = %s\n", g_Prefix->c_str());
    }
    return g_Prefix->empty() ? nullptr : g_Prefix->c_str();
}

void SaveArea_Reset() {
    g_Prefix.reset();
}

void SaveArea_UseFolder(const std::string& folder) {
    g_Prefix = folder;
    if (!folder.empty() && folder.back() != '/') g_Prefix->push_back('/');
}
