// The result maps of finished HTTP requests (Async 62).
#include "net/HttpRequests.h"

#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsResultMaps.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kHttpEvent = 62;

// Callers pass the outcome as a flag; scripts read 0 for success and -1 for failure.
double StatusOf(bool succeeded) { return succeeded ? 0.0 : -1.0; }

// The pairs every final map has.
std::vector<DsMapPairEntry> CommonPairs(const HTTP_REQ_CONTEXT* record) {
    // The url entry points into the record's own name, so the record has to stay alive until the
    // map has been built from these pairs.
    return {
        {"id", static_cast<double>(record->id), nullptr},
        {"url", 0.0, record->name != nullptr ? record->name : ""},
        {"http_status", static_cast<double>(record->httpStatus), nullptr},
        {"response_headers", static_cast<double>(record->headerMap), nullptr},
    };
}

int32_t MapOf(const std::vector<DsMapPairEntry>& pairs) {
    return DsMap_CreateFromPairList(pairs.data(), static_cast<int32_t>(pairs.size()));
}

// A transfer that failed before a response arrived has nothing to write.
bool TransferFailed(const HTTP_REQ_CONTEXT* record) {
    // A record of another type casts to null and counts as not failed. An error after the headers
    // doesn't count either, so the part of the body that did arrive is still used.
    const auto* http = dynamic_cast<const HTTP_REQ_CONTEXT_WIN32*>(record);
    return http != nullptr && http->errorText != nullptr && !http->headersRead;
}

}  // namespace

int32_t HttpResult_Process(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap) {
    // The text ends at the first zero byte, as a text does.
    std::string text;
    // The length is given explicitly because the received bytes need not end in a zero. The string
    // also has to outlive the pair that borrows its c_str().
    if (record->data != nullptr) text.assign(reinterpret_cast<const char*>(record->data), record->received);
    std::vector<DsMapPairEntry> pairs = CommonPairs(record);
    pairs.push_back({"result", 0.0, text.c_str()});
    // Success here means that at least one byte arrived, whatever the HTTP status: a 404 with an
    // error page still gives 0.
    pairs.push_back({"status", StatusOf(record->received > 0), nullptr});
    *outMap = MapOf(pairs);
    return kHttpEvent;
}

int32_t HttpFileResult_Process(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap) {
    // The path belongs to the record's userData and is only read here; HttpFileResult_Cleanup
    // frees it.
    const char* path = static_cast<const char*>(userData);
    // A failed connection writes nothing: a file already there is not replaced by an empty one.
    const bool written = path != nullptr && !TransferFailed(record) &&
                         SavePathWriteFile(path, record->data, record->received);
    std::vector<DsMapPairEntry> pairs = CommonPairs(record);
    pairs.push_back({"result", 0.0, path != nullptr ? path : ""});
    pairs.push_back({"status", StatusOf(written), nullptr});
    *outMap = MapOf(pairs);
    return kHttpEvent;
}

void HttpFileResult_Cleanup(HTTP_REQ_CONTEXT* record) {
    MemoryManager_FreeBlock(record->userData);
    // Cleared so that nothing reaches the freed block through the record.
    record->userData = nullptr;
}

// The buffer is looked up again: one deleted (or replaced) meanwhile gets nothing.
int32_t HttpBufferResult_Process(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap) {
    const auto* target = static_cast<const HttpBufferTarget*>(userData);
    IBuffer* buffer = target != nullptr ? Buffer_GetIfSame(target->buffer, target->serial) : nullptr;
    // Stays -1 in the map when the buffer is gone. With a live buffer but an empty body, the
    // result is the buffer's unchanged position and the status is -1.
    double position = -1.0;
    bool copied = false;
    if (buffer != nullptr) {
        const int32_t start = buffer->Position();
        int32_t end = start;
        if (record->received > 0) {
            end = Buffer_CopyMemoryIn(buffer, record->data, record->received, 0, record->received, start, true, false,
                                      false);
        }
        copied = record->received > 0 && end >= 0;
        // A negative end means the copy failed, so the position is left where it was.
        if (end >= 0) buffer->Seek(0, end);
        position = buffer->Position();
    }
    std::vector<DsMapPairEntry> pairs = CommonPairs(record);
    pairs.push_back({"result", position, nullptr});
    // Both sizes are the count of bytes received, not the length the server announced.
    pairs.push_back({"contentLength", static_cast<double>(record->received), nullptr});
    pairs.push_back({"sizeDownloaded", static_cast<double>(record->received), nullptr});
    pairs.push_back({"status", StatusOf(copied), nullptr});
    *outMap = MapOf(pairs);
    return kHttpEvent;
}

void HttpBufferResult_Cleanup(HTTP_REQ_CONTEXT* record) {
    MemoryManager_FreeBlock(record->userData);
    record->userData = nullptr;
}
