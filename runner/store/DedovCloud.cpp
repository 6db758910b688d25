/*
 * Offers cloud storage and workshop publishing as plain functions that fetch the storage interface
 * on each call and answer 0 or false while there is none. Reads and writes return their result
 * directly, while shares and publishes end later, in handlers run from Dedov_Update. A publish
 * first shares the file and its optional preview; the last share result starts the publish itself,
 * whose own result frees the slot. g_Publish carries the single publish through these steps,
 * between DedovRemoteStorage_Init and DedovRemoteStorage_Shutdown.
 */
#include "store/internal/DedovCloud.h"

#include "core/Console.h"
#include "core/GameFiles.h"
#include "store/DedovClient.h"
#include "store/internal/DedovModules.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kAllPlatforms = -1;
constexpr int32_t kVisibilityPublic = 0;
constexpr int32_t kFileTypeCommunity = 0;

int32_t Flag(bool value) { return value ? 1 : 0; }

bool LoggedOn() {
    IDedovUser* user = Dedov_User();
    return user != nullptr && user->BLoggedOn();
}

// Holds copies of the strings, since PublishWorkshopFile runs in a later callback, when the
// caller's pointers may be gone.
struct PublishState {
    bool inProgress = false;
    bool shareFailed = false;
    int32_t pendingShares = 0;
    std::string file, preview, title, description;
};

class RemoteStorageCallbacks {
public:
    void Bind(DedovCallHandle call) { m_result.Set(call, this, &RemoteStorageCallbacks::OnPublishResult); }

private:
    void OnPublishResult(RemoteStoragePublishFileResult_t* result, bool ioFailure);
    CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t, kDedovPublishFileResult> m_result;
};

PublishState g_Publish;
RemoteStorageCallbacks* g_PublishHandler = nullptr;

void RemoteStorageCallbacks::OnPublishResult(RemoteStoragePublishFileResult_t* result, bool ioFailure) {
    if (result->result == kDedovResultOk && !ioFailure) {
        g_NormalConsole->Output("workshop publish success\n");
    } else {
        g_NormalConsole->Output("Error publishing to workshop - error code %d\n", result->result);
    }
    // Cleared on success and failure alike, or no further publish could start.
    g_Publish.inProgress = false;
}

void PublishAfterShares() {
    IDedovUtils* utils = Dedov_Utils();
    const DedovCallHandle call = Dedov_RemoteStorage()->PublishWorkshopFile(
        g_Publish.file.c_str(), g_Publish.preview.c_str(), utils != nullptr ? utils->GetAppID() : 0,
        g_Publish.title.c_str(), g_Publish.description.c_str(), kVisibilityPublic, kFileTypeCommunity);
    if (g_PublishHandler != nullptr) g_PublishHandler->Bind(call);
}

// One share: of a file game code asked for, or of a workshop publish.
class CFileShareResultHandler final : public DedovRequestHandler {
public:
    CFileShareResultHandler(DedovCallHandle call, bool forPublish) : m_forPublish(forPublish) {
        m_result.Set(call, this, &CFileShareResultHandler::OnResult);
    }

private:
    void OnResult(RemoteStorageFileShareResult_t* result, bool ioFailure) {
        if (m_forPublish) {
            OnPublishShareResult(result, ioFailure);
        } else {
            OnFileShareResult(result, ioFailure);
        }
        // Has to be the last step. CCallResult::Run has already cleared its call handle and
        // touches no member afterwards, so the object can go from inside its own callback.
        delete this;
    }
    static void OnFileShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure) {
        if (ioFailure) {
            g_NormalConsole->Output("File share failed : IO Failure\n");
        } else if (result->result != kDedovResultOk) {
            g_NormalConsole->Output("File share failed with error: %d\n", result->result);
        } else {
            g_NormalConsole->Output("File share success\n");
        }
    }
    static void OnPublishShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure) {
        if (ioFailure) {
            g_NormalConsole->Output("File share failed: IO Failure\n");
            // Noted but not acted on yet: with the other share still out, freeing the slot now
            // would let a new publish reset g_Publish, and the late result would then count
            // against it.
            g_Publish.shareFailed = true;
        } else if (result->result != kDedovResultOk) {
            g_NormalConsole->Output("File share failed with error: %d\n", result->result);
            g_Publish.shareFailed = true;
        } else {
            g_NormalConsole->Output("File share success\n");
        }
        // With a preview the count goes 2, 1, 0: the first result returns here and the second goes
        // on. Without one it goes from 1 straight to 0. One failed share is enough to drop the
        // publish.
        if (--g_Publish.pendingShares > 0) return;
        if (g_Publish.shareFailed) {
            g_Publish.inProgress = false;
            return;
        }
        PublishAfterShares();
    }

    bool m_forPublish;
    CCallResult<CFileShareResultHandler, RemoteStorageFileShareResult_t, kDedovFileShareResult> m_result;
};

void Share(IDedovRemoteStorage* storage, const char* name, bool forPublish) {
    // No pointer is kept: the base constructor lists the handler, which is then freed by its own
    // result or by DedovRequestHandlers_DeleteAll.
    new CFileShareResultHandler(storage->FileShare(name), forPublish);
}

bool Quota(uint64_t* total, uint64_t* available) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr && storage->GetQuota(total, available);
}

}  // namespace

void DedovRemoteStorage_Init() {
    g_Publish = PublishState{};
    g_PublishHandler = new RemoteStorageCallbacks();
}

