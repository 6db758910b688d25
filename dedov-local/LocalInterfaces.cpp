#include "LocalInterfaces.h"

#include "LocalDelivery.h"
#include "core/FileReplacement.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>
#include <functional>
#include <sstream>

namespace dedov_local {

namespace {

Session g_Session;
State& S() { return g_Session.state; }

Board* BoardOf(DedovLeaderboardHandle handle) {
    if (handle == 0 || handle > S().boards.size()) return nullptr;
    return &S().boards[handle - 1];
}

DedovLeaderboardHandle HandleOfName(const char* name) {
    for (size_t i = 0; i < S().boards.size(); ++i)
        if (S().boards[i].name == name) return i + 1;
    return 0;
}

class Client final : public IDedovClient {
public:
    void SetWarningMessageHook(DedovWarningHook) override {}
};

class User final : public IDedovUser {
public:
    bool BLoggedOn() override { return S().loggedOn; }
    uint64_t GetDedovID() override { return S().userId; }
};

class Friends final : public IDedovFriends {
public:
    const char* GetPersonaName() override { return S().userName.c_str(); }
    const char* GetFriendPersonaName(uint64_t userId) override {
        if (userId == S().userId) return S().userName.c_str();
        auto found = S().personas.find(userId);
        return found != S().personas.end() ? found->second.c_str() : "";
    }
    void ActivateGameOverlay(const char*) override {
        const GameOverlayActivated_t result{1};
        Delivery_PostCallback(kDedovGameOverlayActivated, &result, sizeof result);
    }
};

class Utils final : public IDedovUtils {
public:
    uint32_t GetAppID() override { return g_Session.appId; }
    bool IsOverlayEnabled() override { return g_Session.overlayEnabled; }
};

class UserStats final : public IDedovUserStats {
public:
    bool RequestCurrentStats() override {
        const UserStatsReceived_t result{g_Session.appId,
                                         g_Session.switches.failStats ? kDedovResultFail : kDedovResultOk,
                                         S().userId};
        Delivery_PostCallback(kDedovUserStatsReceived, &result, sizeof result);
        return true;
    }
    bool StoreStats() override {
        ++g_Session.storeCalls;
        if (g_Session.switches.refuseStore) return false;
        Save();
        const UserStatsStored_t result{g_Session.appId, kDedovResultOk};
        Delivery_PostCallback(kDedovUserStatsStored, &result, sizeof result);
        return true;
    }
    bool SetAchievement(const char* name) override { return SetAchieved(name, true); }
    bool ClearAchievement(const char* name) override { return SetAchieved(name, false); }
    bool GetAchievement(const char* name, bool* achieved) override {
        auto found = S().achievements.find(name);
        if (found == S().achievements.end()) return false;
        *achieved = found->second;
        return true;
    }
    bool SetStat(const char* name, int32_t value) override { return SetValue(name, StatKind::Int, value); }
    bool SetStat(const char* name, float value) override { return SetValue(name, StatKind::Float, value); }
    bool GetStat(const char* name, int32_t* value) override {
        const Stat* stat = Find(name, StatKind::Int);
        if (stat == nullptr) return false;
        *value = static_cast<int32_t>(stat->value);
        return true;
    }
    bool GetStat(const char* name, float* value) override {
        const Stat* stat = Find(name, StatKind::Float);
        if (stat == nullptr) return false;
        *value = static_cast<float>(stat->value);
        return true;
    }
    bool UpdateAvgRateStat(const char* name, float count, double length) override {
        return length > 0.0 && SetValue(name, StatKind::Float, count / length);
    }
    bool ResetAllStats(bool achievementsToo) override {
        for (auto& [name, stat] : S().stats) stat.value = 0.0;
        if (achievementsToo)
            for (auto& [name, achieved] : S().achievements) achieved = false;
        return true;
    }
    DedovCallHandle FindLeaderboard(const char* name) override { return PostFind(name, false, 2, 1); }
    DedovCallHandle FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override {
        return PostFind(name, true, sort, display);
    }
    const char* GetLeaderboardName(DedovLeaderboardHandle board) override {
        const Board* found = BoardOf(board);
        return found != nullptr ? found->name.c_str() : "";
    }
    DedovCallHandle UploadLeaderboardScore(DedovLeaderboardHandle handle, int32_t method, int32_t score,
                                           const int32_t* details, int32_t detailCount) override {
        Board* board = BoardOf(handle);
        if (board == nullptr) return 0;
        LeaderboardScoreUploaded_t result{1, handle, score, 0, 0, RankOf(*board)};
        auto mine = std::find_if(board->entries.begin(), board->entries.end(),
                                 [](const BoardEntry& e) { return e.user == S().userId; });
        const bool better = mine == board->entries.end() || method != kDedovUploadKeepBest ||
                            (board->sort == 1 ? score < mine->score : score > mine->score);
        if (better) {
            if (mine == board->entries.end()) {
                board->entries.push_back(BoardEntry{S().userId});
                mine = board->entries.end() - 1;
            }
            mine->score = score;
            mine->details.assign(details, details + std::clamp(detailCount, 0, kDedovMaxDetails));
            SortBoard(*board);
            result.scoreChanged = 1;
            Save();
        }
        result.globalRankNew = RankOf(*board);
        return Delivery_PostCallResult(kDedovLeaderboardScoreUploaded, &result, sizeof result);
    }
    DedovCallHandle DownloadLeaderboardEntries(DedovLeaderboardHandle handle, int32_t type, int32_t start,
                                               int32_t end) override {
        const Board* board = BoardOf(handle);
        if (board == nullptr) return 0;
        int32_t first = start, last = end;
        if (type == kDedovRequestAroundUser) {
            const int32_t rank = RankOf(*board);
            first = rank + start;
            last = rank + end;
        }
        std::vector<LeaderboardEntry_t> entries;
        std::vector<std::vector<int32_t>> details;
        for (size_t i = 0; i < board->entries.size(); ++i) {
            const BoardEntry& entry = board->entries[i];
            const auto rank = static_cast<int32_t>(i + 1);
            const bool wanted = type == kDedovRequestFriends ? entry.user == S().userId : rank >= first && rank <= last;
            if (!wanted) continue;
            entries.push_back(LeaderboardEntry_t{entry.user, rank, entry.score,
                                                 static_cast<int32_t>(entry.details.size()), 0});
            details.push_back(entry.details);
        }
        g_Session.downloads.push_back(std::move(entries));
        g_Session.downloadDetails.push_back(std::move(details));
        const LeaderboardScoresDownloaded_t result{handle, g_Session.downloads.size(),
                                                  static_cast<int32_t>(g_Session.downloads.back().size())};
        return Delivery_PostCallResult(kDedovLeaderboardScoresDownloaded, &result, sizeof result);
    }
    bool GetDownloadedLeaderboardEntry(DedovEntriesHandle handle, int32_t index, LeaderboardEntry_t* entry,
                                       int32_t* details, int32_t maxDetails) override {
        if (handle == 0 || handle > g_Session.downloads.size()) return false;
        const auto& entries = g_Session.downloads[handle - 1];
        if (index < 0 || static_cast<size_t>(index) >= entries.size()) return false;
        *entry = entries[static_cast<size_t>(index)];
        const auto& words = g_Session.downloadDetails[handle - 1][static_cast<size_t>(index)];
        for (int32_t i = 0; i < maxDetails && static_cast<size_t>(i) < words.size(); ++i) details[i] = words[i];
        return true;
    }

private:
    static bool SetAchieved(const char* name, bool achieved) {
        auto found = S().achievements.find(name);
        if (found == S().achievements.end()) return false;
        found->second = achieved;
        return true;
    }
    static Stat* Find(const char* name, StatKind kind) {
        auto found = S().stats.find(name);
        return found != S().stats.end() && found->second.kind == kind ? &found->second : nullptr;
    }
    static bool SetValue(const char* name, StatKind kind, double value) {
        Stat* stat = Find(name, kind);
        if (stat == nullptr) return false;
        stat->value = value;
        return true;
    }
    static int32_t RankOf(const Board& board) {
        for (size_t i = 0; i < board.entries.size(); ++i)
            if (board.entries[i].user == S().userId) return static_cast<int32_t>(i + 1);
        return 0;
    }
    static DedovCallHandle PostFind(const char* name, bool create, int32_t sort, int32_t display) {
        ++g_Session.findCalls;
        DedovLeaderboardHandle handle = g_Session.switches.boardsMissing ? 0 : HandleOfName(name);
        if (handle == 0 && create && !g_Session.switches.boardsMissing) {
            S().boards.push_back(Board{.name = name, .sort = sort, .display = display});
            handle = S().boards.size();
        }
        const LeaderboardFindResult_t result{handle, static_cast<uint8_t>(handle != 0 ? 1 : 0)};
        return Delivery_PostCallResult(kDedovLeaderboardFindResult, &result, sizeof result);
    }
};

// A shared file's content handle: fixed by its name, never 0.
uint64_t ShareHandle(const std::string& name) { return std::hash<std::string>{}(name) | 1; }

class RemoteStorage final : public IDedovRemoteStorage {
public:
    bool IsCloudEnabledForApp() override { return true; }
    bool IsCloudEnabledForAccount() override { return true; }
    bool GetQuota(uint64_t* total, uint64_t* available) override {
        uint64_t used = 0;
        for (const auto& [name, text] : S().cloud) used += text.size();
        *total = kQuota;
        *available = used < kQuota ? kQuota - used : 0;
        return true;
    }
    bool FilePersisted(const char* name) override { return FileExists(name); }
    bool FileWrite(const char* name, const void* data, int32_t size) override {
        if (size < 0) return false;
        S().cloud[name].assign(static_cast<const char*>(data), static_cast<size_t>(size));
        Save();
        return true;
    }
    int32_t FileRead(const char* name, void* data, int32_t size) override {
        auto found = S().cloud.find(name);
        if (found == S().cloud.end() || size <= 0) return 0;
        const size_t count = std::min(found->second.size(), static_cast<size_t>(size));
        std::memcpy(data, found->second.data(), count);
        return static_cast<int32_t>(count);
    }
    bool FileForget(const char* name) override { return FileExists(name); }
    bool FileDelete(const char* name) override {
        const bool erased = S().cloud.erase(name) > 0;
        if (erased) Save();
        return erased;
    }
    bool FileExists(const char* name) override { return S().cloud.count(name) > 0; }
    int32_t GetFileSize(const char* name) override {
        auto found = S().cloud.find(name);
        return found != S().cloud.end() ? static_cast<int32_t>(found->second.size()) : 0;
    }
    bool SetSyncPlatforms(const char* name, int32_t) override { return FileExists(name); }
    // The content handle of a shared cloud file: its contents land at the location.
    DedovCallHandle UGCDownloadToLocation(uint64_t content, const char* location, uint32_t) override {
        RemoteStorageDownloadUGCResult_t result{};
        result.result = kDedovResultFail;
        result.file = content;
        result.appId = g_Session.appId;
        for (const auto& [name, text] : S().cloud) {
            if (ShareHandle(name) != content) continue;
            if (FileReplacement_WriteWhole(location, text.data(), text.size()).empty()) result.result = kDedovResultOk;
            result.sizeInBytes = static_cast<int32_t>(text.size());
            std::snprintf(result.fileName, sizeof result.fileName, "%s", name.c_str());
        }
        return Delivery_PostCallResult(kDedovDownloadUGCResult, &result, sizeof result);
    }
    DedovCallHandle FileShare(const char* name) override {
        RemoteStorageFileShareResult_t result{};
        result.result = FileExists(name) && !g_Session.switches.failShares ? kDedovResultOk : kDedovResultFail;
        result.ugcHandle = FileExists(name) ? ShareHandle(name) : 0;
        std::snprintf(result.fileName, sizeof result.fileName, "%s", name);
        return Delivery_PostCallResult(kDedovFileShareResult, &result, sizeof result);
    }
    DedovCallHandle PublishWorkshopFile(const char* file, const char*, uint32_t, const char*, const char*, int32_t,
                                        int32_t) override {
        ++g_Session.publishCalls;
        const RemoteStoragePublishFileResult_t result{FileExists(file) ? kDedovResultOk : kDedovResultFail,
                                                      static_cast<uint64_t>(g_Session.publishCalls), 0};
        return Delivery_PostCallResult(kDedovPublishFileResult, &result, sizeof result);
    }

private:
    static constexpr uint64_t kQuota = 100ull * 1024 * 1024;
};

class Screenshots final : public IDedovScreenshots {
public:
    void HookScreenshots(bool hook) override { g_Session.screenshotsHooked = hook; }
    DedovScreenshotHandle AddScreenshotToLibrary(const char*, const char*, int32_t, int32_t) override {
        return g_Session.nextScreenshot++;
    }
};

// A subscribed item is installed at once in "workshop/<id>" beside the state file.
std::string ItemFolder(uint64_t item) {
    const size_t slash = g_Session.path.rfind('/');
    const std::string base = slash == std::string::npos ? std::string(".") : g_Session.path.substr(0, slash);
    return base + "/workshop/" + std::to_string(item);
}

class UGC final : public IDedovUGC {
public:
    uint32_t GetNumSubscribedItems() override { return static_cast<uint32_t>(S().subscribed.size()); }
    uint32_t GetSubscribedItems(uint64_t* items, uint32_t maxEntries) override {
        uint32_t count = 0;
        for (; count < maxEntries && count < S().subscribed.size(); ++count) items[count] = S().subscribed[count];
        return count;
    }
    bool GetItemInstallInfo(uint64_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                            bool* legacyItem) override {
        if (!Subscribed(item)) return false;
        *sizeOnDisk = 0;
        *legacyItem = false;
        std::snprintf(folder, folderSize, "%s", ItemFolder(item).c_str());
        return true;
    }
    bool GetItemUpdateInfo(uint64_t item, bool* needsUpdate, bool* isDownloading, uint64_t* bytesDownloaded,
                           uint64_t* bytesTotal) override {
        if (!Subscribed(item)) return false;
        *needsUpdate = false;
        *isDownloading = false;
        *bytesDownloaded = 0;
        *bytesTotal = 0;
        return true;
    }
    DedovCallHandle SubscribeItem(uint64_t item) override {
        if (!Subscribed(item)) {
            S().subscribed.push_back(item);
            std::filesystem::create_directories(ItemFolder(item));
            Save();
        }
        const RemoteStoragePublishedFileSubscribed_t subscribed{item, g_Session.appId};
        Delivery_PostCallback(kDedovItemSubscribed, &subscribed, sizeof subscribed);
        const ItemInstalled_t installed{g_Session.appId, item};
        Delivery_PostCallback(kDedovItemInstalled, &installed, sizeof installed);
        const RemoteStorageSubscribePublishedFileResult_t result{kDedovResultOk, item};
        return Delivery_PostCallResult(kDedovSubscribeItemResult, &result, sizeof result);
    }
    DedovCallHandle UnsubscribeItem(uint64_t item) override {
        const bool was = std::erase(S().subscribed, item) > 0;
        if (was) Save();
        const RemoteStorageUnsubscribePublishedFileResult_t result{was ? kDedovResultOk : kDedovResultFail, item};
        return Delivery_PostCallResult(kDedovUnsubscribeItemResult, &result, sizeof result);
    }

