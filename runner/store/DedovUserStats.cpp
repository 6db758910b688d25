/*
 * Reads and changes the user's statistics and achievements, and saves the changes in batches. Init
 * asks the library for the current values, and until the matching callback reports success the
 * getters and setters return 0. Accepted changes only mark a store as pending;
 * DedovUserStats_StoreIfNeeded later sends them together. The two flags shared by callbacks,
 * setters and the store step are cleared at both Init and Shutdown, which also start and stop the
 * leaderboards.
 */
#include "store/internal/DedovUserStats.h"

#include "core/Console.h"
#include "store/DedovClient.h"
#include "store/internal/DedovLeaderboards.h"
#include "store/internal/DedovModules.h"

namespace {

class UserStatCallbacks {
public:
    UserStatCallbacks() {
        m_stored.Register(this, &UserStatCallbacks::OnUserStatsStored);
        m_achievementStored.Register(this, &UserStatCallbacks::OnAchievementStored);
        m_received.Register(this, &UserStatCallbacks::OnUserStatsReceived);
    }

private:
    void OnUserStatsReceived(UserStatsReceived_t* result);
    void OnUserStatsStored(UserStatsStored_t* result);
    void OnAchievementStored(UserAchievementStored_t* result);

    CCallback<UserStatCallbacks, UserStatsStored_t, kDedovUserStatsStored> m_stored;
    CCallback<UserStatCallbacks, UserAchievementStored_t, kDedovUserAchievementStored> m_achievementStored;
    CCallback<UserStatCallbacks, UserStatsReceived_t, kDedovUserStatsReceived> m_received;
};

bool g_StatsReady = false;
bool g_StorePending = false;
UserStatCallbacks* g_Callbacks = nullptr;

void UserStatCallbacks::OnUserStatsReceived(UserStatsReceived_t* result) {
    // Results can concern another game, and accepting one would open the getters and setters
    // before this game's values had arrived.
    if (!Dedov_IsOwnGame(result->gameId)) return;
    if (result->result == kDedovResultOk) {
        g_NormalConsole->Output("Received stats and achievements from Dedov\n");
        g_StatsReady = true;
    } else {
        // A failure leaves g_StatsReady as it was, so a first request that fails keeps statistics
        // closed.
        g_NormalConsole->Output("RequestStats - failed: %d\n", result->result);
    }
}

void UserStatCallbacks::OnUserStatsStored(UserStatsStored_t* result) {
    if (!Dedov_IsOwnGame(result->gameId)) return;
    if (result->result == kDedovResultOk) {
        g_NormalConsole->Output("StoreStats - success\n");
    } else if (result->result == kDedovResultInvalidParam) {
        g_NormalConsole->Output("StoreStats - some failed to validate\n");
    } else {
        g_NormalConsole->Output("Error storing stats\n");
    }
}

void UserStatCallbacks::OnAchievementStored(UserAchievementStored_t* result) {
    if (Dedov_IsOwnGame(result->gameId)) g_NormalConsole->Output("achievement store SUCCESS\n");
}

// The statistics interface once the statistics have arrived, else null.
IDedovUserStats* ReadyStats() { return g_StatsReady ? Dedov_UserStats() : nullptr; }

// Turns the library's answer into 1 or 0 and marks a store as pending only for an accepted change.
// A rejected change does not clear a mark left by an earlier one.
int32_t Setter(bool accepted) {
    if (!accepted) return 0;
    g_StorePending = true;
    return 1;
}

int32_t ResetAll(bool achievementsToo) {
    IDedovUserStats* stats = ReadyStats();
    if (stats == nullptr) return 0;
    stats->ResetAllStats(achievementsToo);
    // A reset needs storing just like a single change, so it goes out with the next batch.
    g_StorePending = true;
    return 1;
}

}  // namespace

void DedovUserStats_Init() {
    g_Callbacks = new UserStatCallbacks();
    DedovLeaderboards_Init();
    g_StatsReady = false;
    g_StorePending = false;
    // Requested last: the listener must already be registered to catch the answer, and clearing
    // the flags afterwards could discard a success already reported.
    if (IDedovUserStats* stats = Dedov_UserStats(); stats != nullptr) stats->RequestCurrentStats();
}

void DedovUserStats_Shutdown() {
    delete g_Callbacks;
    g_Callbacks = nullptr;
    DedovLeaderboards_Shutdown();
    g_StatsReady = false;
    g_StorePending = false;
}

void DedovUserStats_StoreIfNeeded() {
    if (!g_StatsReady || !g_StorePending) return;
    IDedovUserStats* stats = Dedov_UserStats();
    if (stats == nullptr) return;
    g_NormalConsole->Output("StoreStats called\n");
    // The mark stays set when StoreStats returns false, so the next call tries again. Ten accepted
    // changes between two calls lead to one StoreStats.
    g_StorePending = !stats->StoreStats();
}

bool DedovStats_Ready() { return g_StatsReady; }

int32_t DedovStats_SetAchievement(const char* name) {
    IDedovUserStats* stats = ReadyStats();
    return stats != nullptr ? Setter(stats->SetAchievement(name)) : 0;
}

int32_t DedovStats_ClearAchievement(const char* name) {
    IDedovUserStats* stats = ReadyStats();
    return stats != nullptr ? Setter(stats->ClearAchievement(name)) : 0;
}

int32_t DedovStats_GetAchievement(const char* name) {
    IDedovUserStats* stats = ReadyStats();
    bool achieved = false;
    // Gives 1 only if statistics are ready, the library knows the name and the achievement is
    // unlocked; the other cases all give 0.
    return stats != nullptr && stats->GetAchievement(name, &achieved) && achieved ? 1 : 0;
}

int32_t DedovStats_SetStatInt(const char* name, int32_t value) {
    IDedovUserStats* stats = ReadyStats();
    return stats != nullptr ? Setter(stats->SetStat(name, value)) : 0;
}

int32_t DedovStats_SetStatFloat(const char* name, float value) {
    IDedovUserStats* stats = ReadyStats();
    // The float argument selects the floating-point overload of SetStat, where
    // DedovStats_SetStatInt selects the integer one. Changing a parameter type would silently
    // change the kind of statistic written.
    return stats != nullptr ? Setter(stats->SetStat(name, value)) : 0;
}

int32_t DedovStats_UpdateAvgRateStat(const char* name, float count, double length) {
    IDedovUserStats* stats = ReadyStats();
    return stats != nullptr ? Setter(stats->UpdateAvgRateStat(name, count, length)) : 0;
}

double DedovStats_GetStatInt(const char* name) {
    IDedovUserStats* stats = ReadyStats();
    int32_t value = 0;
    // The type of the pointer picks the GetStat overload, so value must stay an int32_t here. A
    // failed read gives 0, the same as a statistic that holds 0.
    return stats != nullptr && stats->GetStat(name, &value) ? value : 0.0;
}

double DedovStats_GetStatFloat(const char* name) {
    IDedovUserStats* stats = ReadyStats();
    float value = 0.0f;
    return stats != nullptr && stats->GetStat(name, &value) ? static_cast<double>(value) : 0.0;
}

// An average-rate statistic is updated from a count and a length but read back as one float, so
// the float getter serves it.
double DedovStats_GetStatAvgRate(const char* name) { return DedovStats_GetStatFloat(name); }

int32_t DedovStats_ResetAll() { return ResetAll(false); }
int32_t DedovStats_ResetAllWithAchievements() { return ResetAll(true); }
