// The interface of the Dedov client library (`dedov_api.so`): its entry points,
// the interface objects they hand out, the result structures of asynchronous
// calls and callbacks, and the callback objects through which results come
// back. The runner and the stand-in library (dedov-local) are both built from
// this header with the same compiler, so the virtual tables agree.
#pragma once

#include <cstdint>

using DedovCallHandle = uint64_t;  // 0: the call could not be started
using DedovLeaderboardHandle = uint64_t;
using DedovEntriesHandle = uint64_t;
using DedovScreenshotHandle = uint32_t;

// Callback ids of the result structures.
inline constexpr int32_t kDedovUserStatsReceived = 1101;
// An id stands for one result structure. Results arrive through Run as a void pointer, so the
// compiler cannot tell when an id is paired with the wrong structure; the receiver must cast to
// the one that belongs to the id. Both sides of the library boundary compile these values in, so
// changing one means rebuilding both.
inline constexpr int32_t kDedovUserStatsStored = 1102;
inline constexpr int32_t kDedovUserAchievementStored = 1103;
inline constexpr int32_t kDedovLeaderboardFindResult = 1104;
inline constexpr int32_t kDedovLeaderboardScoresDownloaded = 1105;
inline constexpr int32_t kDedovLeaderboardScoreUploaded = 1106;
inline constexpr int32_t kDedovFileShareResult = 1307;
inline constexpr int32_t kDedovPublishFileResult = 1309;
inline constexpr int32_t kDedovSubscribeItemResult = 1313;
inline constexpr int32_t kDedovUnsubscribeItemResult = 1315;
inline constexpr int32_t kDedovDownloadUGCResult = 1317;
inline constexpr int32_t kDedovItemSubscribed = 1321;
inline constexpr int32_t kDedovItemUnsubscribed = 1322;
inline constexpr int32_t kDedovUGCQueryCompleted = 3401;
inline constexpr int32_t kDedovUGCRequestDetailsResult = 3402;
inline constexpr int32_t kDedovCreateItemResult = 3403;
inline constexpr int32_t kDedovSubmitItemUpdateResult = 3404;
inline constexpr int32_t kDedovItemInstalled = 3405;
inline constexpr int32_t kDedovGameOverlayActivated = 331;
inline constexpr int32_t kDedovScreenshotRequested = 2302;

// Result codes.
inline constexpr int32_t kDedovResultOk = 1;
// Success is 1 and failure is 2, so both are non-zero: a result has to be compared with
// kDedovResultOk, never tested as a truth value. A zero-filled structure matches none of these
// codes.
inline constexpr int32_t kDedovResultFail = 2;
inline constexpr int32_t kDedovResultInvalidParam = 8;

// A details array of this length takes 64 * 4 = 256 bytes. Lengths passed along with such an array
// count elements, not bytes.
inline constexpr int32_t kDedovMaxDetails = 64;

