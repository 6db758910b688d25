/*
 * Connects scripts to the library's user-made content: subscriptions, downloads, publishing and
 * searches. Calls that take time return a request id, or -1 if nothing was started, and create a
 * handler that waits for the library's answer, posts it as an asynchronous event map under that id
 * and deletes itself. Calls answered at once return their result directly or fill a map or list
 * supplied by the caller. Separately, a listener living from Init to Shutdown reports subscription
 * changes and adds the folders of installed items to the save allow list, after checking each
 * path.
 */
#include "store/internal/DedovWorkshop.h"

#include "code/EventNumbers.h"
#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/TaggedValue.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"
#include "store/DedovClient.h"
#include "store/internal/DedovModules.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts bytes without the terminator, so a name of 1023 bytes is accepted and one of 1024 is
// refused.
constexpr size_t kMaxDestination = 1023;
// Measured after trailing separators are removed: "/mods/a" has 7 characters and is refused,
// "/mods/ab" has 8 and passes this test.
constexpr size_t kShortestItemFolder = 8;

// Both the table entry and the interface it returns can be null, and callers see either case as a
// null pointer.
IDedovUGC* Ugc() { return Dedov_Api().ugc != nullptr ? Dedov_Api().ugc() : nullptr; }

bool IsRunningApp(uint32_t appId) {
    IDedovUtils* utils = Dedov_Utils();
    return utils != nullptr && utils->GetAppID() == appId;
}

void PostItemMap(const char* eventType, int32_t requestId, int32_t result, uint64_t item) {
    // Each pair takes three arguments: key, number and text, with a null text marking a number.
    // The leading count must agree with the pairs that follow.
    const int32_t map = DsMap_CreateFromPairs(3, "event_type", 0.0, eventType, "id", static_cast<double>(requestId),
                                              nullptr, "result", static_cast<double>(result), nullptr);
    // Added separately as a 64-bit integer because the pair list carries numbers as doubles, which
    // hold whole numbers exactly only up to 2^53. The other handlers treat their 64-bit ids the
    // same way.
    DsMapIndex_AddInt64(map, "published_file_id", static_cast<int64_t>(item));
    AsyncEvent_Post(map, kAsyncDedov);
}

class CUGCCallbacks {
public:
    CUGCCallbacks() {
        m_subscribed.Register(this, &CUGCCallbacks::OnItemSubscribed);
        m_unsubscribed.Register(this, &CUGCCallbacks::OnItemUnsubscribed);
        m_installed.Register(this, &CUGCCallbacks::OnItemInstalled);
    }

private:
    void OnItemSubscribed(RemoteStoragePublishedFileSubscribed_t* result) {
        // Items of other applications are ignored. If the utilities interface is missing,
        // IsRunningApp is false and the event is dropped as well.
        if (IsRunningApp(result->appId))
            g_NormalConsole->Output("Dedov UGC - an item was subscribed (%ld)\n", static_cast<long>(result->publishedFileId));
    }
    void OnItemUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* result) {
        if (IsRunningApp(result->appId))
            g_NormalConsole->Output("Dedov UGC - an item was unsubscribed (%ld)\n",
                                    static_cast<long>(result->publishedFileId));
    }
    void OnItemInstalled(ItemInstalled_t* result) {
        if (!IsRunningApp(result->appId)) return;
        g_NormalConsole->Output("DedovUGC - an item was installed (%lx)\n", static_cast<unsigned long>(result->publishedFileId));
        // The folder is registered before the event is posted, so a script reacting to
        // "ugc_item_installed" finds that step already done.
        DedovUGC_RegisterItemFolder(result->publishedFileId);
        const int32_t map = DsMap_CreateFromPairs(1, "event_type", 0.0, "ugc_item_installed");
        DsMapIndex_AddInt64(map, "published_file_id", static_cast<int64_t>(result->publishedFileId));
        AsyncEvent_Post(map, kAsyncDedov);
    }

    CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t, kDedovItemSubscribed> m_subscribed;
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t, kDedovItemUnsubscribed> m_unsubscribed;
    CCallback<CUGCCallbacks, ItemInstalled_t, kDedovItemInstalled> m_installed;
};

CUGCCallbacks* g_Callbacks = nullptr;

