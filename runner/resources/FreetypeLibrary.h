// FreeType, loaded at the first font added at run time instead of at start:
// the fonts packed with the game are pictures already, so only a run that
// rasterises a font file needs the library (and the compression libraries it
// brings).
#pragma once

#include "core/SharedLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#define TRV2_FREETYPE_FUNCTIONS(X)                                                                           \
    X(FT_Init_FreeType) X(FT_Done_FreeType) X(FT_New_Memory_Face) X(FT_Done_Face) X(FT_Set_Char_Size)        \
    X(FT_Select_Charmap) X(FT_Get_Char_Index) X(FT_Load_Glyph) X(FT_Render_Glyph) X(FT_Load_Char)            \
    X(FT_Get_First_Char) X(FT_Get_Next_Char)

struct FreetypeLibrary {
    TRV2_FREETYPE_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const FreetypeLibrary* FreetypeLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool FreetypeLibrary_Load(const char* file, FreetypeLibrary* out, std::string* why);

// The loaded library, for code that runs only once FreetypeLibrary_Get answered it.
inline const FreetypeLibrary& FreeType() { return *FreetypeLibrary_Get(); }