// The result structures cross the library boundary as raw memory, so field order, types and
// padding are all part of the interface. Where uint64_t is aligned to 8 bytes, 4 bytes of padding
// follow `result`, userId sits at 16 and the size is 24. Packing the structure or moving a field
// on one side only would make the other read wrong values.
struct UserStatsReceived_t {
    uint64_t gameId;
    int32_t result;
    uint64_t userId;
};
struct UserStatsStored_t {
    uint64_t gameId;
    int32_t result;
};
// The name starts right after the one-byte flag, at offset 9, and ends at 137; three bytes of
// padding then bring currentProgress to 140.
struct UserAchievementStored_t {
    uint64_t gameId;
    uint8_t groupAchievement;
    char achievementName[128];
    uint32_t currentProgress;
    uint32_t maxProgress;
};
struct LeaderboardFindResult_t {
    DedovLeaderboardHandle board;
    uint8_t found;
};
struct LeaderboardScoresDownloaded_t {
    DedovLeaderboardHandle board;
    DedovEntriesHandle entries;
    int32_t entryCount;
};
// The one-byte flags each cause padding: with 8-byte alignment `board` is at 8, `score` at 16,
// `scoreChanged` at 20 and the new rank at 24, for 32 bytes in all.
struct LeaderboardScoreUploaded_t {
    uint8_t success;
    DedovLeaderboardHandle board;
    int32_t score;
    uint8_t scoreChanged;
    int32_t globalRankNew;
    int32_t globalRankPrevious;
};
struct RemoteStorageFileShareResult_t {
    int32_t result;
    uint64_t ugcHandle;
    char fileName[260];
};
struct RemoteStoragePublishFileResult_t {
    int32_t result;
    uint64_t publishedFileId;
    uint8_t userNeedsToAcceptAgreement;
};
struct RemoteStorageSubscribePublishedFileResult_t {
    int32_t result;
    uint64_t publishedFileId;
};
struct RemoteStorageUnsubscribePublishedFileResult_t {
    int32_t result;
    uint64_t publishedFileId;
};
// fileName runs from offset 24 to 284 where uint64_t is aligned to 8, so 4 bytes of padding come
// before ownerId at 288.
struct RemoteStorageDownloadUGCResult_t {
    int32_t result;
    uint64_t file;
    uint32_t appId;
    int32_t sizeInBytes;
    char fileName[260];
    uint64_t ownerId;
};
struct RemoteStoragePublishedFileSubscribed_t {
    uint64_t publishedFileId;
    uint32_t appId;
};
struct RemoteStoragePublishedFileUnsubscribed_t {
    uint64_t publishedFileId;
    uint32_t appId;
};
// The application id comes first here, while the subscribed and unsubscribed structures start with
// the item id. Code that treats the three alike must go by field name, not by position.
struct ItemInstalled_t {
    uint32_t appId;
    uint64_t publishedFileId;
};
struct CreateItemResult_t {
    int32_t result;
    uint64_t publishedFileId;
    uint8_t userNeedsToAcceptAgreement;
};
struct SubmitItemUpdateResult_t {
    int32_t result;
    uint8_t userNeedsToAcceptAgreement;
};
// Nearly 10 KB with its text arrays held inline: description alone is 8000 bytes and, with 8-byte
// alignment, the whole is 9776. Think twice before placing several on a small stack. The texts
// live in the structure itself, so a copy of it keeps them without further allocation.
struct DedovUGCDetails_t {
    uint64_t publishedFileId;
    int32_t result;
    int32_t fileType;
    uint32_t creatorAppId;
    uint32_t consumerAppId;
    char title[129];
    char description[8000];
    uint64_t ownerId;
    uint32_t timeCreated;
    uint32_t timeUpdated;
    uint32_t timeAddedToUserList;
    int32_t visibility;
    uint8_t banned;
    uint8_t acceptedForUse;
    uint8_t tagsTruncated;
    char tags[1025];
    uint64_t file;
    uint64_t previewFile;
    char fileName[260];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[256];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};
// Carries the query handle along with the counts, so a receiver can go straight on to
// GetQueryUGCResult with `query` and an index below numResults. totalMatching is a separate count
// and is not the bound for that index.
struct DedovUGCQueryCompleted_t {
    uint64_t query;
    int32_t result;
    uint32_t numResults;
    uint32_t totalMatching;
    uint8_t cachedData;
};
// Holds the full details by value, unlike DedovUGCQueryCompleted_t, which gives only a handle and
// counts.
struct DedovUGCRequestUGCDetailsResult_t {
    DedovUGCDetails_t details;
    uint8_t cachedData;
};
// A plain view: it owns neither the pointer array nor the strings, so whoever fills it must keep
// both alive while it is in use. `count` is the number of strings.
struct DedovStringArray {
    const char** strings;
    int32_t count;
};
struct GameOverlayActivated_t {
    uint8_t active;
};
// Has one byte of content, so its size is 1 and the receiver learns nothing beyond the fact that
// the callback came.
struct ScreenshotRequested_t {
    uint8_t unused;
};

// One downloaded leaderboard entry.
struct LeaderboardEntry_t {
    // The detail values are not stored here. GetDownloadedLeaderboardEntry has a separate array
    // for them, and this structure holds only their number.
    uint64_t userId;
    int32_t globalRank;
    int32_t score;
    int32_t detailCount;
    uint64_t ugcHandle;
};

// The base of every callback and call-result object. The library calls Run on
// the thread that calls DedovAPI_RunCallbacks.
class CCallbackBase {
public:
    static constexpr uint8_t kRegistered = 1;

    // The order of these virtual functions is the order of the table slots the library calls
    // through, so inserting, removing or swapping one needs both sides rebuilt. The two Run forms
    // are separate slots and a concrete class must define both. This one also carries a failure
    // flag and the call's handle, for results tied to one call.
    virtual void Run(void* param, bool ioFailure, DedovCallHandle call) = 0;
    virtual void Run(void* param) = 0;
    virtual int32_t GetCallbackSizeBytes() = 0;

    // Bits, of which kRegistered is 1. It starts clear, so a new object counts as not registered.
    uint8_t flags = 0;
    int32_t callbackId = 0;

protected:
    // Protected and not virtual: nothing can delete an object through this base, and the
    // destructor adds no slots to the virtual table. The lifetime is left to the derived class,
    // and the object has to outlive its registration, since the library is given only a pointer.
    ~CCallbackBase() = default;
};