// One subscription change: its result posted under the request id.
template <class Result, int32_t Id>
class CItemResultHandler final : public DedovRequestHandler {
public:
    // Must be created with new, since OnResult ends in delete this; nobody keeps the pointer. Only
    // the address of eventType is stored, so the text has to outlive the call, as the string
    // literals passed here do.
    CItemResultHandler(const char* eventType, int32_t requestId, DedovCallHandle call)
        : m_eventType(eventType), m_requestId(requestId) {
        m_result.Set(call, this, &CItemResultHandler::OnResult);
    }

private:
    void OnResult(Result* result, bool ioFailure) {
        // A transport failure is reported as result 0, whatever the structure says, so scripts
        // have one field to check.
        PostItemMap(m_eventType, m_requestId, ioFailure ? 0 : result->result, result->publishedFileId);
        // Has to be the last statement, because the members, m_result included, are gone after it.
        delete this;
    }
    const char* m_eventType;
    int32_t m_requestId;
    CCallResult<CItemResultHandler, Result, Id> m_result;
};

using CSubscribeItemResultHandler =
    CItemResultHandler<RemoteStorageSubscribePublishedFileResult_t, kDedovSubscribeItemResult>;
using CUnsubscribeItemResultHandler =
    CItemResultHandler<RemoteStorageUnsubscribePublishedFileResult_t, kDedovUnsubscribeItemResult>;

// Waits for one download. It keeps its own copy of the destination because the caller's text may
// no longer exist when the answer comes, and reports that name as it was given, not the resolved
// path.
class CUGCDownloadResultHandler final : public DedovRequestHandler {
public:
    CUGCDownloadResultHandler(int32_t requestId, std::string destination, DedovCallHandle call)
        : m_requestId(requestId), m_destination(std::move(destination)) {
        m_result.Set(call, this, &CUGCDownloadResultHandler::OnResult);
    }

private:
    void OnResult(RemoteStorageDownloadUGCResult_t* result, bool ioFailure) {
        // One zeroed byte more than the field guarantees a terminator even when the name fills the
        // field completely.
        char original[sizeof result->fileName + 1] = {};
        std::memcpy(original, result->fileName, sizeof result->fileName);
        const int32_t map = DsMap_CreateFromPairs(
            5, "event_type", 0.0, "ugc_download", "id", static_cast<double>(m_requestId), nullptr, "result",
            static_cast<double>(ioFailure ? 0 : result->result), nullptr, "original_filename", 0.0, original,
            "dest_filename", 0.0, m_destination.c_str());
        DsMapIndex_AddInt64(map, "ugc_handle", static_cast<int64_t>(result->file));
        AsyncEvent_Post(map, kAsyncDedov);
        delete this;
    }
    int32_t m_requestId;
    std::string m_destination;
    CCallResult<CUGCDownloadResultHandler, RemoteStorageDownloadUGCResult_t, kDedovDownloadUGCResult> m_result;
};

std::vector<uint64_t> SubscribedItems(IDedovUGC* ugc) {
    std::vector<uint64_t> items(ugc->GetNumSubscribedItems());
    if (items.empty()) return items;
    // The library may write fewer ids than it first counted. Shrinking to the returned number
    // drops the unused zeros: room for 5 with 3 written leaves 3 items.
    items.resize(ugc->GetSubscribedItems(items.data(), static_cast<uint32_t>(items.size())));
    return items;
}

// Reduces "/mods//" to "/mods" but keeps the last remaining character, so "/" stays "/" and can
// still be recognised as the root.
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

// Decides whether a folder may join the save allow list. A null, empty or relative path, the root,
// a path below the minimum length and the home folder itself are refused; folders beneath home are
// not refused on that ground.
bool DedovUGC_FolderMayBeOpened(const char* folder) {
    const std::string path = WithoutTrailingSeparators(folder != nullptr ? folder : "");
    if (path.empty() || path.front() != '/' || path == "/" || path.size() < kShortestItemFolder) return false;
    const char* home = std::getenv("HOME");
    // Both sides are trimmed before comparing, so "/home/player/" matches a HOME of
    // "/home/player". With HOME unset or empty there is nothing to compare and the earlier tests
    // decide alone.
    return home == nullptr || *home == '\0' || path != WithoutTrailingSeparators(home);
}

