// Finding the game of a pass: the container built into the executable, else
// the game file; beside it "options.ini" and the debug-information file.
#include "app/Startup.h"
#include "app/internal/GameFileChooser.h"

#include "code/CompiledGameBinding.h"
#include "core/Console.h"
#include "core/ContainerFormat.h"
#include "core/ExecutableMapping.h"
#include "core/GameFiles.h"
#include "core/LittleEndian.h"
#include "core/MemoryManager.h"
#include "files/IniFile.h"
#include "input/VirtualKeyTable.h"
#include "platform/PlatformWindow.h"
#include "world/BuiltinVariables.h"
#include "world/CommandLine.h"
#include "load/DebugInfo.h"
#include "world/GameOptions.h"
#include "world/RunState.h"
#include "app/internal/ProcessPaths.h"
#include "world/Room.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

FillCompiledGameInfoFn g_Fill = nullptr;
// "options.ini" of this pass, kept for the settings read later (virtual keys).
std::unique_ptr<IniFile> g_OptionsIni;
uint8_t* g_Container = nullptr;
uint32_t g_ContainerSize = 0;
// The container built in, mapped from the executable's file rather than copied
// (empty when it was copied onto the heap).
ExecutableMapping g_ContainerMapping;

constexpr uint32_t kFormWordReversed = ChunkTag("MROF");  // "FORM" byte-reversed
constexpr char kDebugInfoExtension[] = ".qldebug";
constexpr char kOptionsFileName[] = "options.ini";
// The largest container the loader's 32-bit offsets and the memory manager take.
constexpr uint64_t kMaxContainerBytes = 0x7FFF0000u;

// A block of exactly `size` bytes (one for an empty container), so that the
// sanitizer build catches any read past the end.
uint8_t* ContainerBlock(uint32_t size) { return static_cast<uint8_t*>(MM_ALLOC(size > 0 ? size : 1, false)); }

// Set when this pass's game file (or the container built in) exists but is
// larger than the loader takes.
bool g_ContainerTooLarge = false;

enum class FileLoad { kLoaded, kUnreadable, kTooLarge };

// A whole file in a memory-manager block; not loaded when it cannot be read or
// does not fit the loader's 32-bit sizes (then too large).
FileLoad LoadWholeFileOf(const char* path, uint8_t** data, uint32_t* size) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return FileLoad::kUnreadable;
    struct stat info;
    bool loaded = false;
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
    if (regular && static_cast<uint64_t>(info.st_size) > kMaxContainerBytes) {
        std::fclose(file);
        return FileLoad::kTooLarge;
    }
    if (regular) {
        const auto bytes = static_cast<uint32_t>(info.st_size);
        uint8_t* block = ContainerBlock(bytes);
        loaded = std::fread(block, 1, bytes, file) == bytes;
        if (loaded) {
            *data = block;
            *size = bytes;
        } else {
            MemoryManager_FreeBlock(block);
        }
    }
    std::fclose(file);
    return loaded ? FileLoad::kLoaded : FileLoad::kUnreadable;
}

bool LoadWholeFile(const char* path, uint8_t** data, uint32_t* size) {
    return LoadWholeFileOf(path, data, size) == FileLoad::kLoaded;
}

