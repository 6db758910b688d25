// One HTTP transfer over a libcurl easy handle, on the request's worker thread.
// The worker touches only its record's data block, header text, error text
// and atomic fields.
#include "net/HttpRequests.h"

#include "core/MemoryManager.h"
#include "net/CurlLibrary.h"
#include "net/HttpHeaders.h"


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// These names become the prefix of the record's error text, as in "InternetConnect: <message>".
constexpr char kOpCanonicalize[] = "InternetCanonicalizeUrl";
constexpr char kOpConnect[] = "InternetConnect";
constexpr char kOpOpenRequest[] = "HttpOpenRequest";
constexpr char kOpSend[] = "HttpSendRequest";
constexpr char kOpRead[] = "InternetReadFile";
constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 60;

// State of one transfer, kept on the stack of HttpTransfer_Run and passed to the callbacks as
// their context. Its received count is the worker's own; OnBody publishes it to the record through
// liveReceived.
struct Transfer {
    HTTP_REQ_CONTEXT_WIN32* record;
    CURL* easy;
    HttpHeaderText headers;
    int32_t received = 0;
    bool overflowed = false;
};

void SetErrorText(HTTP_REQ_CONTEXT_WIN32* record, const char* operation, const char* message) {
    // The block is allocated on the first error and reused after that. snprintf cuts a long
    // message to fit and still ends it with a zero.
    if (record->errorText == nullptr) {
        record->errorText = static_cast<char*>(MM_ALLOC(uint32_t{kHttpErrorTextSize}, true));
    }
    std::snprintf(record->errorText, kHttpErrorTextSize, "%s: %s", operation, message);
}

// Room for `more` bytes after the received ones: the block grows by half, or
// to what is needed when that is more. False past the 32-bit sizes.
bool MakeRoom(Transfer* transfer, size_t more) {
    HTTP_REQ_CONTEXT_WIN32* record = transfer->record;
    // The sums are done in 64 bits: tripling a dataSize above 715827882 would overflow 32. With a
    // block of 131072, 120000 bytes received and 32768 more, 152768 are needed and the block grows
    // to 196608. If more than half again is needed, the needed size wins.
    const int64_t needed = int64_t{transfer->received} + static_cast<int64_t>(more);
    if (needed >= INT32_MAX) return false;
    if (needed <= record->dataSize) return true;
    const int64_t grown = std::max<int64_t>(int64_t{record->dataSize} * 3 / 2, needed);
    const auto size = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX - 1));
    record->data = static_cast<uint8_t*>(MM_RESIZE(record->data, static_cast<uint32_t>(size)));
    record->dataSize = size;
    return true;
}

// Appends one piece of the body. Returning a count other than the one offered makes curl end the
// transfer with a write error, which is how both an abort and an oversized response stop it.
size_t OnBody(char* bytes, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    if (transfer->record->abortRequested.load(std::memory_order_acquire)) return 0;
    if (!MakeRoom(transfer, length)) {
        // Remembered because curl reports just a failed write; HttpTransfer_Run uses the flag to
        // give the real reason.
        transfer->overflowed = true;
        return 0;
    }
    std::memcpy(transfer->record->data + transfer->received, bytes, length);
    transfer->received += static_cast<int32_t>(length);
    // Published after the copy, with release order, so a reader that acquires this count also sees
    // the bytes it covers.
    transfer->record->liveReceived.store(transfer->received, std::memory_order_release);
    return length;
}

// The end of a header block: status, announced length, and from now on the
// record is receiving.
void OnHeadersRead(Transfer* transfer) {
    HTTP_REQ_CONTEXT_WIN32* record = transfer->record;
    // A followed redirect brings a header block of its own, so this can run several times in one
    // transfer; the last response's status and length are the ones that remain.
    long status = 0;
    Curl().curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    record->liveHttpStatus.store(static_cast<int32_t>(status), std::memory_order_release);
    curl_off_t length = -1;
    Curl().curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // Becomes -1 when the server announces no length, as with a chunked body, or one that doesn't
    // fit 32 bits.
    const int32_t announced = length >= 0 && length < INT32_MAX ? static_cast<int32_t>(length) : -1;
    record->liveContentLength.store(announced, std::memory_order_release);
    // One byte more than the body is reserved: an announced 131072 in a block of 131072 asks for
    // 131073. An announced 20 MB is held to 16777216, and OnBody grows the block from there as
    // bytes arrive.
    if (announced >= record->dataSize) {
        MakeRoom(transfer, static_cast<size_t>(std::min(announced, kHttpMaxPresize - 1)) + 1);
    }
    // From here on a failure is reported as a read error, and the file result writes what arrived.
    record->headersRead = true;
    record->state = kRequestReceiving;
}

