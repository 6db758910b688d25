// The game loader: the first pass over the container (before any window
// exists), the chunk walk that hands every chunk to the reader that owns its
// records, the texture pages, and the teardown at shutdown. The container is
// read in place and stays in memory for the whole run; texture-page entries are
// rewritten in place, so it must be writable.
#pragma once

#include <cstdint>

#include "core/ContainerView.h"

inline constexpr int32_t kHeaderGeneration700 = 700;
inline constexpr int32_t kHeaderGeneration800 = 800;

// What the loader keeps for the run.
struct FormLoaderState {
    ContainerView container;
    // STRG: the string table (its references point at string entries).
    uint32_t stringCount = 0;
    const uint8_t* stringReferences = nullptr;
    int32_t headerGeneration = 0;  // 800 once a header was met, 700 for GEN7 and GENL
    // TPAG: the texture-page entries, rewritten when the pages are loaded.
    ContainerChunk texturePageChunk;
    bool texturePagesKnown = false;
    // The texture id of every TXTR page (owned).
    int32_t* textureIds = nullptr;
    uint32_t textureCount = 0;
    // VARI: the chunk and its length in words.
    const uint8_t* variableChunk = nullptr;
    uint32_t variableWords = 0;
};

extern FormLoaderState g_FormLoader;

// The first pass: checks the whole container (a damaged one is refused with a
// message and false, and nothing is read), remembers it, and takes the string
// table, the header (registering every built-in function), the bytecode entries
// and the bytecode's variable references.
bool Form_PreScan(uint8_t* container, uint32_t size);
// "LoadGameData()": the chunk walk over the container the first pass took.
bool LoadGameData();
// The chunk walk: resets every resource list, checks the container, then reads
// each chunk and binds the compiled game's names. False for a damaged container
// (nothing read), an unknown chunk (the others are read), or a name that does
// not bind.
bool Form_ProcessChunks(uint8_t* container, uint32_t size);
// The TXTR chunk (checked): one texture per page, then the remembered TPAG
// entries get their page's texture id. True.
bool Form_LoadTextures(const ContainerView& view, const ContainerChunk& chunk);
// Starts decoding every TXTR page image on worker threads (the container was
// checked); Form_LoadTextures takes the pixels. The caller forgets what was not
// taken (PageDecodeAhead_Forget) before the container goes away.
void Form_DecodeTexturePagesAhead(const ContainerView& view);
// The same for the first TXTR page alone: its first use takes the pixels, and
// they are dropped unused after the first frame presented.
void Form_DecodeFirstTexturePageAhead(const ContainerView& view);
// Shutdown: frees what the loader owns and forgets the container.
void Form_Free();