    DedovCallHandle CreateItem(uint32_t consumerAppId, int32_t) override {
        CreateItemResult_t result{kDedovResultFail, 0, 0};
        if (consumerAppId == g_Session.appId) {
            result.result = kDedovResultOk;
            result.publishedFileId = g_Session.nextItem++;
            g_Session.items[result.publishedFileId] = WorkshopItem{};
        }
        return Delivery_PostCallResult(kDedovCreateItemResult, &result, sizeof result);
    }
    uint64_t StartItemUpdate(uint32_t consumerAppId, uint64_t item) override {
        if (consumerAppId != g_Session.appId || g_Session.items.count(item) == 0) return 0;
        const uint64_t handle = item * 100 + g_Session.updates.size() + 1;
        g_Session.updates[handle] = ItemUpdate{item, g_Session.items[item]};
        return handle;
    }
    bool SetItemTitle(uint64_t update, const char* title) override {
        ItemUpdate* u = Update(update);
        return u != nullptr && (u->changes.title = title, true);
    }
    bool SetItemDescription(uint64_t update, const char* description) override {
        ItemUpdate* u = Update(update);
        return u != nullptr && (u->changes.description = description, true);
    }
    bool SetItemVisibility(uint64_t update, int32_t visibility) override {
        ItemUpdate* u = Update(update);
        return u != nullptr && visibility >= 0 && visibility <= 2 && (u->changes.visibility = visibility, true);
    }
    bool SetItemTags(uint64_t update, const DedovStringArray* tags) override {
        ItemUpdate* u = Update(update);
        if (u == nullptr) return false;
        u->changes.tags.assign(tags->strings, tags->strings + tags->count);
        return true;
    }
    bool SetItemContent(uint64_t update, const char* folder) override {
        ItemUpdate* u = Update(update);
        return u != nullptr && (u->changes.content = folder, true);
    }
    bool SetItemPreview(uint64_t update, const char* file) override {
        ItemUpdate* u = Update(update);
        return u != nullptr && (u->changes.preview = file, true);
    }
    DedovCallHandle SubmitItemUpdate(uint64_t update, const char*) override {
        ItemUpdate* u = Update(update);
        SubmitItemUpdateResult_t result{kDedovResultFail, 0};
        if (u != nullptr) {
            g_Session.items[u->item] = u->changes;
            u->submitted = true;
            result.result = kDedovResultOk;
        }
        return Delivery_PostCallResult(kDedovSubmitItemUpdateResult, &result, sizeof result);
    }
    int32_t GetItemUpdateProgress(uint64_t update, uint64_t* processed, uint64_t* total) override {
        ItemUpdate* u = Update(update);
        *processed = 0;
        *total = 0;
        if (u == nullptr) return 0;
        *total = u->changes.title.size() + u->changes.description.size();
        *processed = u->submitted ? *total : 0;
        return u->submitted ? 5 : 1;
    }

