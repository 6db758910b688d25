/*
 * Lets scripts start HTTP requests that finish later: a built-in checks its arguments, starts a
 * request record and answers the record's id without waiting for the transfer. The result is set
 * to -1 first, so each early return leaves -1 as the answer. The id is read before the start and
 * compared afterwards to learn whether a record was made. What happens with the response is
 * decided here too, by the process and cleanup callbacks passed along.
 */
#include "net/HttpFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsHandles.h"
#include "net/HttpHeaders.h"
#include "net/HttpRequests.h"

#include <cstring>
#include <string>

namespace {

bool CountIs(int32_t argc, int32_t expected) {
    if (argc == expected) return true;
    Code_Error_Report("Illegal argument count", false);
    return false;
}

// A text argument; any other kind is reported and stops the built-in.
const char* TextArgument(const CTaggedValue& argument) {
    if (argument.Kind() == KIND_STRING && argument.str != nullptr) return argument.str;
    Code_Error_Report("Illegal argument type", false);
    return nullptr;
}

bool IsNumber(const CTaggedValue& value) {
    const ValueKind kind = value.Kind();
    return kind == KIND_REAL || kind == KIND_INT32 || kind == KIND_INT64;
}

// The id the next record takes: the built-in's result once a record exists.
void AnswerIfStarted(CTaggedValue& result, int32_t id) {
    // The counter moves past `id` only when a record was constructed. With 7 as the next id, a
    // started request moves it to 8, and 8 > 7 answers 7; when nothing started it is still 7 and
    // the result stays -1.
    if (AsyncRequests_NextId() > id) TaggedValue_SetReal(&result, id);
}

// The buffer's bytes up to its first zero byte (or its end): the request body.
std::string BufferBody(const IBuffer& buffer) {
    const auto* bytes = reinterpret_cast<const char*>(buffer.Data());
    if (bytes == nullptr) return std::string();
    const size_t size = static_cast<size_t>(buffer.Size());
    const void* zero = std::memchr(bytes, 0, size);
    return std::string(bytes, zero != nullptr ? static_cast<const char*>(zero) - bytes : size);
}

void StartRequestWithBuffer(const char* url, const char* method, const char* headers, int32_t handle) {
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer == nullptr) return;
    // The buffer's position chooses its role. After writing, the position is past 0 and the buffer
    // holds the body to send; at position 0 there is no body and the buffer receives the response
    // instead.
    if (buffer->Position() != 0) {
        const std::string body = BufferBody(*buffer);
        // `body` dies at the return, which is fine because the record's constructor copies the
        // text into its own block.
        Http_StartRequest(url, method, headers, body.c_str(), &HttpResult_Process, nullptr, nullptr);
        return;
    }
    // The script may delete the buffer while the transfer runs, so the target keeps the handle
    // with its serial and no pointer to the buffer.
    auto* target = static_cast<HttpBufferTarget*>(MM_ALLOC(uint32_t{sizeof(HttpBufferTarget)}, true));
    *target = HttpBufferTarget{handle, Buffer_Serial(handle)};
    Http_StartRequest(url, method, headers, nullptr, &HttpBufferResult_Process, &HttpBufferResult_Cleanup, target);
}

}  // namespace

bool Http_IsWebAddress(const char* url) {
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

void F_HttpGet(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 1)) return;
    const int32_t id = AsyncRequests_NextId();
    const char* url = TextArgument(args[0]);
    if (!Http_IsWebAddress(url)) return;
    Http_StartGet(url, &HttpResult_Process, nullptr, nullptr);
    AnswerIfStarted(result, id);
}

void F_HttpPostString(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 2)) return;
    const int32_t id = AsyncRequests_NextId();
    const char* url = TextArgument(args[0]);
    // The second argument is looked at only when the first was text, so a call with two wrong
    // arguments reports one error.
    const char* body = url != nullptr ? TextArgument(args[1]) : nullptr;
    if (body == nullptr || !Http_IsWebAddress(url)) return;
    Http_StartPost(url, body, &HttpResult_Process, nullptr, nullptr);
    AnswerIfStarted(result, id);
}

void F_HttpGetFile(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 2)) return;
    const int32_t id = AsyncRequests_NextId();
    const char* url = TextArgument(args[0]);
    const char* name = url != nullptr ? TextArgument(args[1]) : nullptr;
    if (name == nullptr || !Http_IsWebAddress(url)) return;
    // A name the save rules refuse starts nothing (the resolver says why).
    char path[kHttpFilePathCapacity];
    if (!ResolveSavePath(path, sizeof path, name)) return;
    // `path` is a local array and the request outlives this call, so the record gets a managed
    // copy as its user data.
    Http_StartGet(url, &HttpFileResult_Process, &HttpFileResult_Cleanup, VM_CopyString(path));
    AnswerIfStarted(result, id);
}

void F_HttpRequest(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!CountIs(argc, 4)) return;
    const int32_t id = AsyncRequests_NextId();
    const char* url = TextArgument(args[0]);
    const char* method = url != nullptr ? TextArgument(args[1]) : nullptr;
    if (method == nullptr || !Http_IsWebAddress(url)) return;
    char* headers = HttpHeaders_FromMap(DsHandle_ReadTruncated(args[2]));
    const CTaggedValue& body = args[3];
    // A body that is neither text nor a number starts nothing, and the call answers -1.
    if (body.Kind() == KIND_STRING) {
        Http_StartRequest(url, method, headers, body.str != nullptr ? body.str : "", &HttpResult_Process, nullptr,
                          nullptr);
    } else if (IsNumber(body)) {
        StartRequestWithBuffer(url, method, headers, DsHandle_ReadTruncated(body));
    }
    // The record made its own copy of the header lines, so this one is freed on every path that
    // reaches here, started or not.
    MemoryManager_FreeBlock(headers);
    AnswerIfStarted(result, id);
}

void RegisterHttpFunctions() {
    Code_Function_Register("http_post_string", &F_HttpPostString, 2);
    Code_Function_Register("http_get", &F_HttpGet, 1);
    Code_Function_Register("http_get_file", &F_HttpGetFile, 2);
    Code_Function_Register("http_request", &F_HttpRequest, 4);
}