// Looks up where an item is installed and lets the game use that folder through the save allow
// list. Items without install information are skipped silently; Init and the install callback both
// come through here.
void DedovUGC_RegisterItemFolder(uint64_t item) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return;
    uint64_t size = 0;
    char folder[1024] = {};
    bool legacy = false;
    if (!ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &legacy)) return;
    folder[sizeof folder - 1] = '\0';
    std::string path = folder;
    // For a legacy item the last component is cut off to get the containing folder:
    // "/w/items/a.bin" becomes "/w/items". Without a separator the path becomes empty, which the
    // check below refuses.
    if (legacy) {
        const size_t separator = path.find_last_of("/\\");
        path = separator == std::string::npos ? std::string() : path.substr(0, separator);
    }
    g_NormalConsole->Output("Workshop Item path: %s\n", path.c_str());
    if (!DedovUGC_FolderMayBeOpened(path.c_str())) {
        g_NormalConsole->Output("Workshop Item path refused: %s\n", path.c_str());
        return;
    }
    // The same item can be registered at Init and again when an update is installed, so the list
    // is asked first.
    if (!AllowList_ContainsPrefix(SaveAllowList, path.c_str())) AllowList_Add(&SaveAllowList, path.c_str(), true);
}

// Registers the listener first, then handles the items already subscribed, for which no install
// callback need come in this run.
void DedovUGC_Init() {
    g_Callbacks = new CUGCCallbacks();
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return;
    const std::vector<uint64_t> items = SubscribedItems(ugc);
    g_NormalConsole->Output("Found %d subscribed items\n", static_cast<int>(ugc->GetNumSubscribedItems()));
    for (uint64_t item : items) DedovUGC_RegisterItemFolder(item);
}

void DedovUGC_Shutdown() {
    delete g_Callbacks;
    g_Callbacks = nullptr;
}

// Starts a download into the save area and returns its request id. On -1 no handler exists and no
// event will follow, so callers must not wait for one.
int32_t DedovUGC_Download(uint64_t content, const char* destination) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    if (storage == nullptr) return -1;
    // The destination is a name in the save area, under its rules.
    char path[2048];
    const size_t length = std::strlen(destination);
    // Checked before an id is taken or the library is called. The library then receives the
    // resolved path, while the handler keeps the short name for its event.
    if (length == 0 || length > kMaxDestination || !ResolveSavePath(path, sizeof path, destination)) {
        g_NormalConsole->Output("dedov_ugc_download: destination refused: %s\n", destination);
        return -1;
    }
    const int32_t requestId = AsyncRequests_TakeId();
    new CUGCDownloadResultHandler(requestId, destination, storage->UGCDownloadToLocation(content, path, 0));
    return requestId;
}

int32_t DedovUGC_SubscribeItem(uint64_t item) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    const int32_t requestId = AsyncRequests_TakeId();
    new CSubscribeItemResultHandler("ugc_subscribe_item", requestId, ugc->SubscribeItem(item));
    return requestId;
}

int32_t DedovUGC_UnsubscribeItem(uint64_t item) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    const int32_t requestId = AsyncRequests_TakeId();
    new CUnsubscribeItemResultHandler("ugc_unsubscribe_item", requestId, ugc->UnsubscribeItem(item));
    return requestId;
}

double DedovUGC_NumSubscribedItems() {
    IDedovUGC* ugc = Ugc();
    return ugc != nullptr ? static_cast<double>(ugc->GetNumSubscribedItems()) : 0.0;
}

int32_t DedovUGC_GetSubscribedItems(int32_t list) {
    IDedovUGC* ugc = Ugc();
    if (list < 0 || ugc == nullptr) return 0;
    // Cleared only once the interface is known to exist; a return of 0 for a missing interface
    // leaves the old contents in place, whereas 0 for no subscriptions leaves the list empty.
    DsList_ClearIndex(list);
    const std::vector<uint64_t> items = SubscribedItems(ugc);
    for (uint64_t item : items) DsListIndex_AddInt64(list, static_cast<int64_t>(item));
    return static_cast<int32_t>(items.size());
}

