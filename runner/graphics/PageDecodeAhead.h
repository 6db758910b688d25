// Page images decoded on worker threads while the window and the OpenGL device
// are being made, so that their upload at load finds the pixels ready.
#pragma once

#include <cstdint>

#include "graphics/PngDecode.h"

// Starts decoding the page image of at most `size` bytes at `data` (PNG or raw
// page). The bytes must stay in place until the page is taken or forgotten.
void PageDecodeAhead_Start(const uint8_t* data, uint32_t size);
// When a decoding of exactly these bytes was started: waits for it, moves its
// pixels into `out`, sets `decoded` to its result and answers true. False when
// none was started (the caller decodes the page itself).
bool PageDecodeAhead_Take(const uint8_t* data, uint32_t size, DecodedImage* out, bool* decoded);
// Waits for every decoding still running and drops what was not taken.
void PageDecodeAhead_Forget();
// Decodings started and not yet taken or forgotten.
uint32_t PageDecodeAhead_Pending();
