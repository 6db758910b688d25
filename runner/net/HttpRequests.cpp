// HTTP request records, the worker thread table and the URL rules.
#include "net/HttpRequests.h"

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "core/WorkerThread.h"
#include "ds/DsMap.h"
#include "net/CurlLibrary.h"
#include "net/HttpHeaders.h"

#include <cstring>
#include <memory>

namespace {

// The entry owns its thread but only points at the record: taking an entry out leaves the record
// alive for the delivery.
struct ThreadEntry {
    std::unique_ptr<CWorkerThread> thread;
    HTTP_REQ_CONTEXT_WIN32* record = nullptr;
};

// Places 0 to g_ThreadCount - 1 are in use, without gaps. No lock guards the table, so starting,
// reaping and shutting down must happen on one thread.
ThreadEntry g_Threads[kHttpMaxThreads];
int32_t g_ThreadCount = 0;
bool g_CurlReady = false;

int32_t BlockSizeFor(const char* body) {
    const size_t length = body != nullptr ? std::strlen(body) : 0;
    // The extra byte is for the closing zero. A text of exactly kHttpBlockSize characters
    // therefore already needs a larger block. Sizes past INT32_MAX are capped, and the constructor
    // then cuts the text to the block.
    if (length + 1 <= static_cast<size_t>(kHttpBlockSize)) return kHttpBlockSize;
    return length + 1 <= static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(length + 1) : INT32_MAX;
}

// The worker's progress, copied into the record on the main thread each frame
// before the delivery looks at it.
void CopyProgress(HTTP_REQ_CONTEXT* base) {
    auto* record = static_cast<HTTP_REQ_CONTEXT_WIN32*>(base);
    record->received = record->liveReceived.load(std::memory_order_acquire);
    record->contentLength = record->liveContentLength.load(std::memory_order_acquire);
}

void HttpThreadMain(CWorkerThread* thread) {
    HttpTransfer_Run(static_cast<HTTP_REQ_CONTEXT_WIN32*>(thread->GetContext()));
}

// False when all eight places are taken. A thread that cannot be created
// leaves no record: what the producer attached is released, the record removed.
bool StartThread(HTTP_REQ_CONTEXT_WIN32* record) {
    if (g_ThreadCount >= kHttpMaxThreads) return false;
    auto thread = std::make_unique<CWorkerThread>();
    if (!thread->Start(&HttpThreadMain, record)) {
        g_NormalConsole->Output("Create Http Thread: %s\n", std::strerror(static_cast<int>(thread->GetErrorCode())));
        // The cleanup needs the record and its user data, so it runs before the removal.
        if (record->cleanup != nullptr) record->cleanup(record);
        RequestList_Remove(record);
        // True although no thread runs: false means "no place, keep it waiting", and Launch would
        // then write a state into the record that was just removed.
        return true;
    }
    g_Threads[g_ThreadCount].thread = std::move(thread);
    g_Threads[g_ThreadCount].record = record;
    ++g_ThreadCount;
    return true;
}

// The library is loaded and set up at the first request; a request made
// without it fails in its worker with the loader's reason.
bool EnsureCurl() {
    if (!g_CurlReady && CurlLibrary_Get() != nullptr) {
        // This runs on the calling thread before the request's worker exists, so workers find the
        // library already set up. While loading fails the flag stays false and the next request
        // tries again.
        HttpTransfer_GlobalInit();
        g_CurlReady = true;
    }
    return g_CurlReady;
}

void Launch(HTTP_REQ_CONTEXT_WIN32* record, HttpRoutine routine) {
    // Stored before the thread starts, because the worker can run at once; a waiting record also
    // needs it when HttpThread_StartWaiting launches it later.
    record->routine = routine;
    if (!StartThread(record)) record->state = routine == HttpRoutine::Post ? kRequestWaitingPost : kRequestWaiting;
}

// A worker that has ended: its results become the record's, on this thread.
void Complete(HTTP_REQ_CONTEXT_WIN32* record) {
    // The caller has joined the worker, so the plain fields read below (headersRead, headerText,
    // errorText) can no longer change. Copying the progress once more picks up what arrived after
    // the last frame's poll.
    CopyProgress(record);
    const int32_t status = record->liveHttpStatus.load(std::memory_order_acquire);
    // A negative value means the worker stored no status, and the record keeps the one it has.
    if (status >= 0) record->httpStatus = status;
    if (record->headersRead) {
        record->headerMap = HttpHeaders_ToMap(record->headerText.data(), record->headerText.size());
    }
    record->headerText.clear();
    record->headerText.shrink_to_fit();
    if (record->errorText != nullptr) g_NormalConsole->Output("HttpError:%s\n", record->errorText);
    // Written last, so that a record seen as complete already has its status and header map.
    record->state = kRequestComplete;
}

void TakeOutEntry(int32_t index) {
    g_Threads[index].thread.reset();
    // The last entry fills the hole: with three entries, taking out 0 moves entry 2 there and
    // leaves two. When `index` is itself the last, the entry is moved onto itself, which is
    // harmless since its thread was reset first.
    g_Threads[index] = std::move(g_Threads[g_ThreadCount - 1]);
    g_Threads[g_ThreadCount - 1].record = nullptr;
    --g_ThreadCount;
}

}  // namespace

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* url, const char* body, AsyncProcessFn processFn,
                                               AsyncCleanupFn cleanupFn, void* user)
    : HTTP_REQ_CONTEXT(url, BlockSizeFor(body), processFn, cleanupFn, user) {
    poll = &CopyProgress;
    if (body == nullptr) return;
    const size_t length = std::strlen(body);
    // Leaves room for the zero written below: "abc" gives postLength 3 and a zero at data[3],
    // while a text too long for the block is cut to dataSize - 1 bytes.
    postLength = length < static_cast<size_t>(dataSize) ? static_cast<int32_t>(length) : dataSize - 1;
    std::memcpy(data, body, static_cast<size_t>(postLength));
    data[postLength] = 0;
}

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() { MemoryManager_FreeBlock(errorText); }