int32_t DedovUGC_GetItemInstallInfo(uint64_t item, int32_t map) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return 0;
    uint64_t size = 0;
    char folder[512] = {};
    bool legacy = false;
    const bool known = ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &legacy);
    folder[sizeof folder - 1] = '\0';
    // A negative map means the caller wants only the yes or no answer. Otherwise the map is
    // cleared even for an unknown item, so values from an earlier item cannot be mistaken for this
    // one's.
    if (map >= 0) {
        DsMap_ClearIndex(map);
        if (known) {
            DsMapIndex_AddDouble(map, "size_on_disk", static_cast<double>(size));
            DsMapIndex_AddDouble(map, "legacy_item", legacy ? 1.0 : 0.0);
            DsMapIndex_AddString(map, "folder", folder);
        }
    }
    return known ? 1 : 0;
}

int32_t DedovUGC_GetItemUpdateInfo(uint64_t item, int32_t map) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return 0;
    bool needsUpdate = false, downloading = false;
    uint64_t downloaded = 0, total = 0;
    const bool known = ugc->GetItemUpdateInfo(item, &needsUpdate, &downloading, &downloaded, &total);
    // Follows the same map rule as DedovUGC_GetItemInstallInfo: negative skips filling, and an
    // unknown item leaves the map empty.
    if (map >= 0) {
        DsMap_ClearIndex(map);
        if (known) {
            DsMapIndex_AddDouble(map, "needs_update", needsUpdate ? 1.0 : 0.0);
            DsMapIndex_AddDouble(map, "is_downloading", downloading ? 1.0 : 0.0);
            DsMapIndex_AddDouble(map, "bytes_downloaded", static_cast<double>(downloaded));
            DsMapIndex_AddDouble(map, "bytes_total", static_cast<double>(total));
        }
    }
    return known ? 1 : 0;
}

