// The entry points of the stand-in `dedov_api.so`, and a few controls for the
// tests (the user's key presses and what the client has been asked).
#include "LocalDelivery.h"
#include "LocalInterfaces.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#define DEDOV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The folder this library was loaded from, ending in '/': the program's folder.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr) return "./";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// The application id the runner wrote beside the program; 0 when absent.
uint32_t ReadApplicationId(const std::string& folder) {
    FILE* file = std::fopen((folder + "dedov_appid.txt").c_str(), "rb");
    if (file == nullptr) return 0;
    char digits[16] = {};
    const size_t got = std::fread(digits, 1, sizeof digits - 1, file);
    std::fclose(file);
    digits[got] = '\0';
    return static_cast<uint32_t>(std::strtoul(digits, nullptr, 10));
}

bool g_Running = false;

}  // namespace

using namespace dedov_local;

DEDOV_EXPORT bool DedovAPI_Init() {
    Session& session = CurrentSession();
    session = Session{};
    session.switches = ReadSwitches();
    if (session.switches.failInit) return false;
    const std::string folder = LibraryFolder();
    session.appId = ReadApplicationId(folder);
    if (session.appId == 0) return false;
    session.path = StateFilePath(folder);
    session.state = LoadState(session.path);
    Delivery_Reset(session.switches.delayFrames);
    g_Running = true;
    return true;
}

DEDOV_EXPORT void DedovAPI_RunCallbacks() {
    if (g_Running) Delivery_Run();
}

DEDOV_EXPORT void DedovAPI_Shutdown() {
    if (!g_Running) return;
    Save();
    Delivery_Reset(0);
    g_Running = false;
}

DEDOV_EXPORT IDedovClient* DedovClient() { return ClientInterface(); }
DEDOV_EXPORT IDedovFriends* DedovFriends() { return FriendsInterface(); }
DEDOV_EXPORT IDedovRemoteStorage* DedovRemoteStorage() { return RemoteStorageInterface(); }
DEDOV_EXPORT IDedovScreenshots* DedovScreenshots() { return ScreenshotsInterface(); }
DEDOV_EXPORT IDedovUser* DedovUser() { return UserInterface(); }
DEDOV_EXPORT IDedovUserStats* DedovUserStats() { return UserStatsInterface(); }
DEDOV_EXPORT IDedovUtils* DedovUtils() { return UtilsInterface(); }
#ifndef DEDOV_LOCAL_LEAVE_OUT_TWO
DEDOV_EXPORT IDedovUGC* DedovUGC() { return UGCInterface(); }
DEDOV_EXPORT void DedovAPI_RegisterCallback(CCallbackBase* callback, int32_t callbackId) {
    Delivery_RegisterCallback(callback, callbackId);
}
#endif
DEDOV_EXPORT void DedovAPI_UnregisterCallback(CCallbackBase* callback) { Delivery_UnregisterCallback(callback); }
DEDOV_EXPORT void DedovAPI_RegisterCallResult(CCallbackBase* callback, DedovCallHandle call) {
    Delivery_RegisterCallResult(callback, call);
}
DEDOV_EXPORT void DedovAPI_UnregisterCallResult(CCallbackBase* callback, DedovCallHandle call) {
    Delivery_UnregisterCallResult(callback, call);
}

// Controls for the tests.
DEDOV_EXPORT void DedovLocal_PressScreenshotKey() {
    const ScreenshotRequested_t request{};
    Delivery_PostCallback(kDedovScreenshotRequested, &request, sizeof request);
}

DEDOV_EXPORT void DedovLocal_CloseOverlay() {
    const GameOverlayActivated_t result{0};
    Delivery_PostCallback(kDedovGameOverlayActivated, &result, sizeof result);
}

// Posts a statistics-received callback carrying another game's id.
DEDOV_EXPORT void DedovLocal_PostStatsForGame(uint64_t gameId) {
    const UserStatsReceived_t result{gameId, kDedovResultOk, CurrentSession().state.userId};
    Delivery_PostCallback(kDedovUserStatsReceived, &result, sizeof result);
}

DEDOV_EXPORT uint64_t DedovLocal_ShareHandle(const char* name) { return ShareHandleOf(name); }
// The item's tags after its submitted updates, joined by commas.
DEDOV_EXPORT const char* DedovLocal_ItemTags(uint64_t item) {
    static std::string joined;
    joined.clear();
    auto found = CurrentSession().items.find(item);
    if (found == CurrentSession().items.end()) return "";
    for (const std::string& tag : found->second.tags) joined += (joined.empty() ? "" : ",") + tag;
    return joined.c_str();
}
DEDOV_EXPORT void DedovLocal_FailQueryResult(int32_t index) { CurrentSession().failQueryResult = index; }
DEDOV_EXPORT int32_t DedovLocal_StoreCalls() { return CurrentSession().storeCalls; }
DEDOV_EXPORT int32_t DedovLocal_PublishCalls() { return CurrentSession().publishCalls; }
DEDOV_EXPORT int32_t DedovLocal_FindCalls() { return CurrentSession().findCalls; }
DEDOV_EXPORT bool DedovLocal_ScreenshotsHooked() { return CurrentSession().screenshotsHooked; }