// Method and headers are copied, so the caller may free its texts as soon as the request is
// started. A null method becomes "GET", null headers an empty text.
HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* url, const char* methodName, const char* headerLines,
                                             const char* body, AsyncProcessFn processFn, AsyncCleanupFn cleanupFn,
                                             void* user)
    : HTTP_REQ_CONTEXT_WIN32(url, body, processFn, cleanupFn, user),
      method(VM_CopyString(methodName != nullptr ? methodName : "GET")),
      headers(VM_CopyString(headerLines != nullptr ? headerLines : "")) {}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL() {
    MemoryManager_FreeBlock(method);
    MemoryManager_FreeBlock(headers);
}

// Splits an address with libcurl's URL parser. The parts are reset first, so a part the address
// lacks keeps its default. The reason for a load or parse failure goes into `error` when given,
// otherwise to the console.
bool Http_CrackUrl(const char* url, UrlParts* parts, std::string* error) {
    *parts = UrlParts{};
    std::string why;
    if (CurlLibrary_Get(&why) == nullptr) {
        if (error != nullptr) {
            *error = why;
        } else {
            g_NormalConsole->Output("InternetCanonicalizeUrl: %s\n", why.c_str());
        }
        return false;
    }
    CURLU* handle = Curl().curl_url();
    if (handle == nullptr) return false;
    const CURLUcode parsed = Curl().curl_url_set(handle, CURLUPART_URL, url != nullptr ? url : "", CURLU_URLENCODE);
    if (parsed != CURLUE_OK) {
        if (error != nullptr) {
            *error = Curl().curl_url_strerror(parsed);
        } else {
            g_NormalConsole->Output("InternetCanonicalizeUrl: %s\n", Curl().curl_url_strerror(parsed));
        }
        Curl().curl_url_cleanup(handle);
        return false;
    }
    auto take = [&](CURLUPart part, std::string* out, unsigned flags) {
        char* text = nullptr;
        if (Curl().curl_url_get(handle, part, &text, flags) != CURLUE_OK || text == nullptr) return false;
        out->assign(text);
        // The text belongs to libcurl and must go back through its own free function, after the
        // copy was made.
        Curl().curl_free(text);
        return true;
    };
    std::string query;
    std::string port;
    take(CURLUPART_SCHEME, &parts->scheme, 0);
    take(CURLUPART_HOST, &parts->host, 0);
    take(CURLUPART_PATH, &parts->path, 0);
    // The query stays with the path: "/p" and "a=1" become "/p?a=1".
    if (take(CURLUPART_QUERY, &query, 0)) parts->path += "?" + query;
    parts->hasUser = take(CURLUPART_USER, &parts->user, CURLU_URLDECODE);
    parts->hasPassword = take(CURLUPART_PASSWORD, &parts->password, CURLU_URLDECODE);
    // The flag makes libcurl supply the scheme's own port when the address names none, so a plain
    // http address gives 80.
    if (take(CURLUPART_PORT, &port, CURLU_DEFAULT_PORT)) parts->port = std::atoi(port.c_str());
    parts->schemeKind = parts->scheme == "https" ? kSchemeHttps : kSchemeHttp;
    Curl().curl_url_cleanup(handle);
    return true;
}