    uint64_t CreateQueryUserUGCRequest(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) override {
        return NewQuery();
    }
    uint64_t CreateQueryAllUGCRequest(int32_t, int32_t, uint32_t, uint32_t, uint32_t) override { return NewQuery(); }
    bool SetCloudFileNameFilter(uint64_t query, const char*) override { return Query(query) != nullptr; }
    bool SetMatchAnyTag(uint64_t query, bool) override { return Query(query) != nullptr; }
    bool SetSearchText(uint64_t query, const char* text) override {
        ItemQuery* q = Query(query);
        return q != nullptr && (q->searchText = text, true);
    }
    bool SetRankedByTrendDays(uint64_t query, uint32_t) override { return Query(query) != nullptr; }
    bool AddRequiredTag(uint64_t query, const char* tag) override {
        ItemQuery* q = Query(query);
        return q != nullptr && (q->requiredTags.push_back(tag), true);
    }
    bool AddExcludedTag(uint64_t query, const char* tag) override {
        ItemQuery* q = Query(query);
        return q != nullptr && (q->excludedTags.push_back(tag), true);
    }
    bool SetReturnLongDescription(uint64_t query, bool) override { return Query(query) != nullptr; }
    bool SetReturnTotalOnly(uint64_t query, bool totalOnly) override {
        ItemQuery* q = Query(query);
        return q != nullptr && (q->totalOnly = totalOnly, true);
    }
    bool SetAllowCachedResponse(uint64_t query, uint32_t) override { return Query(query) != nullptr; }
    DedovCallHandle SendQueryUGCRequest(uint64_t query) override {
        DedovUGCQueryCompleted_t result{query, kDedovResultFail, 0, 0, 0};
        if (ItemQuery* q = Query(query)) {
            q->results.clear();
            for (const auto& [id, item] : g_Session.items)
                if (Matches(*q, item)) q->results.push_back(id);
            result.result = kDedovResultOk;
            result.totalMatching = static_cast<uint32_t>(q->results.size());
            result.numResults = q->totalOnly ? 0 : result.totalMatching;
        }
        return Delivery_PostCallResult(kDedovUGCQueryCompleted, &result, sizeof result);
    }
    bool GetQueryUGCResult(uint64_t query, uint32_t index, DedovUGCDetails_t* details) override {
        ItemQuery* q = Query(query);
        if (q == nullptr || index >= q->results.size() || static_cast<int32_t>(index) == g_Session.failQueryResult)
            return false;
        Describe(q->results[index], details);
        return true;
    }
    bool ReleaseQueryUGCRequest(uint64_t query) override { return g_Session.queries.erase(query) > 0; }
    DedovCallHandle RequestUGCDetails(uint64_t item, uint32_t) override {
        auto result = std::make_unique<DedovUGCRequestUGCDetailsResult_t>();
        Describe(item, &result->details);
        return Delivery_PostCallResult(kDedovUGCRequestDetailsResult, result.get(), sizeof *result);
    }

private:
    static uint64_t NewQuery() {
        const uint64_t handle = g_Session.nextQuery++;
        g_Session.queries[handle] = ItemQuery{};
        return handle;
    }
    static ItemQuery* Query(uint64_t handle) {
        auto found = g_Session.queries.find(handle);
        return found != g_Session.queries.end() ? &found->second : nullptr;
    }
    static bool HasTag(const WorkshopItem& item, const std::string& tag) {
        return std::find(item.tags.begin(), item.tags.end(), tag) != item.tags.end();
    }
    static bool Matches(const ItemQuery& query, const WorkshopItem& item) {
        for (const std::string& tag : query.requiredTags)
            if (!HasTag(item, tag)) return false;
        for (const std::string& tag : query.excludedTags)
            if (HasTag(item, tag)) return false;
        return item.title.find(query.searchText) != std::string::npos;
    }
    static void Describe(uint64_t id, DedovUGCDetails_t* details) {
        std::memset(details, 0, sizeof *details);
        details->publishedFileId = id;
        auto found = g_Session.items.find(id);
        if (found == g_Session.items.end()) {
            details->result = kDedovResultFail;
            return;
        }
        const WorkshopItem& item = found->second;
        details->result = kDedovResultOk;
        details->creatorAppId = g_Session.appId;
        details->consumerAppId = g_Session.appId;
        details->ownerId = S().userId;
        details->visibility = item.visibility;
        details->acceptedForUse = 1;
        std::snprintf(details->title, sizeof details->title, "%s", item.title.c_str());
        std::snprintf(details->description, sizeof details->description, "%s", item.description.c_str());
        std::string tags;
        for (const std::string& tag : item.tags) tags += (tags.empty() ? "" : ",") + tag;
        std::snprintf(details->tags, sizeof details->tags, "%s", tags.c_str());
        details->score = 0.5f;
    }
    static ItemUpdate* Update(uint64_t handle) {
        auto found = g_Session.updates.find(handle);
        return found != g_Session.updates.end() ? &found->second : nullptr;
    }
    static bool Subscribed(uint64_t item) {
        return std::find(S().subscribed.begin(), S().subscribed.end(), item) != S().subscribed.end();
    }
};

bool Listed(const std::string& list, const char* word) {
    std::stringstream items(list);
    for (std::string item; std::getline(items, item, ',');)
        if (item == word) return true;
    return false;
}

}  // namespace

Session& CurrentSession() { return g_Session; }

uint64_t ShareHandleOf(const char* name) { return ShareHandle(name); }

Switches ReadSwitches() {
    Switches switches;
    const char* fail = std::getenv("DEDOV_LOCAL_FAIL");
    const std::string list = fail != nullptr ? fail : "";
    switches.failInit = Listed(list, "init");
    switches.failStats = Listed(list, "stats");
    switches.boardsMissing = Listed(list, "boards");
    switches.refuseStore = Listed(list, "store");
    switches.failShares = Listed(list, "shares");
    const char* delay = std::getenv("DEDOV_LOCAL_DELAY");
    switches.delayFrames = delay != nullptr ? std::atoi(delay) : 0;
    return switches;
}

void Save() {
    if (g_Session.path.empty()) return;
    const std::string failure = SaveState(g_Session.state, g_Session.path);
    if (!failure.empty()) std::fprintf(stderr, "dedov-local: cannot save the state: %s\n", failure.c_str());
}

IDedovClient* ClientInterface() {
    static Client client;
    return &client;
}
IDedovUser* UserInterface() {
    static User user;
    return &user;
}
IDedovFriends* FriendsInterface() {
    static Friends friends;
    return &friends;
}
IDedovUtils* UtilsInterface() {
    static Utils utils;
    return &utils;
}
IDedovUserStats* UserStatsInterface() {
    static UserStats stats;
    return &stats;
}
IDedovRemoteStorage* RemoteStorageInterface() {
    static RemoteStorage storage;
    return &storage;
}
IDedovScreenshots* ScreenshotsInterface() {
    static Screenshots screenshots;
    return &screenshots;
}
IDedovUGC* UGCInterface() {
    static UGC ugc;
    return &ugc;
}

}  // namespace dedov_local