namespace {

// Waits for the id of a newly created item. That id is what DedovUGC_StartItemUpdate needs next,
// so a script has to wait for this event before it can fill the item with content.
class CCreateItemResultHandler final : public DedovRequestHandler {
public:
    CCreateItemResultHandler(int32_t requestId, DedovCallHandle call) : m_requestId(requestId) {
        m_result.Set(call, this, &CCreateItemResultHandler::OnResult);
    }

private:
    void OnResult(CreateItemResult_t* result, bool ioFailure) {
        const int32_t map = DsMap_CreateFromPairs(
            4, "event_type", 0.0, "ugc_create_item", "id", static_cast<double>(m_requestId), nullptr, "result",
            static_cast<double>(ioFailure ? 0 : result->result), nullptr, "legal_agreement_required",
            result->userNeedsToAcceptAgreement != 0 ? 1.0 : 0.0, nullptr);
        DsMapIndex_AddInt64(map, "published_file_id", static_cast<int64_t>(result->publishedFileId));
        AsyncEvent_Post(map, kAsyncDedov);
        delete this;
    }
    int32_t m_requestId;
    CCallResult<CCreateItemResultHandler, CreateItemResult_t, kDedovCreateItemResult> m_result;
};

// Reports the end of a submitted update. The event carries no item id, so scripts match it by the
// request id from DedovUGC_SubmitItemUpdate.
class CSubmitItemUpdateResultHandler final : public DedovRequestHandler {
public:
    CSubmitItemUpdateResultHandler(int32_t requestId, DedovCallHandle call) : m_requestId(requestId) {
        m_result.Set(call, this, &CSubmitItemUpdateResultHandler::OnResult);
    }

private:
    void OnResult(SubmitItemUpdateResult_t* result, bool ioFailure) {
        const int32_t map = DsMap_CreateFromPairs(
            4, "event_type", 0.0, "ugc_update_item", "id", static_cast<double>(m_requestId), nullptr, "result",
            static_cast<double>(ioFailure ? 0 : result->result), nullptr, "legal_agreement_required",
            result->userNeedsToAcceptAgreement != 0 ? 1.0 : 0.0, nullptr);
        AsyncEvent_Post(map, kAsyncDedov);
        delete this;
    }
    int32_t m_requestId;
    CCallResult<CSubmitItemUpdateResultHandler, SubmitItemUpdateResult_t, kDedovSubmitItemUpdateResult> m_result;
};

// Indexed directly by the library's status number, so the order matters. The bound of 6 in
// DedovUGC_GetItemUpdateProgress has to change together with this table.
constexpr const char* kUpdateStatus[] = {"Invalid",          "PreparingConfig",      "PreparingContent",
                                         "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};

// A path that cannot be examined counts as no folder, which lets DedovUGC_SetItemContent move on
// to its second place.
bool IsFolder(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int32_t DedovUGC_CreateItem(uint32_t consumerAppId, int32_t fileType) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    const int32_t requestId = AsyncRequests_TakeId();
    new CCreateItemResultHandler(requestId, ugc->CreateItem(consumerAppId, fileType));
    return requestId;
}

// Opens an update and returns its handle, which the setters, the submit call and the progress
// query take. The cast to signed keeps all 64 bits, so converting back gives the same handle; -1
// reports a missing interface.
int64_t DedovUGC_StartItemUpdate(uint32_t consumerAppId, uint64_t item) {
    IDedovUGC* ugc = Ugc();
    return ugc != nullptr ? static_cast<int64_t>(ugc->StartItemUpdate(consumerAppId, item)) : -1;
}

int32_t DedovUGC_SetItemTitle(uint64_t update, const char* title) {
    IDedovUGC* ugc = Ugc();
    return ugc != nullptr && ugc->SetItemTitle(update, title) ? 1 : 0;
}

int32_t DedovUGC_SetItemDescription(uint64_t update, const char* description) {
    IDedovUGC* ugc = Ugc();
    return ugc != nullptr && ugc->SetItemDescription(update, description) ? 1 : 0;
}

int32_t DedovUGC_SetItemVisibility(uint64_t update, int32_t visibility) {
    IDedovUGC* ugc = Ugc();
    return ugc != nullptr && ugc->SetItemVisibility(update, visibility) ? 1 : 0;
}

// Takes tags from the first row of the array and skips cells that are not strings: "a", 3, "b"
// sends "a" and "b". A row of plain reals yields no tags. With none left it returns 0 without
// calling the library, so an empty array does not clear existing tags.
int32_t DedovUGC_SetItemTags(uint64_t update, const CTaggedValue& tags) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr || tags.Kind() != KIND_ARRAY || tags.arr == nullptr || tags.arr->rowCount < 1) return 0;
    const CArrayRow& row = tags.arr->rows[0];
    // Holds borrowed pointers into the script's strings, so the tags must stay alive and unchanged
    // until SetItemTags returns.
    std::vector<const char*> texts;
    for (int32_t i = 0; !row.holdsReals && i < row.length; ++i)
        if (row.cells[i].Kind() == KIND_STRING && row.cells[i].str != nullptr) texts.push_back(row.cells[i].str);
    if (texts.empty()) return 0;
    const DedovStringArray array{texts.data(), static_cast<int32_t>(texts.size())};
    return ugc->SetItemTags(update, &array) ? 1 : 0;
}

int32_t DedovUGC_SetItemContent(uint64_t update, const char* folder) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return 0;
    char path[1024];
    bool found = ResolveSavePath(path, sizeof path, folder) && IsFolder(path);
    // The read area is tried only if the save area has no such folder, and overwrites path.
    // Testing IsFolder on each attempt matters, since a name can resolve without a folder being
    // there.
    if (!found) found = ResolveReadPath(path, sizeof path, folder) && IsFolder(path);
    if (!found) {
        g_NormalConsole->Output("ERROR:failed to find content directory %s\n", folder);
        return 0;
    }
    g_NormalConsole->Output("Found content directory: %s\n", path);
    const int32_t result = ugc->SetItemContent(update, path) ? 1 : 0;
    g_NormalConsole->Output("SetItemContent result=%d\n", result);
    return result;
}

int32_t DedovUGC_SetItemPreview(uint64_t update, const char* file) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return 0;
    char path[1024];
    bool found = false;
    // Chooses by where the file exists, the save area first. If it exists there but cannot be
    // resolved, the read area is not tried and the call fails.
    if (SavePathFileExists(file)) {
        found = ResolveSavePath(path, sizeof path, file);
    } else if (ReadPathFileExists(file)) {
        found = ResolveReadPath(path, sizeof path, file);
    }
    if (!found) {
        g_NormalConsole->Output("ERROR:failed to find preview file %s\n", file);
        return 0;
    }
    g_NormalConsole->Output("found preview file: %s\n", path);
    const int32_t result = ugc->SetItemPreview(update, path) ? 1 : 0;
    g_NormalConsole->Output("SetItemPreview result=%d\n", result);
    return result;
}