void DedovRemoteStorage_Shutdown() {
    // The destructor takes a waiting publish result back from the library, so this has to run
    // while the entry points are still loaded, as Dedov_Shutdown arranges.
    delete g_PublishHandler;
    g_PublishHandler = nullptr;
    g_Publish = PublishState{};
}

int32_t DedovCloud_IsEnabledForApp() {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->IsCloudEnabledForApp()) : 0;
}

int32_t DedovCloud_IsEnabledForAccount() {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->IsCloudEnabledForAccount()) : 0;
}

int32_t DedovCloud_QuotaTotal() {
    uint64_t total = 0, available = 0;
    return Quota(&total, &available) ? static_cast<int32_t>(total) : 0;
}

int32_t DedovCloud_QuotaFree() {
    uint64_t total = 0, available = 0;
    return Quota(&total, &available) ? static_cast<int32_t>(available) : 0;
}

int32_t DedovCloud_FilePersisted(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->FilePersisted(name)) : 0;
}

int32_t DedovCloud_FileWrite(const char* name, const char* data, int32_t size, int32_t length) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    if (storage == nullptr) return 0;
    storage->FileForget(name);
    // The smaller number wins: size 100 with length 40 writes 40 bytes, size 10 with length 40
    // writes 10.
    if (!storage->FileWrite(name, data, size < length ? size : length)) return 0;
    storage->SetSyncPlatforms(name, kAllPlatforms);
    return 1;
}

int32_t DedovCloud_FileWriteFile(const char* cloudName, const char* localFile) {
    char path[1024];
    bool resolved = false;
    // The save folder wins; the read path is tried only when the file is not there.
    if (SavePathFileExists(localFile)) {
        resolved = ResolveSavePath(path, sizeof path, localFile);
    } else if (ReadPathFileExists(localFile)) {
        resolved = ResolveReadPath(path, sizeof path, localFile);
    }
    if (!resolved) {
        g_NormalConsole->Output("Failed to find local file %s\n", localFile);
        return 0;
    }
    FILE* file = GameFiles_OpenRegularFile(path);
    if (file == nullptr) {
        g_NormalConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return 0;
    }
    std::vector<char> bytes;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    // Taken before the terminator is added, so that byte is not uploaded. The terminator also
    // gives an empty file a real buffer, with a length of 0.
    const auto length = static_cast<int32_t>(bytes.size());
    bytes.push_back('\0');
    return DedovCloud_FileWrite(cloudName, bytes.data(), length, length);
}

bool DedovCloud_FileRead(const char* name, std::string* text) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    if (storage == nullptr) return false;
    if (!storage->FileExists(name)) {
        g_NormalConsole->Output("File read failed: file does not exist\n");
        return false;
    }
    const int32_t size = storage->GetFileSize(name);
    // An empty cloud file reads as a failure, and the caller's text stays as it was.
    if (size <= 0) return false;
    text->assign(static_cast<size_t>(size), '\0');
    // The library fills the string's own buffer. Fewer bytes than announced count as a failure,
    // though the text has by then been replaced.
    return storage->FileRead(name, text->data(), size) == size;
}

int32_t DedovCloud_FileDelete(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->FileDelete(name)) : 0;
}

int32_t DedovCloud_FileExists(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->FileExists(name)) : 0;
}

int32_t DedovCloud_FileSize(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? storage->GetFileSize(name) : 0;
}

int32_t DedovCloud_FileShare(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    if (storage == nullptr) return 0;
    if (!LoggedOn()) {
        g_NormalConsole->Output("File share failed: must be logged on\n");
        return 0;
    }
    if (!storage->FileExists(name)) {
        g_NormalConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name);
        return 0;
    }
    g_NormalConsole->Output("Uploading %s to cloud...\n", name);
    // The 1 returned after this only says that the upload was requested; its outcome goes to the
    // console later.
    Share(storage, name, false);
    return 1;
}

// Returns 1 once the uploads are requested, not when the item is published. The four strings must
// not be null; an empty preview means none. The checks come before g_Publish is touched, so a
// refused call leaves a running publish as it was.
int32_t DedovWorkshop_PublishFile(const char* file, const char* preview, const char* title, const char* description) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    if (storage == nullptr) return 0;
    if (g_Publish.inProgress) {
        g_NormalConsole->Output("Workshop publish already in progress...\n");
        return 0;
    }
    if (!storage->FileExists(file)) {
        g_NormalConsole->Output("Write file \"%s\" to remote storage first\n", file);
        return 0;
    }
    const bool withPreview = preview[0] != '\0';
    if (withPreview && !storage->FileExists(preview)) {
        g_NormalConsole->Output("Write file \"%s\" to remote storage first\n", preview);
        return 0;
    }
    if (!LoggedOn()) {
        g_NormalConsole->Output("Workshop publish error - user must be logged on\n");
        return 0;
    }
    g_NormalConsole->Output("workshop publish - uploading to cloud...\n");
    // Replaced as a whole, so no failure mark is left from an earlier publish. The count is set in
    // full before the first share, so it cannot reach 0 while the preview is still to be sent.
    g_Publish = PublishState{.inProgress = true, .pendingShares = withPreview ? 2 : 1, .file = file,
                             .preview = preview, .title = title, .description = description};
    Share(storage, file, true);
    if (withPreview) Share(storage, preview, true);
    return 1;
}
