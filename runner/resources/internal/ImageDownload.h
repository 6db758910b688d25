// The answer of a sprite or background fetched from a URL at run time.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

// Writes the "image loaded" answer map (filename, id, http_status, status) into
// *outMap; true when the picture's bytes arrived with status 200, to be decoded.
bool ImageDownload_Answer(const HTTP_REQ_CONTEXT* record, int32_t index, int32_t* outMap);
// The file name of the answer: the URL asked for ("" when none is kept).
const char* ImageDownload_Url(const HTTP_REQ_CONTEXT* record);