std::string Http_RequestUrl(const UrlParts& parts) {
    if (parts.host.empty()) return std::string();
    // Port 443 means https whatever the scheme says: host "h", scheme http, port 443 and an empty
    // path give https, "h:443" and "/". User name and password are not put into the address.
    const bool secure = parts.schemeKind == kSchemeHttps || parts.port == 443;
    std::string url = secure ? "https://" : "http://";
    url += parts.host;
    if (parts.port > 0) url += ":" + std::to_string(parts.port);
    url += parts.path.empty() ? "/" : parts.path;
    return url;
}

void Http_StartGet(const char* url, AsyncProcessFn process, AsyncCleanupFn cleanup, void* userData) {
    EnsureCurl();
    Launch(new HTTP_REQ_CONTEXT_WIN32(url, nullptr, process, cleanup, userData), HttpRoutine::Get);
}

void Http_StartPost(const char* url, const char* body, AsyncProcessFn process, AsyncCleanupFn cleanup,
                    void* userData) {
    EnsureCurl();
    // A null body becomes an empty text, so the record holds a body of length 0.
    Launch(new HTTP_REQ_CONTEXT_WIN32(url, body != nullptr ? body : "", process, cleanup, userData),
           HttpRoutine::Post);
}

void Http_StartRequest(const char* url, const char* method, const char* headers, const char* body,
                       AsyncProcessFn process, AsyncCleanupFn cleanup, void* userData) {
    EnsureCurl();
    Launch(new HTTP_REQ_CONTEXT_FULL(url, method, headers, body, process, cleanup, userData), HttpRoutine::Request);
}

void HttpThreads_Reap() {
    for (int32_t index = 0; index < g_ThreadCount; ++index) {
        if (g_Threads[index].thread->IsRunning()) continue;
        g_Threads[index].thread->Join();
        Complete(g_Threads[index].record);
        // Read before the entry is taken out, which lowers the count. Records wait only after
        // finding the table full, so a place freed in a full table is offered to one of them.
        const bool wasFull = g_ThreadCount == kHttpMaxThreads;
        TakeOutEntry(index);
        if (wasFull) HttpThread_StartWaiting();
    }
}

void HttpThread_StartWaiting() {
    HTTP_REQ_CONTEXT_WIN32* oldest = nullptr;
    for (HTTP_REQ_CONTEXT* record = RequestList_Head(); record != nullptr; record = record->next) {
        const int32_t state = record->state.load(std::memory_order_acquire);
        if (record->active == 0 || (state != kRequestWaiting && state != kRequestWaitingPost)) continue;
        // The list can hold requests of other kinds, which the cast filters out. Each match
        // replaces the one before, so the last in list order is started.
        if (auto* http = dynamic_cast<HTTP_REQ_CONTEXT_WIN32*>(record)) oldest = http;
    }
    if (oldest == nullptr) return;
    // Set before Launch, which may put the record back to waiting or, when no thread can be
    // created, remove it; a write afterwards would undo the first and touch a removed record in
    // the second.
    oldest->state = kRequestStarted;
    Launch(oldest, oldest->routine);
}

int32_t HttpThreads_Count() { return g_ThreadCount; }

// Asks all workers to stop before joining any, so they wind down side by side instead of one after
// another. libcurl's global cleanup comes after the last join because a running transfer still
// uses the library. The records are not completed here.
void Http_Shutdown() {
    for (int32_t index = 0; index < g_ThreadCount; ++index) {
        g_Threads[index].record->abortRequested.store(true, std::memory_order_release);
    }
    for (int32_t index = 0; index < g_ThreadCount; ++index) {
        g_Threads[index].thread->Join();
        g_Threads[index].thread.reset();
        g_Threads[index].record = nullptr;
    }
    g_ThreadCount = 0;
    if (g_CurlReady) HttpTransfer_GlobalCleanup();
    g_CurlReady = false;
}