int32_t DedovUGC_SubmitItemUpdate(uint64_t update, const char* changeNote) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    const int32_t requestId = AsyncRequests_TakeId();
    // Hands over what the setters collected under this handle; the outcome arrives as a
    // "ugc_update_item" event.
    new CSubmitItemUpdateResultHandler(requestId, ugc->SubmitItemUpdate(update, changeNote));
    return requestId;
}

int32_t DedovUGC_GetItemUpdateProgress(uint64_t update, int32_t map) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return 0;
    uint64_t processed = 0, total = 0;
    const int32_t status = ugc->GetItemUpdateProgress(update, &processed, &total);
    if (map >= 0) {
        DsMap_ClearIndex(map);
        DsMapIndex_AddDouble(map, "status_code", status);
        // The raw number is stored beside the text, so a status outside 0 to 5 reads "unknown" but
        // can still be told apart through status_code.
        DsMapIndex_AddString(map, "status_string", status >= 0 && status < 6 ? kUpdateStatus[status] : "unknown");
        DsMapIndex_AddDouble(map, "bytes_processed", static_cast<double>(processed));
        DsMapIndex_AddDouble(map, "bytes_total", static_cast<double>(total));
    }
    return 1;
}

namespace {

// A text field of a library structure, never read past its end.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Turns a finished search into one event: totals first, then a list with one map per result. It
// also ends the query's life, so a handle is good for one search.
class CQueryUGCResultHandler final : public DedovRequestHandler {
public:
    CQueryUGCResultHandler(int32_t requestId, DedovCallHandle call) : m_requestId(requestId) {
        m_result.Set(call, this, &CQueryUGCResultHandler::OnResult);
    }

private:
    void OnResult(DedovUGCQueryCompleted_t* result, bool ioFailure) {
        const int32_t code = ioFailure ? 0 : result->result;
        const int32_t map = DsMap_CreateFromPairs(
            5, "event_type", 0.0, "ugc_query", "id", static_cast<double>(m_requestId), nullptr, "result",
            static_cast<double>(code), nullptr, "num_results", static_cast<double>(result->numResults), nullptr,
            "total_matching", static_cast<double>(result->totalMatching), nullptr);
        DsMapIndex_AddInt64(map, "ugc_query_handle", static_cast<int64_t>(result->query));
        DsMapIndex_AddDouble(map, "cached_data", result->cachedData != 0 ? 1.0 : 0.0);
        IDedovUGC* ugc = Ugc();
        // The "results_list" key exists only for a successful search with at least one result, so
        // scripts must check for it before reading.
        if (code == kDedovResultOk && result->numResults > 0 && ugc != nullptr) {
            const int32_t list = DsList_Create();
            DsMapIndex_AddList(map, "results_list", list);
            for (uint32_t i = 0; i < result->numResults; ++i) {
                // A fresh record for each result keeps fields of the previous one from showing
                // through.
                auto details = std::make_unique<DedovUGCDetails_t>();
                // An unreadable result is skipped without a placeholder, so the list can be
                // shorter than num_results and its positions need not match the library's indices.
                if (!ugc->GetQueryUGCResult(result->query, i, details.get())) continue;
                const int32_t item = DsMap_Create();
                DedovUGC_FillDetailsMap(item, *details);
                DsListIndex_AddMap(list, item);
            }
        }
        // Released only after the loop, which still reads results through the handle, and also
        // when the search failed. By the time the script sees ugc_query_handle, it can only serve
        // to tell searches apart.
        if (ugc != nullptr) ugc->ReleaseQueryUGCRequest(result->query);
        AsyncEvent_Post(map, kAsyncDedov);
        delete this;
    }
    int32_t m_requestId;
    CCallResult<CQueryUGCResultHandler, DedovUGCQueryCompleted_t, kDedovUGCQueryCompleted> m_result;
};

// Delivers the details of a single item. Unlike a search, it puts them straight into the event map
// rather than in a nested list.
class CRequestUGCDetailsResultHandler final : public DedovRequestHandler {
public:
    CRequestUGCDetailsResultHandler(int32_t requestId, DedovCallHandle call) : m_requestId(requestId) {
        m_result.Set(call, this, &CRequestUGCDetailsResultHandler::OnResult);
    }

private:
    void OnResult(DedovUGCRequestUGCDetailsResult_t* result, bool ioFailure) {
        const int32_t code = ioFailure ? 0 : result->details.result;
        const int32_t map = DsMap_CreateFromPairs(4, "event_type", 0.0, "ugc_item_details", "id",
                                                  static_cast<double>(m_requestId), nullptr, "result",
                                                  static_cast<double>(code), nullptr, "cached_data",
                                                  result->cachedData != 0 ? 1.0 : 0.0, nullptr);
        // After a failure the event holds just its four basic keys. On success the details bring
        // "result" once more, with the same value.
        if (code == kDedovResultOk) DedovUGC_FillDetailsMap(map, result->details);
        AsyncEvent_Post(map, kAsyncDedov);
        delete this;
    }
    int32_t m_requestId;
    CCallResult<CRequestUGCDetailsResultHandler, DedovUGCRequestUGCDetailsResult_t, kDedovUGCRequestDetailsResult>
        m_result;
};

uint32_t RunningAppId() {
    IDedovUtils* utils = Dedov_Utils();
    return utils != nullptr ? utils->GetAppID() : 0;
}

// The cast keeps the bits, so a handle with all bits set comes out as -1, the same value the
// creating functions return without an interface.
int64_t QueryHandle(uint64_t query) { return static_cast<int64_t>(query); }

}  // namespace