void SayTooLarge(const std::string& gamePath, uint64_t bytes) {
    g_ContainerTooLarge = true;
    g_NormalConsole->Output("Game file %s is too large: %llu bytes, at most %llu are taken\n", gamePath.c_str(),
                            static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(kMaxContainerBytes));
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The game could not be found: a game started by another game ends (the pass
// returns to that game); any other run ends with a failure status.
bool NoGame() {
    if (Runner_IsChained()) {
        New_Room = kNewRoomEndGame;
    } else {
        Runner_SetExitStatus(1);
    }
    return false;
}

// The file beside the game file: the game path's folder and `name`; empty when
// the path names no folder.
std::string BesideGameFile(const std::string& gamePath, const char* name) {
    const std::string folder = ProcessPaths_FolderOf(gamePath);
    return folder.empty() ? std::string() : folder + name;
}

// The game file path with its extension replaced. Only a '.' in the file's own
// name counts, so a dotted folder name is never cut.
std::string WithDebugInfoExtension(const std::string& gamePath) {
    const size_t nameStart = ProcessPaths_FolderOf(gamePath).size();
    const size_t dot = gamePath.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return std::string();
    return gamePath.substr(0, dot) + kDebugInfoExtension;
}

// The game file's folder is both the game folder and `working_directory`; the
// path rules learn them here.
void UseGameFolders(const std::string& gamePath) {
    Variable_BuiltIn_InitWorkingDirectory(gamePath.c_str());
    const std::string folder = ProcessPaths_FolderOf(gamePath);
    GameFiles_SetFolders(folder.c_str(), Variable_BuiltIn_WorkingDirectory());
}

// The sanitizer build copies the container into a block of its exact size, so
// that a read past its end is caught; a mapping ends at a page's end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapEmbeddedContainer = false;
#else
constexpr bool kMapEmbeddedContainer = true;
#endif

// The loader rewrites records in place: it works on a private mapping of the
// executable's bytes (its writes copy the pages they touch; the texture pages'
// and sounds' bytes are read only when used, and only then take memory), or a
// copy where they cannot be mapped. The running program's file cannot be
// written while it runs, so the mapping cannot change under the game. A size
// beyond what the loader takes leaves no container.
void TakeEmbeddedContainer(const CompiledGameInfo& info) {
    g_CommandLine.gameFilePath = GetExecutablePath();
    UseGameFolders(g_CommandLine.gameFilePath);
    if (info.containerSize > kMaxContainerBytes) {
        SayTooLarge(g_CommandLine.gameFilePath, info.containerSize);
        return;
    }
    g_ContainerSize = info.containerSize;
    if (kMapEmbeddedContainer) g_ContainerMapping = ExecutableMapping_Map(info.container, g_ContainerSize);
    if (g_ContainerMapping.data != nullptr) {
        g_Container = g_ContainerMapping.data;
        return;
    }
    g_Container = ContainerBlock(g_ContainerSize);
    std::memcpy(g_Container, info.container, g_ContainerSize);
}

// False when no game file is known at all.
bool ResolveGameFile() {
    std::string& path = g_CommandLine.gameFilePath;
    if (path.empty()) {
        char* chosen = GameFileChooser_Run();
        if (chosen == nullptr) {
            g_ErrorConsole->Output("No game file: there is no \"data.win\" beside the executable and no \"-game\" "
                                   "file was given.\n");
            return false;
        }
        path = chosen;
        MemoryManager_FreeBlock(chosen);
    }
    UseGameFolders(path);
    if (char* resolved = GameFiles_ResolveRead(path.c_str())) {
        path = resolved;
        MemoryManager_FreeBlock(resolved);
    }
    g_NormalConsole->Output("RunnerLoadGame() - %s\n", path.c_str());
    Variable_BuiltIn_InitWorkingDirectory(path.c_str());
    return true;
}

// What the options file is asked, answered from the INI read at start-up.
class OptionsIni final : public IOptionsIniSource {
public:
    explicit OptionsIni(const IniFile& ini) : m_ini(ini) {}
    bool FindInteger(const char* section, const char* key, int32_t* value) const override {
        if (m_ini.FindKey(section, key) == nullptr) return false;
        *value = m_ini.ReadInt(section, key, 0);
        return true;
    }

private:
    const IniFile& m_ini;
};

// The on-screen buttons of the options file, as the virtual keys ask for them.
class VirtualKeyIni final : public IVirtualKeyConfig {
public:
    explicit VirtualKeyIni(const IniFile& ini) : m_ini(ini) {}
    const char* String(const char* section, const char* key) const override {
        return m_ini.FindKey(section, key) != nullptr ? m_ini.ReadString(section, key, nullptr) : nullptr;
    }
    int32_t Int(const char* section, const char* key, int32_t fallback) const override {
        return m_ini.ReadInt(section, key, fallback);
    }

private:
    const IniFile& m_ini;
};

// The desktop has no orientation lock: the orientations are not applied.
void ApplyOptionsIni(const IniFile& ini) {
    const OptionsIniSettings settings = Options_ReadIni(OptionsIni(ini));
    if (settings.debug) {
        g_CommandLine.debugMode = true;
        // The option replaces the whole overlay word.
        g_DebugOverlayFlags = kOverlayFrameStats;
    }
    if (settings.trace) g_CommandLine.trace = *settings.trace;
    VirtualKey_ReadConfig(VirtualKeyIni(ini));
}

void CheckOptionsFile(const std::string& gamePath) {
    const std::string iniPath = BesideGameFile(gamePath, kOptionsFileName);
    g_OptionsIni.reset();
    if (iniPath.empty()) return;
    g_NormalConsole->Output("Checking if INIFile %s Exists\n", iniPath.c_str());
    if (FileExists(iniPath)) {
        g_OptionsIni = std::make_unique<IniFile>(iniPath.c_str(), true);
        ApplyOptionsIni(*g_OptionsIni);
    } else {
        g_NormalConsole->Output("!!!!No INI File %s\n", iniPath.c_str());
    }
}

// False when the file is there but damaged (it is refused with its message).
bool LoadDebugInfoFile(const std::string& gamePath) {
    const std::string debugPath = WithDebugInfoExtension(gamePath);
    if (debugPath.empty()) return true;
    char* resolved = GameFiles_ResolveRead(debugPath.c_str());
    if (resolved == nullptr) return true;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const bool loaded = LoadWholeFile(resolved, &data, &size);
    MemoryManager_FreeBlock(resolved);
    if (!loaded) return true;
    return DebugInfo_Load(data, size);
}

void LoadGameFile(const std::string& gamePath) {
    const FileLoad load = LoadWholeFileOf(gamePath.c_str(), &g_Container, &g_ContainerSize);
    if (load == FileLoad::kLoaded) {
        g_NormalConsole->Output("Loaded File %s(%u)\n", gamePath.c_str(), g_ContainerSize);
        return;
    }
    g_NormalConsole->Output("FAILED to load File %s\n", gamePath.c_str());
    if (load == FileLoad::kTooLarge) {
        struct stat info;
        SayTooLarge(gamePath, stat(gamePath.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0);
    }
}

bool StartsWithForm(const uint8_t* data, uint32_t size) {
    if (size < kWordBytes) return false;
    const auto word = static_cast<uint32_t>(LoadLittleEndian(data, kWordBytes));
    return word == kTagFORM || word == kFormWordReversed;
}

}  // namespace

void Runner_SetCompiledGame(FillCompiledGameInfoFn fill) { g_Fill = fill; }

bool RunnerLoadGame() {
    g_NormalConsole->Output("RunnerLoadGame: %s\n", g_CommandLine.gameFilePath.c_str());
    Runner_FreeContainer();
    g_ContainerTooLarge = false;
    CompiledGame_Free();
    CompiledGame_Load(g_Fill);
    const CompiledGameInfo* info = CompiledGame_Get();
    const bool embedded = info != nullptr && info->container != nullptr;
    if (embedded) {
        TakeEmbeddedContainer(*info);
    } else if (!ResolveGameFile()) {
        return NoGame();
    }
    const std::string gamePath = g_CommandLine.gameFilePath;
    CheckOptionsFile(gamePath);
    if (!LoadDebugInfoFile(gamePath)) return NoGame();
    g_NormalConsole->Output("Reading File %s\n", gamePath.c_str());
    if (!embedded) LoadGameFile(gamePath);
    if (g_Container == nullptr) {
        const std::string message =
            (g_ContainerTooLarge ? "The game is too large to load!!: " : "Unable to find game!!: ") + gamePath;
        ShowMessageBox(message.c_str());
        return NoGame();
    }
    if (StartsWithForm(g_Container, g_ContainerSize)) g_NormalConsole->Output("IFF wad found\n");
    if (Runner_CurrentGamePath() == nullptr) Runner_SetCurrentGamePath(gamePath.c_str());
    return true;
}

const IniFile* Runner_OptionsIni() { return g_OptionsIni.get(); }

void Runner_FreeOptionsIni() { g_OptionsIni.reset(); }

uint8_t* Runner_Container() { return g_Container; }

uint32_t Runner_ContainerSize() { return g_ContainerSize; }

void Runner_FreeContainer() {
    if (g_ContainerMapping.data != nullptr) {
        ExecutableMapping_Unmap(&g_ContainerMapping);
    } else {
        MemoryManager_FreeBlock(g_Container);
    }
    g_Container = nullptr;
    g_ContainerSize = 0;
}
