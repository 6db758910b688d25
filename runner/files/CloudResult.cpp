/*
 * Turns a finished HTTP request into the map of an asynchronous cloud event: the sign of the
 * status decides whether the received bytes are the error, the result, or a description with a
 * result behind it.
 */
#include "files/internal/CloudResult.h"

#include "code/EventNumbers.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"

#include <cstring>
#include <string>

int32_t CloudResult_Build(HTTP_REQ_CONTEXT* request, void*, int32_t* outMap) {
    // Two NULs after the bytes: the text after the first NUL always exists.
    std::string text;
    if (request->data != nullptr && request->received > 0)
        text.assign(reinterpret_cast<const char*>(request->data), static_cast<size_t>(request->received));
    text.append(2, '\0');
    const char* first = text.c_str();
    // With status 0 the bytes "ok", NUL, "{}" give description "ok" and result "{}"; plain "ok"
    // gives an empty result, read from the second added NUL.
    const char* afterFirstNul = first + std::strlen(first) + 1;
    const int32_t status = request->httpStatus;
    const char* errorText = status < 0 ? first : nullptr;
    const char* resultText = status == 0 ? afterFirstNul : (status > 0 ? first : nullptr);
    const char* description = status == 0 ? first : nullptr;
    *outMap = DsMap_CreateFromPairs(5, "errorString", 0.0, errorText, "resultString", 0.0, resultText,
                                    "description", 0.0, description, "id", static_cast<double>(request->id),
                                    static_cast<const char*>(nullptr), "status", static_cast<double>(status),
                                    static_cast<const char*>(nullptr));
    return kAsyncCloud;
}
