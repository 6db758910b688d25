// The result of a finished cloud request as the map of a Cloud event.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

// The request's process operation: the received bytes read as texts by the
// request's status (below 0 an error text, 0 a description and a result text
// separated by a NUL, above 0 a result text), with "id" and "status".
// Answers the Cloud event (kAsyncCloud).
int32_t CloudResult_Build(HTTP_REQ_CONTEXT* request, void* userData, int32_t* outMap);