// Writes one item's details into an existing map, for both searches and single requests, so
// scripts find the same keys in either. Text goes through FieldText because a full field need not
// have a terminator, and 64-bit ids are stored as integers to keep every digit.
void DedovUGC_FillDetailsMap(int32_t map, const DedovUGCDetails_t& d) {
    DsMapIndex_AddInt64(map, "published_file_id", static_cast<int64_t>(d.publishedFileId));
    DsMapIndex_AddDouble(map, "result", d.result);
    DsMapIndex_AddDouble(map, "file_type", d.fileType);
    DsMapIndex_AddDouble(map, "creator_app_id", d.creatorAppId);
    DsMapIndex_AddDouble(map, "consumer_app_id", d.consumerAppId);
    DsMapIndex_AddString(map, "title", FieldText(d.title, sizeof d.title).c_str());
    DsMapIndex_AddString(map, "description", FieldText(d.description, sizeof d.description).c_str());
    DsMapIndex_AddInt64(map, "dedov_id_owner", static_cast<int64_t>(d.ownerId));
    DsMapIndex_AddDouble(map, "time_created", d.timeCreated);
    DsMapIndex_AddDouble(map, "time_updated", d.timeUpdated);
    DsMapIndex_AddDouble(map, "time_added_to_user_list", d.timeAddedToUserList);
    DsMapIndex_AddDouble(map, "visibility", d.visibility);
    DsMapIndex_AddDouble(map, "banned", d.banned != 0 ? 1.0 : 0.0);
    DsMapIndex_AddDouble(map, "accepted_for_use", d.acceptedForUse != 0 ? 1.0 : 0.0);
    DsMapIndex_AddDouble(map, "tags_truncated", d.tagsTruncated != 0 ? 1.0 : 0.0);
    DsMapIndex_AddString(map, "tags", FieldText(d.tags, sizeof d.tags).c_str());
    DsMapIndex_AddInt64(map, "handle_file", static_cast<int64_t>(d.file));
    DsMapIndex_AddInt64(map, "handle_preview_file", static_cast<int64_t>(d.previewFile));
    DsMapIndex_AddString(map, "filename", FieldText(d.fileName, sizeof d.fileName).c_str());
    DsMapIndex_AddDouble(map, "file_size", d.fileSize);
    DsMapIndex_AddDouble(map, "preview_file_size", d.previewFileSize);
    DsMapIndex_AddString(map, "url", FieldText(d.url, sizeof d.url).c_str());
    DsMapIndex_AddDouble(map, "votes_up", d.votesUp);
    DsMapIndex_AddDouble(map, "votes_down", d.votesDown);
    DsMapIndex_AddDouble(map, "score", static_cast<double>(d.score));
    DsMapIndex_AddDouble(map, "num_children", d.numChildren);
    // The low 32 bits of the owner's id, the same form that DedovUGC_CreateQueryUserEx expects as
    // accountId.
    DsMapIndex_AddDouble(map, "account_id_owner", static_cast<uint32_t>(d.ownerId));
}

