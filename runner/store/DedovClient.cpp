/*
 * Loads the Dedov library from the program's folder, fills a table of its entry points and drives
 * the client from start to shutdown. Dedov_SetHost has to come before Dedov_Init, because the
 * application id and the folder are read through the host. A start goes from the id file to the
 * library, the entry points and then the store modules, while a shutdown gives up the library
 * last. In between, Dedov_Update hands control to the library, which runs the waiting handlers.
 */
#include "store/DedovClient.h"

#include "core/Console.h"
#include "core/FileReplacement.h"
#include "store/internal/DedovModules.h"
#include "core/HookCensus.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct DedovState {
    bool initialised = false;
    bool startFailed = false;
    const char* failureText = nullptr;
    void* library = nullptr;
    bool entryMissing = false;
};

DedovState g_State;
// DeleteAll calls delete on these pointers, so a handler has to be created with new.
std::vector<DedovRequestHandler*> g_RequestHandlers;
DedovEntryPoints g_Api;
DedovHost g_Host;
HOOK_CENSUS_TABLE(g_Host, "store.DedovHost", applicationId, programFolder);

struct EntryRow {
    const char* name;
    void** slot;
};

// The entry points in the order they are resolved.
template <class Fn>
void** SlotOf(Fn& fn) {
    return reinterpret_cast<void**>(&fn);
}

const EntryRow* EntryTable(int32_t* count) {
    // The rows hold addresses inside g_Api and are built once. They stay right across load and
    // unload because g_Api is assigned in place.
    static const EntryRow rows[] = {
        {"DedovAPI_Init", SlotOf(g_Api.init)},
        {"DedovAPI_RunCallbacks", SlotOf(g_Api.runCallbacks)},
        {"DedovAPI_Shutdown", SlotOf(g_Api.shutdown)},
        {"DedovClient", SlotOf(g_Api.client)},
        {"DedovFriends", SlotOf(g_Api.friends)},
        {"DedovRemoteStorage", SlotOf(g_Api.remoteStorage)},
        {"DedovScreenshots", SlotOf(g_Api.screenshots)},
        {"DedovUser", SlotOf(g_Api.user)},
        {"DedovUserStats", SlotOf(g_Api.userStats)},
        {"DedovUtils", SlotOf(g_Api.utils)},
        {"DedovUGC", SlotOf(g_Api.ugc)},
        {"DedovAPI_RegisterCallback", SlotOf(g_Api.registerCallback)},
        {"DedovAPI_UnregisterCallback", SlotOf(g_Api.unregisterCallback)},
        {"DedovAPI_RegisterCallResult", SlotOf(g_Api.registerCallResult)},
        {"DedovAPI_UnregisterCallResult", SlotOf(g_Api.unregisterCallResult)},
    };
    *count = static_cast<int32_t>(sizeof rows / sizeof rows[0]);
    return rows;
}

std::string ProgramFolder() { return g_Host.programFolder != nullptr ? g_Host.programFolder() : std::string(); }

// Without a trailing separator, as the "%s/..." formats expect.
std::string FolderWithoutSeparator() {
    std::string folder = ProgramFolder();
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// True when the file already holds exactly these bytes. The id file is then
// left as it is: replacing it waits for the disk twice (the new file and its
// folder), at every start, for the same digits.
bool FileHolds(const char* path, const char* text, size_t length) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char existing[16];
    // Asking for 16 bytes, when an int32_t takes at most 11 characters, exposes a longer file: for
    // "1234", a file with a line break after the digits gives 5 bytes, not 4, and is replaced.
    const size_t read = std::fread(existing, 1, sizeof existing, file);
    std::fclose(file);
    return read == length && std::memcmp(existing, text, length) == 0;
}

void WriteApplicationIdFile(int32_t appId) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/dedov_appid.txt", FolderWithoutSeparator().c_str());
    g_NormalConsole->Output("dedovfile:%s\n", path);
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", appId);
    if (FileHolds(path, text, static_cast<size_t>(length))) return;
    const std::string failure = FileReplacement_WriteWhole(path, text, static_cast<size_t>(length));
    if (failure.empty()) return;
    g_NormalConsole->Output("Failed to open %s\n", path);
    g_NormalConsole->Output("ERROR!!! :: Failed to write file: %s\n", failure.c_str());
}

// Needs a full entry table, as init and client are called without a null test. When init refuses,
// no module has been set up, so the caller only has to unload the library.
bool StartClient() {
    if (!g_Api.init()) {
        g_NormalConsole->Output("DedovAPI_Init() failed\n");
        g_State.failureText = "Dedov must be running to play this game (DedovAPI_Init() failed)";
        return false;
    }
    if (IDedovClient* client = g_Api.client(); client != nullptr) client->SetWarningMessageHook(&Dedov_WarningHook);
    DedovUserStats_Init();
    DedovRemoteStorage_Init();
    DedovScreenshots_Init();
    DedovFriends_Init();
    DedovUGC_Init();
    // Set last, so Dedov_Update and Dedov_Shutdown do nothing until the modules are ready.
    g_State.initialised = true;
    return true;
}

}  // namespace

DedovRequestHandler::DedovRequestHandler() { g_RequestHandlers.push_back(this); }

DedovRequestHandler::~DedovRequestHandler() { std::erase(g_RequestHandlers, this); }

// Each delete runs the base destructor, which takes that handler out of the list, so the loop
// ends. The list changes under the loop, so no iterator may be held across a delete.
void DedovRequestHandlers_DeleteAll() {
    while (!g_RequestHandlers.empty()) delete g_RequestHandlers.back();
    g_RequestHandlers.shrink_to_fit();
}