// Sort methods and display types of a leaderboard; upload methods; request types.
inline constexpr int32_t kDedovSortAscending = 1;
inline constexpr int32_t kDedovSortDescending = 2;
inline constexpr int32_t kDedovUploadKeepBest = 1;
inline constexpr int32_t kDedovRequestGlobal = 0;
inline constexpr int32_t kDedovRequestAroundUser = 1;
inline constexpr int32_t kDedovRequestFriends = 2;

using DedovWarningHook = void (*)(int32_t severity, const char* text);

// Like the other interfaces here it has no virtual destructor, so a pointer to it must never be
// deleted by the caller. Its functions are reached through the virtual table, whose slots follow
// the declaration order.
class IDedovClient {
public:
    // The hook is a bare function pointer with no user argument, so any state it needs has to be
    // reachable some other way, such as through a global.
    virtual void SetWarningMessageHook(DedovWarningHook hook) = 0;
};

class IDedovUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual uint64_t GetDedovID() = 0;
};

class IDedovFriends {
public:
    virtual const char* GetPersonaName() = 0;
    virtual const char* GetFriendPersonaName(uint64_t userId) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
};

class IDedovUtils {
public:
    virtual uint32_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;
};

class IDedovUserStats {
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool StoreStats() = 0;
    virtual bool SetAchievement(const char* name) = 0;
    // The return value and *achieved are two separate answers; look at the first before relying on
    // the second.
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    // The argument's type picks the overload: 5 goes to the int32_t form and 5.0f to the float
    // form. A double such as 5.0 is ambiguous and does not compile, so it needs an explicit cast.
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    // Pointers do not convert between int32_t and float, so the type of the variable passed
    // decides which form is called.
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    // The handle returned is what DedovAPI_RegisterCallResultFn takes to connect a callback object
    // with this call. A result of 0 means that no call is running, so there is nothing to register
    // and the caller must handle the failure at once.
    virtual DedovCallHandle FindLeaderboard(const char* name) = 0;
    virtual DedovCallHandle FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
    virtual const char* GetLeaderboardName(DedovLeaderboardHandle board) = 0;
    // details and detailCount go together, with the count in elements.
    virtual DedovCallHandle UploadLeaderboardScore(DedovLeaderboardHandle board, int32_t method, int32_t score,
                                                   const int32_t* details, int32_t detailCount) = 0;
    virtual DedovCallHandle DownloadLeaderboardEntries(DedovLeaderboardHandle board, int32_t requestType,
                                                       int32_t start, int32_t end) = 0;
    // Fills two separate outputs, the entry and the details array. maxDetails must be no larger
    // than the array that `details` points to.
    virtual bool GetDownloadedLeaderboardEntry(DedovEntriesHandle entries, int32_t index, LeaderboardEntry_t* entry,
                                               int32_t* details, int32_t maxDetails) = 0;
};

class IDedovRemoteStorage {
public:
    virtual bool IsCloudEnabledForApp() = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool GetQuota(uint64_t* total, uint64_t* available) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    // Sizes are int32_t here and in FileRead, so one call can describe at most 2147483647 bytes; a
    // larger size_t has to be refused before it is narrowed.
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
    virtual DedovCallHandle FileShare(const char* name) = 0;
    virtual DedovCallHandle UGCDownloadToLocation(uint64_t content, const char* location, uint32_t priority) = 0;
    virtual DedovCallHandle PublishWorkshopFile(const char* file, const char* preview, uint32_t consumerAppId,
                                                const char* title, const char* description, int32_t visibility,
                                                int32_t fileType) = 0;
};

class IDedovScreenshots {
public:
    virtual void HookScreenshots(bool hook) = 0;
    virtual DedovScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                         int32_t height) = 0;
};

