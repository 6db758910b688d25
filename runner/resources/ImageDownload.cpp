/*
 * Turns a finished image download into a result map for the script side and a verdict for the
 * caller.
 */
#include "resources/internal/ImageDownload.h"

#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"

namespace {

constexpr int32_t kHttpOk = 200;

}  // namespace

const char* ImageDownload_Url(const HTTP_REQ_CONTEXT* record) { return record->name != nullptr ? record->name : ""; }

bool ImageDownload_Answer(const HTTP_REQ_CONTEXT* record, int32_t index, int32_t* outMap) {
    const bool arrived = record->data != nullptr && record->received > 0;
    *outMap = DsMap_CreateFromPairs(4, "filename", 0.0, ImageDownload_Url(record), "id", static_cast<double>(index),
                                    nullptr, "http_status", static_cast<double>(record->httpStatus), nullptr, "status",
                                    arrived ? 0.0 : -1.0, nullptr);
    // Stricter than the map's status, which looks at the bytes alone: a 404 with a body has status
    // 0 there but returns false.
    return record->httpStatus == kHttpOk && arrived;
}
