// The HTTP built-ins: http_get, http_post_string, http_get_file and http_request.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;

void F_HttpPostString(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args);
void F_HttpGet(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_HttpGetFile(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                   CTaggedValue* args);
void F_HttpRequest(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                   CTaggedValue* args);

// Whether the address starts "http://" or "https://" (case matters).
bool Http_IsWebAddress(const char* url);

// Registers http_post_string, http_get, http_get_file and http_request, in that order.
void RegisterHttpFunctions();