// Creates a search over the signed-in user's items, with 0 as the creator application and the
// running one as consumer. Nothing is sent yet: the handle is first adjusted through the QuerySet
// functions and then passed to DedovUGC_SendQuery.
int64_t DedovUGC_CreateQueryUser(int32_t listType, int32_t matchType, int32_t sortOrder, int32_t page) {
    IDedovUGC* ugc = Ugc();
    IDedovUser* user = Dedov_User();
    if (ugc == nullptr || user == nullptr) return -1;
    return QueryHandle(ugc->CreateQueryUserUGCRequest(static_cast<uint32_t>(user->GetDedovID()), listType, matchType,
                                                      sortOrder, 0, RunningAppId(), static_cast<uint32_t>(page)));
}

// Needs no user interface, since the account and both applications come from the caller, so
// another user's items can be searched too.
int64_t DedovUGC_CreateQueryUserEx(uint32_t accountId, int32_t listType, int32_t matchType, int32_t sortOrder,
                                   uint32_t creatorAppId, uint32_t consumerAppId, int32_t page) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    return QueryHandle(ugc->CreateQueryUserUGCRequest(accountId, listType, matchType, sortOrder, creatorAppId,
                                                      consumerAppId, static_cast<uint32_t>(page)));
}

// Searches across users rather than one account, with the same application defaults as
// DedovUGC_CreateQueryUser.
int64_t DedovUGC_CreateQueryAll(int32_t queryType, int32_t matchType, int32_t page) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    return QueryHandle(ugc->CreateQueryAllUGCRequest(queryType, matchType, 0, RunningAppId(), static_cast<uint32_t>(page)));
}

int64_t DedovUGC_CreateQueryAllEx(int32_t queryType, int32_t matchType, uint32_t creatorAppId, uint32_t consumerAppId,
                                  int32_t page) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    return QueryHandle(
        ugc->CreateQueryAllUGCRequest(queryType, matchType, creatorAppId, consumerAppId, static_cast<uint32_t>(page)));
}

// The caller names the interface method through a member pointer, so one function covers every
// setter of this shape and the null check stays in one place. It must run before the search
// completes, as the result handler releases the handle.
int32_t DedovUGC_QuerySetText(uint64_t query, bool (IDedovUGC::*setter)(uint64_t, const char*), const char* text) {
    IDedovUGC* ugc = Ugc();
    return ugc != nullptr && (ugc->*setter)(query, text) ? 1 : 0;
}

int32_t DedovUGC_QuerySetFlag(uint64_t query, bool (IDedovUGC::*setter)(uint64_t, bool), bool flag) {
    IDedovUGC* ugc = Ugc();
    return ugc != nullptr && (ugc->*setter)(query, flag) ? 1 : 0;
}

int32_t DedovUGC_QuerySetNumber(uint64_t query, bool (IDedovUGC::*setter)(uint64_t, uint32_t), uint32_t number) {
    IDedovUGC* ugc = Ugc();
    return ugc != nullptr && (ugc->*setter)(query, number) ? 1 : 0;
}

int32_t DedovUGC_SendQuery(uint64_t query) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    const int32_t requestId = AsyncRequests_TakeId();
    // From here the handler owns the query and releases it when the answer comes, so a further
    // search needs a newly created handle.
    new CQueryUGCResultHandler(requestId, ugc->SendQueryUGCRequest(query));
    return requestId;
}

// Asks for one item without a query handle, so nothing has to be released afterwards. The answer
// arrives as a "ugc_item_details" event under the returned id.
int32_t DedovUGC_RequestItemDetails(uint64_t item, uint32_t maxAgeSeconds) {
    IDedovUGC* ugc = Ugc();
    if (ugc == nullptr) return -1;
    const int32_t requestId = AsyncRequests_TakeId();
    new CRequestUGCDetailsResultHandler(requestId, ugc->RequestUGCDetails(item, maxAgeSeconds));
    return requestId;
}
