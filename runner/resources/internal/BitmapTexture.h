// A texture made from a working bitmap (its pixels in the top-left corner of a
// power-of-two texture), for the resources built at run time.
#pragma once

#include <cstdint>

class CBitmap32;

// -1 for no bitmap or an invalid one.
int32_t Texture_CreateFromBitmap(const CBitmap32* bitmap);