int32_t DedovRequestHandlers_Count() { return static_cast<int32_t>(g_RequestHandlers.size()); }

void Dedov_SetHost(const DedovHost& host) { g_Host = host; }

const DedovEntryPoints& Dedov_Api() { return g_Api; }

void Dedov_WarningHook(int32_t, const char* text) {
    if (text != nullptr) g_NormalConsole->Output("%s", text);
}

bool DedovApiLoader_Load() {
    // Only the library in the program's own folder, by its absolute path: never
    // a bare name that the loader would look for elsewhere.
    const std::string folder = ProgramFolder();
    const bool absolute = !folder.empty() && folder.front() == '/';
    void* library = nullptr;
    const char* reason = "the program's folder is unknown";
    if (absolute) {
        const std::string path = folder + (folder.back() == '/' ? "" : "/") + kDedovLibraryName;
        // Clears an older error, so the text fetched after dlopen belongs to this call.
        dlerror();
        // RTLD_NOW binds the library's symbols here, so an unresolved function fails the load
        // rather than a later call.
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (const char* text = dlerror(); text != nullptr) reason = text;
    }
    if (library == nullptr) {
        g_NormalConsole->Output("ERROR: Failed to load %s error %s\n", kDedovLibraryName, reason);
        g_State.failureText = "Error loading dedov_api.so";
        return false;
    }
    g_State.library = library;
    if (!DedovApiLoader_ResolveEntryPoints()) {
        g_State.failureText = "Failed to find Dedov api functions";
        return false;
    }
    return true;
}

bool DedovApiLoader_ResolveEntryPoints() {
    int32_t count = 0;
    const EntryRow* rows = EntryTable(&count);
    for (int32_t i = 0; i < count; ++i) {
        dlerror();
        // With glibc a null handle means the default search scope, so without this test the names
        // could be found in another library.
        void* symbol = g_State.library != nullptr ? dlsym(g_State.library, rows[i].name) : nullptr;
        if (symbol == nullptr) {
            const char* reason = dlerror();
            g_NormalConsole->Output("ERROR: Failed to find function %s error %s\n", rows[i].name,
                                    reason != nullptr ? reason : "not found");
            g_State.entryMissing = true;
        }
        *rows[i].slot = symbol;
    }
    return !g_State.entryMissing;
}

void DedovApiLoader_Unload() {
    // The pointers go before the code they point to, so the accessors return null instead of
    // calling into a closed library.
    g_Api = DedovEntryPoints{};
    if (g_State.library != nullptr) dlclose(g_State.library);
    g_State.library = nullptr;
    g_State.entryMissing = false;
}

void Dedov_Init() {
    // A failed start counts too: it is not tried again until Dedov_ResetForTests clears the state.
    if (g_State.initialised || g_State.startFailed) {
        g_NormalConsole->Output("Dedov already initialised\n");
        return;
    }
    const int32_t appId = g_Host.applicationId != nullptr ? g_Host.applicationId() : 0;
    // An id of 0, or no host, leaves both flags clear, so a later call can still start the client.
    if (appId == 0) return;
    WriteApplicationIdFile(appId);
    g_NormalConsole->Output("Dedov_Init\n");
    if (DedovApiLoader_Load() && StartClient()) return;
    g_State.startFailed = true;
    if (g_State.failureText != nullptr) g_NormalConsole->Output("DedovInit failed: %s\n", g_State.failureText);
    DedovApiLoader_Unload();
}

bool Dedov_IsInitialised() { return g_State.initialised; }

void Dedov_Update() {
    if (!g_State.initialised) return;
    g_Api.runCallbacks();
    DedovUserStats_StoreIfNeeded();
}

void Dedov_Shutdown() {
    if (!g_State.initialised) return;
    g_NormalConsole->Output("Dedov_Shutdown\n");
    DedovUserStats_Shutdown();
    DedovRemoteStorage_Shutdown();
    DedovScreenshots_Shutdown();
    DedovFriends_Shutdown();
    DedovUGC_Shutdown();
    // Has to come before the library's shutdown and the unload: the handlers' destructors take
    // their registrations back through g_Api.
    DedovRequestHandlers_DeleteAll();
    g_Api.shutdown();
    g_State.initialised = false;
    DedovApiLoader_Unload();
}

void Dedov_ResetForTests() {
    Dedov_Shutdown();
    // Shutdown returns early when the client never started, so a library loaded through the loader
    // alone is closed here, before the state holding its handle is replaced.
    DedovApiLoader_Unload();
    g_State = DedovState{};
}

IDedovUser* Dedov_User() { return g_Api.user != nullptr ? g_Api.user() : nullptr; }
IDedovFriends* Dedov_Friends() { return g_Api.friends != nullptr ? g_Api.friends() : nullptr; }
IDedovUtils* Dedov_Utils() { return g_Api.utils != nullptr ? g_Api.utils() : nullptr; }
IDedovUserStats* Dedov_UserStats() { return g_Api.userStats != nullptr ? g_Api.userStats() : nullptr; }
IDedovRemoteStorage* Dedov_RemoteStorage() { return g_Api.remoteStorage != nullptr ? g_Api.remoteStorage() : nullptr; }
IDedovScreenshots* Dedov_Screenshots() { return g_Api.screenshots != nullptr ? g_Api.screenshots() : nullptr; }

bool Dedov_IsOwnGame(uint64_t gameId) {
    IDedovUtils* utils = Dedov_Utils();
    if (utils == nullptr) return false;
    // Both halves count: for application 1234 the id 1234 matches, but 4294968530 (2^32 + 1234)
    // does not, though its lower 32 bits are equal.
    return (gameId >> 32) == 0 && static_cast<uint32_t>(gameId) == utils->GetAppID();
}