size_t OnHeaderLine(char* line, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    // The line is stored before the check for the end of the block, so the closing line is in the
    // text too. The full length must be returned or curl gives up the transfer.
    transfer->headers.AddLine(line, length);
    if (HttpHeaderText::EndsBlock(line, length)) OnHeadersRead(transfer);
    return length;
}

int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(context);
    // A non-zero result makes curl abort. OnBody sees the flag only when bytes arrive; curl calls
    // this also while connecting or waiting on a silent server.
    return transfer->record->abortRequested.load(std::memory_order_acquire) ? 1 : 0;
}

bool HasHeader(const char* lines, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* line = lines; line != nullptr && *line != '\0';) {
        // The colon must follow the name directly, so "Content-Type-Extra: x" doesn't count as
        // Content-Type. The comparison ignores case and looks only at the start of each line; null
        // lines give false.
        if (strncasecmp(line, name, length) == 0 && line[length] == ':') return true;
        line = std::strstr(line, "\r\n");
        if (line != nullptr) line += 2;
    }
    return false;
}

// The header lines of a general request, one list entry per line.
curl_slist* HeaderList(const char* lines, curl_slist* list) {
    std::string text(lines != nullptr ? lines : "");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        // Empty lines are skipped, and a last line without "\r\n" is still taken. curl copies the
        // text, so the temporary string may go away afterwards.
        if (end > start) list = Curl().curl_slist_append(list, text.substr(start, end - start).c_str());
        start = end + 2;
    }
    return list;
}

void SendBody(CURL* easy, const HTTP_REQ_CONTEXT_WIN32* record) {
    // The size must be set before the body: curl copies that many bytes at once, and without it
    // would stop at the first zero byte. The copy is needed because OnBody writes the response
    // over the same data block, from its start.
    Curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(record->postLength));
    Curl().curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, reinterpret_cast<const char*>(record->data));
}

// Method, headers and body of the record's routine; the state it enters.
curl_slist* PrepareRequest(CURL* easy, HTTP_REQ_CONTEXT_WIN32* record) {
    // Never "Expect: 100-continue": the body goes at once.
    curl_slist* headers = Curl().curl_slist_append(nullptr, "Expect:");
    switch (record->routine) {
        case HttpRoutine::Get:
            Curl().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            record->state = kRequestSent;
            break;
        case HttpRoutine::Post:
            headers = Curl().curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
            SendBody(easy, record);
            record->state = kRequestSent;
            break;
        case HttpRoutine::Request: {
            // The cast relies on the Request routine being set only on records of the full type.
            const auto* full = static_cast<const HTTP_REQ_CONTEXT_FULL*>(record);
            headers = HeaderList(full->headers, headers);
            // Only the header lines given are sent: no content type of curl's own.
            if (!HasHeader(full->headers, "Content-Type")) headers = Curl().curl_slist_append(headers, "Content-Type:");
            const bool isGet = std::strcmp(full->method, "GET") == 0;
            if (isGet && record->postLength == 0) {
                Curl().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            } else {
                // A POST goes through SendBody even when empty, so curl sends it as a post with
                // length 0. Other methods do so only with a body; a DELETE without one runs as a
                // plain fetch under another method name.
                if (record->postLength > 0 || std::strcmp(full->method, "POST") == 0) SendBody(easy, record);
                // Without this curl would wait for a body that a HEAD response never has.
                // CURLOPT_CUSTOMREQUEST alone changes just the word on the request line.
                if (std::strcmp(full->method, "HEAD") == 0) Curl().curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
                Curl().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, full->method);
            }
            // Methods other than GET and POST keep their state until OnHeadersRead sets it to
            // receiving.
            if (isGet) record->state = kRequestSent;
            if (std::strcmp(full->method, "POST") == 0) record->state = kRequestSentPost;
            break;
        }
    }
    // curl keeps the pointer and doesn't copy the list, so the caller gets it back to free once
    // the handle is gone.
    Curl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return headers;
}

