/*
 * Answers questions about the signed-in user, the application id, the overlay and screenshots,
 * fetching the library interface on each call and falling back to a fixed value when it is null.
 * Two listener objects, created by the Init functions and deleted by the Shutdown functions, hold
 * what the library's callbacks report. Callbacks write their flags and the query functions poll
 * them, so outside that lifetime the overlay counts as inactive and no screenshot as requested.
 */
#include "store/internal/DedovUserQueries.h"

#include "core/Console.h"
#include "core/GameFiles.h"
#include "store/DedovClient.h"
#include "store/internal/DedovModules.h"

namespace {

constexpr const char* kOverlayDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup",
                                           "Achievements"};
constexpr int32_t kOverlayDialogCount = static_cast<int32_t>(sizeof kOverlayDialogs / sizeof kOverlayDialogs[0]);

class CDedovFriendsCallbacks {
public:
    CDedovFriendsCallbacks() { m_overlay.Register(this, &CDedovFriendsCallbacks::OnGameOverlayActivated); }
    bool active = false;

private:
    // Stores the latest state as a level rather than an event, so DedovOverlay_IsActive can be
    // polled repeatedly and gives the same answer until the next callback.
    void OnGameOverlayActivated(GameOverlayActivated_t* result) {
        active = result->active != 0;
        g_NormalConsole->Output(active ? "Dedov overlay now active\n" : "Dedov overlay now inactive\n");
    }
    CCallback<CDedovFriendsCallbacks, GameOverlayActivated_t, kDedovGameOverlayActivated> m_overlay;
};

class ScreenshotCallbacks {
public:
    ScreenshotCallbacks() { m_requested.Register(this, &ScreenshotCallbacks::OnScreenshotRequested); }
    bool requested = false;

private:
    void OnScreenshotRequested(ScreenshotRequested_t*) { requested = true; }
    CCallback<ScreenshotCallbacks, ScreenshotRequested_t, kDedovScreenshotRequested> m_requested;
};

CDedovFriendsCallbacks* g_Friends = nullptr;
ScreenshotCallbacks* g_Screenshots = nullptr;

}  // namespace

void DedovScreenshots_Init() {
    g_Screenshots = new ScreenshotCallbacks();
    // The listener exists before hooking is switched on, so a request that follows has somewhere
    // to arrive.
    if (IDedovScreenshots* screenshots = Dedov_Screenshots(); screenshots != nullptr) screenshots->HookScreenshots(true);
}

void DedovScreenshots_Shutdown() {
    delete g_Screenshots;
    g_Screenshots = nullptr;
}

void DedovFriends_Init() { g_Friends = new CDedovFriendsCallbacks(); }

void DedovFriends_Shutdown() {
    delete g_Friends;
    g_Friends = nullptr;
}

int32_t DedovUser_IsLoggedOn() {
    IDedovUser* user = Dedov_User();
    return user != nullptr && user->BLoggedOn() ? 1 : 0;
}

double DedovUser_GetDedovId() {
    IDedovUser* user = Dedov_User();
    return user != nullptr ? static_cast<double>(user->GetDedovID()) : 0.0;
}

double DedovUser_GetAccountId() {
    IDedovUser* user = Dedov_User();
    // Narrowing to uint32_t keeps the low 32 bits of the id: 0x100000005 gives 5.
    return user != nullptr ? static_cast<double>(static_cast<uint32_t>(user->GetDedovID())) : 0.0;
}

std::string DedovUser_GetPersonaName() {
    IDedovFriends* friends = Dedov_Friends();
    if (friends == nullptr) return "Unknown";
    const char* name = friends->GetPersonaName();
    return name != nullptr ? name : "";
}

double DedovUtils_GetAppId() {
    IDedovUtils* utils = Dedov_Utils();
    return utils != nullptr ? static_cast<double>(utils->GetAppID()) : 0.0;
}

int32_t DedovOverlay_IsEnabled() {
    IDedovUtils* utils = Dedov_Utils();
    return utils != nullptr && utils->IsOverlayEnabled() ? 1 : 0;
}

int32_t DedovOverlay_IsActive() { return g_Friends != nullptr && g_Friends->active ? 1 : 0; }

int32_t DedovOverlay_Activate(int32_t index) {
    IDedovFriends* friends = Dedov_Friends();
    // Valid indices run from 0 to 5, so 3 opens "Settings" while -1 and 6 return 0 without reading
    // the table. A result of 1 says only that the call was made.
    if (index < 0 || index >= kOverlayDialogCount || friends == nullptr) return 0;
    friends->ActivateGameOverlay(kOverlayDialogs[index]);
    return 1;
}

// Reading consumes the request: the first poll after one returns 1 and the next returns 0. Several
// requests between two polls count as one.
int32_t DedovScreenshots_IsRequested() {
    if (g_Screenshots == nullptr || !g_Screenshots->requested) return 0;
    g_Screenshots->requested = false;
    return 1;
}

double DedovScreenshots_Send(const char* file, int32_t width, int32_t height) {
    char path[1024];
    bool resolved = false;
    // The save area takes precedence over the read area when both hold the file. The path buffer
    // has no contents until one of the resolvers succeeds, which is why resolved is tested before
    // it is used.
    if (SavePathFileExists(file)) {
        resolved = ResolveSavePath(path, sizeof path, file);
    } else if (ReadPathFileExists(file)) {
        resolved = ResolveReadPath(path, sizeof path, file);
    }
    IDedovScreenshots* screenshots = Dedov_Screenshots();
    if (!resolved || screenshots == nullptr) {
        g_NormalConsole->Output("dedov_send_screenshot: failed to find file %s\n", file);
        return -1.0;
    }
    return static_cast<double>(screenshots->AddScreenshotToLibrary(path, nullptr, width, height));
}