// Workshop items: subscriptions and their install state.
class IDedovUGC {
public:
    virtual uint32_t GetNumSubscribedItems() = 0;
    // The array belongs to the caller and maxEntries counts items, not bytes: room for 10 items is
    // 80 bytes. GetNumSubscribedItems gives the number to size it by.
    virtual uint32_t GetSubscribedItems(uint64_t* items, uint32_t maxEntries) = 0;
    virtual bool GetItemInstallInfo(uint64_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    bool* legacyItem) = 0;
    virtual bool GetItemUpdateInfo(uint64_t item, bool* needsUpdate, bool* isDownloading, uint64_t* bytesDownloaded,
                                   uint64_t* bytesTotal) = 0;
    virtual DedovCallHandle SubscribeItem(uint64_t item) = 0;
    virtual DedovCallHandle UnsubscribeItem(uint64_t item) = 0;
    virtual DedovCallHandle CreateItem(uint32_t consumerAppId, int32_t fileType) = 0;
    // Opens an update. The value returned is the `update` that the SetItem functions,
    // SubmitItemUpdate and GetItemUpdateProgress take. It is a plain uint64_t, as are item ids,
    // query handles and call handles, so the compiler does not notice when one is passed for
    // another.
    virtual uint64_t StartItemUpdate(uint32_t consumerAppId, uint64_t item) = 0;
    virtual bool SetItemTitle(uint64_t update, const char* title) = 0;
    virtual bool SetItemDescription(uint64_t update, const char* description) = 0;
    virtual bool SetItemVisibility(uint64_t update, int32_t visibility) = 0;
    virtual bool SetItemTags(uint64_t update, const DedovStringArray* tags) = 0;
    virtual bool SetItemContent(uint64_t update, const char* folder) = 0;
    virtual bool SetItemPreview(uint64_t update, const char* file) = 0;
    virtual DedovCallHandle SubmitItemUpdate(uint64_t update, const char* changeNote) = 0;
    // The update's status (0 invalid .. 5 committing); bytes processed and in all.
    virtual int32_t GetItemUpdateProgress(uint64_t update, uint64_t* processed, uint64_t* total) = 0;
    // accountId is 32 bits wide while GetDedovID returns 64, so passing that id directly silently
    // keeps only its low half. The value returned is a query handle, to be set up with the filter
    // functions before SendQueryUGCRequest.
    virtual uint64_t CreateQueryUserUGCRequest(uint32_t accountId, int32_t listType, int32_t matchType,
                                               int32_t sortOrder, uint32_t creatorAppId, uint32_t consumerAppId,
                                               uint32_t page) = 0;
    virtual uint64_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchType, uint32_t creatorAppId,
                                              uint32_t consumerAppId, uint32_t page) = 0;
    virtual bool SetCloudFileNameFilter(uint64_t query, const char* name) = 0;
    virtual bool SetMatchAnyTag(uint64_t query, bool matchAny) = 0;
    virtual bool SetSearchText(uint64_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(uint64_t query, uint32_t days) = 0;
    virtual bool AddRequiredTag(uint64_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(uint64_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(uint64_t query, bool longDescription) = 0;
    virtual bool SetReturnTotalOnly(uint64_t query, bool totalOnly) = 0;
    virtual bool SetAllowCachedResponse(uint64_t query, uint32_t maxAgeSeconds) = 0;
    // Takes the query handle and returns a different one, for the call itself. Results are read
    // with the query handle, so it has to be kept until they have been fetched and only then given
    // to ReleaseQueryUGCRequest.
    virtual DedovCallHandle SendQueryUGCRequest(uint64_t query) = 0;
    virtual bool GetQueryUGCResult(uint64_t query, uint32_t index, DedovUGCDetails_t* details) = 0;
    virtual bool ReleaseQueryUGCRequest(uint64_t query) = 0;
    virtual DedovCallHandle RequestUGCDetails(uint64_t item, uint32_t maxAgeSeconds) = 0;
};

// The entry points, in the order the runner resolves them.
extern "C" {
using DedovAPI_InitFn = bool (*)();
using DedovAPI_RunCallbacksFn = void (*)();
using DedovAPI_ShutdownFn = void (*)();
using DedovClientFn = IDedovClient* (*)();
using DedovFriendsFn = IDedovFriends* (*)();
using DedovRemoteStorageFn = IDedovRemoteStorage* (*)();
using DedovScreenshotsFn = IDedovScreenshots* (*)();
using DedovUserFn = IDedovUser* (*)();
using DedovUserStatsFn = IDedovUserStats* (*)();
using DedovUtilsFn = IDedovUtils* (*)();
using DedovUGCFn = IDedovUGC* (*)();
using DedovAPI_RegisterCallbackFn = void (*)(CCallbackBase* callback, int32_t callbackId);
using DedovAPI_UnregisterCallbackFn = void (*)(CCallbackBase* callback);
using DedovAPI_RegisterCallResultFn = void (*)(CCallbackBase* callback, DedovCallHandle call);
using DedovAPI_UnregisterCallResultFn = void (*)(CCallbackBase* callback, DedovCallHandle call);
}

// The name has no slash, so dlopen would look for it along the loader's search path and not simply
// in the working directory.
inline constexpr const char* kDedovLibraryName = "dedov_api.so";
