// HTTP requests over libcurl. Each request runs on a worker thread of its own
// (at most eight at a time; more wait on the pending request list) and
// reaches game code through its request record: a progress event per frame
// while the body arrives, then one final event (Async 62).
//
// Hand-over between a worker and the main thread: the worker writes only the
// record's data block and its own atomic fields; the main thread copies those
// into the record each frame (the record's poll) and, once the worker has
// ended and been joined, builds the header map and completes the record.
#pragma once

#include "ds/AsyncRequests.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The data block every HTTP record starts with (a longer request body gets a
// block that fits it), and the most bytes one read takes.
inline constexpr int32_t kHttpBlockSize = 131072;
inline constexpr int32_t kHttpChunkSize = 32768;
// An announced length sizes the block up front only up to this; past it the
// block follows the bytes that really arrive.
inline constexpr int32_t kHttpMaxPresize = 16 * 1024 * 1024;
inline constexpr int32_t kHttpMaxThreads = 8;
inline constexpr int32_t kHttpErrorTextSize = 512;
inline constexpr char kHttpUserAgent[] = "Fablewright HTTP";
// The resolved path of http_get_file fits this buffer (with its terminator).
inline constexpr size_t kHttpFilePathCapacity = 1024;

enum class HttpRoutine : int32_t { Get, Post, Request };

// A request of http_get or http_post_string (and of the resource loaders).
struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT {
    // The body (may be null) is copied into the data block.
    HTTP_REQ_CONTEXT_WIN32(const char* url, const char* body, AsyncProcessFn process, AsyncCleanupFn cleanup,
                           void* userData);
    ~HTTP_REQ_CONTEXT_WIN32() override;

    HttpRoutine routine = HttpRoutine::Get;
    int32_t postLength = 0;
    char* errorText = nullptr;  // managed, kHttpErrorTextSize bytes, from the first error

    // Written by the worker, read by the main thread.
    std::atomic<int32_t> liveReceived{0};
    std::atomic<int32_t> liveContentLength{-1};
    std::atomic<int32_t> liveHttpStatus{-1};  // -1: no response read yet
    std::atomic<bool> abortRequested{false};
    // The raw header lines of the response; the worker's until it has ended.
    std::string headerText;
    bool headersRead = false;
};

// A request of http_request: its own method and header lines.
struct HTTP_REQ_CONTEXT_FULL : HTTP_REQ_CONTEXT_WIN32 {
    HTTP_REQ_CONTEXT_FULL(const char* url, const char* method, const char* headers, const char* body,
                          AsyncProcessFn process, AsyncCleanupFn cleanup, void* userData);
    ~HTTP_REQ_CONTEXT_FULL() override;

    char* method = nullptr;   // managed copy
    char* headers = nullptr;  // managed copy: "name: value\r\n" lines
};

// The parts of a URL. The scheme kind is 3 for HTTP, 4 for HTTPS.
inline constexpr int32_t kSchemeHttp = 3;
inline constexpr int32_t kSchemeHttps = 4;
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path;  // the path, followed by '?' and the query when there is one
    std::string user;
    std::string password;
    int32_t port = 0;
    int32_t schemeKind = kSchemeHttp;
    bool hasUser = false;
    bool hasPassword = false;
};
// Splits the URL (canonicalised: characters not allowed in a URL encoded). False
// when it cannot be parsed; the parts are then empty and the reason, under
// "InternetCanonicalizeUrl", goes to *error when given (a worker thread leaves
// it in its record), else to the console.
bool Http_CrackUrl(const char* url, UrlParts* parts, std::string* error = nullptr);
// The address the request goes to: HTTPS when the scheme is https or the port
// is 443, else HTTP, with the host, port, path and query. Empty without a host.
std::string Http_RequestUrl(const UrlParts& parts);

// Start operations (main thread). The request id was read by the caller; the
// record takes it. When eight requests are running the record waits in state
// 8 (POST) or 9. A thread that cannot be created removes the record.
void Http_StartGet(const char* url, AsyncProcessFn process, AsyncCleanupFn cleanup, void* userData);
void Http_StartPost(const char* url, const char* body, AsyncProcessFn process, AsyncCleanupFn cleanup,
                    void* userData);
void Http_StartRequest(const char* url, const char* method, const char* headers, const char* body,
                       AsyncProcessFn process, AsyncCleanupFn cleanup, void* userData);

// Once per frame, before the delivery: completes the records of workers that
// have ended (header map built here, on the main thread; error text printed)
// and starts waiting requests into the freed places.
void HttpThreads_Reap();
// Starts the oldest waiting request.
void HttpThread_StartWaiting();
// Running workers.
int32_t HttpThreads_Count();

// The end of a run: running transfers are aborted and their threads joined;
// the records stay on the list for the list's own release.
void Http_Shutdown();

// The worker's routine, on the calling thread (the thread routine calls it):
// the whole transfer of the record. 0 on success, -1 on failure.
int32_t HttpTransfer_Run(HTTP_REQ_CONTEXT_WIN32* record);
// The curl side of the process: initialised once, on the main thread.
void HttpTransfer_GlobalInit();
void HttpTransfer_GlobalCleanup();

// Process callbacks of the built-ins (Async 62).
int32_t HttpResult_Process(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
// userData: a managed copy of the resolved path, freed here.
int32_t HttpFileResult_Process(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
// userData: an HttpBufferTarget (managed), freed by HttpBufferResult_Cleanup.
int32_t HttpBufferResult_Process(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
void HttpBufferResult_Cleanup(HTTP_REQ_CONTEXT* record);
void HttpFileResult_Cleanup(HTTP_REQ_CONTEXT* record);
struct HttpBufferTarget {
    int32_t buffer;
    uint64_t serial;
};