// curl copies the option strings, but not the error buffer or the transfer: these two have to
// outlive the handle.
void SetCommonOptions(Transfer* transfer, const UrlParts& parts, const std::string& url, char* errorBuffer) {
    CURL* easy = transfer->easy;
    Curl().curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    Curl().curl_easy_setopt(easy, CURLOPT_USERAGENT, kHttpUserAgent);
    // Keeps curl from using signals for its timeouts, which would affect the whole process while
    // several workers run.
    Curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Holds redirects to the same two schemes, so a response can't send the transfer on to a file:
    // address.
    Curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    Curl().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    Curl().curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kHttpChunkSize));
    Curl().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    Curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    Curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    Curl().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    Curl().curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
    // Progress calls are off by default; without this OnProgress would never run and an idle
    // transfer couldn't be aborted.
    Curl().curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl().curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    Curl().curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
    if (parts.hasUser) Curl().curl_easy_setopt(easy, CURLOPT_USERNAME, parts.user.c_str());
    if (parts.hasPassword) Curl().curl_easy_setopt(easy, CURLOPT_PASSWORD, parts.password.c_str());
}

// The operation a failure is reported under: nothing read yet means the
// connection or the request failed; after the headers the reading did.
const char* FailedOperation(CURLcode code, const Transfer& transfer) {
    // A refused connection comes out as InternetConnect and a reply that never starts as
    // HttpSendRequest; a connection lost in the middle of the body is InternetReadFile, whatever
    // the curl code.
    if (transfer.record->headersRead || transfer.overflowed) return kOpRead;
    switch (code) {
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_UPLOAD_FAILED: return kOpSend;
        default: return kOpConnect;
    }
}

}  // namespace

int32_t HttpTransfer_Run(HTTP_REQ_CONTEXT_WIN32* record) {
    UrlParts parts;
    std::string crackError;
    // The failures before the handle exists return at once: they leave an error text and have
    // nothing to release.
    if (!Http_CrackUrl(record->name, &parts, &crackError)) {
        SetErrorText(record, kOpCanonicalize, crackError.c_str());
        return -1;
    }
    const std::string url = Http_RequestUrl(parts);
    if (url.empty()) {
        SetErrorText(record, kOpConnect, "the address names no host");
        return -1;
    }
    Transfer transfer{record, Curl().curl_easy_init(), {}};
    if (transfer.easy == nullptr) {
        SetErrorText(record, kOpOpenRequest, "no transfer handle");
        return -1;
    }
    // Starts empty so that an empty buffer afterwards means curl gave no detail, and the general
    // text for the code is used instead.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SetCommonOptions(&transfer, parts, url, errorBuffer);
    curl_slist* headers = PrepareRequest(transfer.easy, record);
    const CURLcode code = Curl().curl_easy_perform(transfer.easy);
    if (code != CURLE_OK) {
        const char* message = errorBuffer[0] != '\0' ? errorBuffer : Curl().curl_easy_strerror(code);
        if (transfer.overflowed) message = "the response is too large";
        SetErrorText(record, FailedOperation(code, transfer), message);
    }
    // Taken over on failure as well, so the headers that did arrive are not lost.
    record->headerText = transfer.headers.Text();
    // The handle goes first, as it still refers to the header list and the error buffer.
    Curl().curl_easy_cleanup(transfer.easy);
    Curl().curl_slist_free_all(headers);
    return code == CURLE_OK ? 0 : -1;
}

// Has to run before the first worker starts: curl_easy_init would otherwise do this set-up itself,
// possibly on several threads at once.
void HttpTransfer_GlobalInit() { Curl().curl_global_init(CURL_GLOBAL_DEFAULT); }

void HttpTransfer_GlobalCleanup() { Curl().curl_global_cleanup(); }
