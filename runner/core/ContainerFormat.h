// The stored layouts of the game container: the one definition shared by the
// runner's chunk readers and the packer's chunk writers. Everything here is a
// byte-exact description of the file; all integers are little-endian.
//
// Container: "FORM", u32 length of everything after these 8 bytes, then chunks
// back to back. Chunk: 4-character tag, u32 body length, body.
// A reference is a u32 offset from the first byte of "FORM"; 0 means none.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// ---------------------------------------------------------------------------
// Chunk tags: the little-endian u32 of the tag's four characters.

constexpr uint32_t ChunkTag(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

inline constexpr uint32_t kTagFORM = ChunkTag("FORM");
inline constexpr uint32_t kTagGEN7 = ChunkTag("GEN7");
inline constexpr uint32_t kTagGEN8 = ChunkTag("GEN8");
inline constexpr uint32_t kTagGENL = ChunkTag("GENL");
inline constexpr uint32_t kTagOPTN = ChunkTag("OPTN");
inline constexpr uint32_t kTagEXTN = ChunkTag("EXTN");
inline constexpr uint32_t kTagSOND = ChunkTag("SOND");
inline constexpr uint32_t kTagAGRP = ChunkTag("AGRP");
inline constexpr uint32_t kTagSPRT = ChunkTag("SPRT");
inline constexpr uint32_t kTagBGND = ChunkTag("BGND");
inline constexpr uint32_t kTagPATH = ChunkTag("PATH");
inline constexpr uint32_t kTagSCPT = ChunkTag("SCPT");
inline constexpr uint32_t kTagSHDR = ChunkTag("SHDR");
inline constexpr uint32_t kTagFONT = ChunkTag("FONT");
inline constexpr uint32_t kTagTMLN = ChunkTag("TMLN");
inline constexpr uint32_t kTagOBJT = ChunkTag("OBJT");
inline constexpr uint32_t kTagROOM = ChunkTag("ROOM");
inline constexpr uint32_t kTagDAFL = ChunkTag("DAFL");
inline constexpr uint32_t kTagTPAG = ChunkTag("TPAG");
inline constexpr uint32_t kTagCODE = ChunkTag("CODE");
inline constexpr uint32_t kTagVARI = ChunkTag("VARI");
inline constexpr uint32_t kTagFUNC = ChunkTag("FUNC");
inline constexpr uint32_t kTagSTRG = ChunkTag("STRG");
inline constexpr uint32_t kTagTXTR = ChunkTag("TXTR");
inline constexpr uint32_t kTagAUDO = ChunkTag("AUDO");
inline constexpr uint32_t kTagHELP = ChunkTag("HELP");
inline constexpr uint32_t kTagSTAT = ChunkTag("STAT");

static_assert(kTagFORM == 0x4D524F46u);
static_assert(kTagGEN8 == 0x384E4547u);

// The chunks of a game container in the order they are written. The loader
// relies on two of these orderings: OPTN before SOND, AGRP and AUDO (the options
// choose the audio reader), and TPAG before TXTR (the pages rewrite the entries).
inline constexpr std::array<uint32_t, 22> kContainerChunkOrder = {
    kTagGEN8, kTagOPTN, kTagEXTN, kTagSOND, kTagAGRP, kTagSPRT, kTagBGND, kTagPATH, kTagSCPT, kTagSHDR, kTagFONT,
    kTagTMLN, kTagOBJT, kTagROOM, kTagDAFL, kTagTPAG, kTagCODE, kTagVARI, kTagFUNC, kTagSTRG, kTagTXTR, kTagAUDO,
};

// The debug-information file beside the game file: same outer form, these chunks.
inline constexpr uint32_t kTagDBGI = ChunkTag("DBGI");
inline constexpr uint32_t kTagINST = ChunkTag("INST");
inline constexpr uint32_t kTagDebugSCPT = kTagSCPT;
// Its DBGI and SCPT bodies are used from this many bytes in; INST starts with a count.
inline constexpr uint32_t kDebugChunkSkipBytes = 4;

// ---------------------------------------------------------------------------
// Outer frame.

inline constexpr uint32_t kFormHeadBytes = 8;   // "FORM" + length word
inline constexpr uint32_t kFormLengthOffset = 4;
inline constexpr uint32_t kChunkHeadBytes = 8;  // tag + body length
// A container shorter than this holds no chunk at all and is not read.
inline constexpr uint32_t kFormMinimumSize = 9;

inline constexpr uint32_t kWordBytes = 4;
inline constexpr uint32_t kReferenceBytes = 4;
inline constexpr uint32_t kNoReference = 0;

// ---------------------------------------------------------------------------
// Strings: a reference points at the characters of a STRG entry
// {u32 length, the bytes, NUL}; the length stands in the 4 bytes before them.

inline constexpr uint32_t kStringLengthBytes = 4;
constexpr uint32_t StringEntryBytes(uint32_t length) { return kStringLengthBytes + length + 1; }

// Lists: {u32 count, count u32 references}; a reference of 0 is an empty slot.
// STRG is such a list of references to string entries (each reference points at
// the entry's length word, not at its characters).
inline constexpr uint32_t kListCountBytes = 4;
constexpr uint64_t ListBytes(uint64_t count) { return kListCountBytes + count * kReferenceBytes; }

// ---------------------------------------------------------------------------
// GEN8, the game header: words of the body, read in place.

inline constexpr uint32_t kHeaderWordFlagsAndVersion = 0;  // byte 0 debug flag, byte 1 format version
inline constexpr uint32_t kHeaderDebugFlagByte = 0;
inline constexpr uint32_t kHeaderVersionByte = 1;
inline constexpr uint32_t kHeaderWordFileName = 1;            // string reference
inline constexpr uint32_t kHeaderWordConfigurationName = 2;   // string reference
inline constexpr uint32_t kHeaderWordLastInstanceId = 3;
inline constexpr uint32_t kHeaderWordLastTileId = 4;
inline constexpr uint32_t kHeaderWordGameId = 5;
inline constexpr uint32_t kHeaderWordGuid = 6;                // 16 bytes: words 6-9
inline constexpr uint32_t kHeaderGuidBytes = 16;
inline constexpr uint32_t kHeaderWordGameName = 10;           // string reference
inline constexpr uint32_t kHeaderWordWindowWidth = 15;
inline constexpr uint32_t kHeaderWordWindowHeight = 16;
inline constexpr uint32_t kHeaderWordWindowFlags = 17;
inline constexpr uint32_t kHeaderWordDisplayName = 25;        // string reference
inline constexpr uint32_t kHeaderWordVersion11Value = 26;     // u64, words 26-27
inline constexpr uint32_t kHeaderWordOptionFlags = 28;        // u64, words 28-29
inline constexpr uint32_t kHeaderWordDedovAppId = 30;
inline constexpr uint32_t kHeaderWordVersion14Value = 31;
// The words a header of the current version holds before its room order.
inline constexpr uint32_t kHeaderFixedWords = 32;

// Format versions at which header fields start to be read.
inline constexpr uint32_t kHeaderVersionWindow = 8;        // window width, height, flags
inline constexpr uint32_t kHeaderVersionDisplayName = 10;
inline constexpr uint32_t kHeaderVersionValue11 = 11;
inline constexpr uint32_t kHeaderVersionOptionFlags = 12;
inline constexpr uint32_t kHeaderVersionDedovAppId = 13;
inline constexpr uint32_t kHeaderVersionValue14 = 14;
inline constexpr uint32_t kHeaderCurrentVersion = 14;

// Window flags (word 17).
inline constexpr uint32_t kWindowFlagFullScreen = 0x1;
inline constexpr uint32_t kWindowFlagShowCursor = 0x20;
inline constexpr uint32_t kWindowFlagResizable = 0x40;
inline constexpr uint32_t kWindowFlagDedovSupport = 0x1000;
inline constexpr uint32_t kWindowFlagRoamingSaveArea = 0x2000;
inline constexpr uint32_t kWindowFlagBorderless = 0x4000;

// Option flags (words 28-29); all bits are set for headers older than version 12.
inline constexpr uint64_t kHeaderOptionXInputPolling = 0x4;
inline constexpr uint64_t kHeaderOptionFlagsAllSet = ~uint64_t{0};

// Where the room order starts: the word of its count, the indices right after.
struct RoomOrderPosition {
    uint32_t countWord;
    uint32_t firstIndexWord;
};

constexpr RoomOrderPosition RoomOrderPositionForVersion(uint32_t version) {
    if (version < 8) return {9, 10};
    switch (version) {
        case 10: return {26, 27};
        case 11: return {28, 29};
        case 12: return {30, 31};
        case 13: return {31, 32};
        case 14: return {32, 33};
        default: return {25, 26};  // 8, 9 and 15 or higher
    }
}

static_assert(RoomOrderPositionForVersion(kHeaderCurrentVersion).countWord == kHeaderFixedWords);

// ---------------------------------------------------------------------------
// OPTN, the game options. New form: word 0 negative, word 1 the form version.

inline constexpr uint32_t kOptionsNewFormMarker = 0x80000000u;
inline constexpr uint32_t kOptionsNewFormVersion = 2;

inline constexpr uint32_t kOptionsWordMarker = 0;
inline constexpr uint32_t kOptionsWordFormVersion = 1;
inline constexpr uint32_t kOptionsWordFlags = 2;
inline constexpr uint32_t kOptionsWordValue4 = 4;             // stored only
inline constexpr uint32_t kOptionsWordWindowColour = 5;
inline constexpr uint32_t kOptionsWordColourDepth = 6;
inline constexpr uint32_t kOptionsWordResolution = 7;
inline constexpr uint32_t kOptionsWordFrequency = 8;
inline constexpr uint32_t kOptionsWordValue9 = 9;             // stored only
inline constexpr uint32_t kOptionsWordValue10 = 10;           // stored only
inline constexpr uint32_t kOptionsWordReference13 = 13;       // a container reference, stored only
inline constexpr uint32_t kOptionsWordValue14 = 14;           // stored as non-zero / zero
inline constexpr uint32_t kOptionsWordConstantCount = 15;
inline constexpr uint32_t kOptionsWordFirstConstant = 16;     // pairs {name ref, value ref}
inline constexpr uint32_t kOptionsConstantPairWords = 2;

// Flag bits of the new form's word 2. The bits without a runner meaning are
// kept as read (their meanings are the game tool's).
inline constexpr uint32_t kOptionFullScreen = 0x1;
inline constexpr uint32_t kOptionStored0x2 = 0x2;
inline constexpr uint32_t kOptionNewAudioEngine = 0x4;
inline constexpr uint32_t kOptionStored0x8 = 0x8;
inline constexpr uint32_t kOptionShowCursor = 0x10;
inline constexpr uint32_t kOptionStored0x20 = 0x20;
inline constexpr uint32_t kOptionStored0x40 = 0x40;
inline constexpr uint32_t kOptionSetDisplayMode = 0x80;
inline constexpr uint32_t kOptionStored0x100 = 0x100;
inline constexpr uint32_t kOptionAltEnterFullScreen = 0x200;
inline constexpr uint32_t kOptionStored0x400 = 0x400;
inline constexpr uint32_t kOptionStored0x800 = 0x800;
inline constexpr uint32_t kOptionStored0x1000 = 0x1000;
inline constexpr uint32_t kOptionStored0x2000 = 0x2000;
inline constexpr uint32_t kOptionStored0x4000 = 0x4000;
inline constexpr uint32_t kOptionFreezeWhenInactive = 0x8000;
inline constexpr uint32_t kOptionStored0x10000 = 0x10000;
inline constexpr uint32_t kOptionStored0x20000 = 0x20000;
inline constexpr uint32_t kOptionStored0x40000 = 0x40000;
inline constexpr uint32_t kOptionNotRead0x80000 = 0x80000;
inline constexpr uint32_t kOptionStored0x100000 = 0x100000;
inline constexpr uint32_t kOptionEveryErrorFatal = 0x200000;
inline constexpr uint32_t kOptionUnsetVariablesAreErrors = 0x400000;
inline constexpr uint32_t kOptionStored0x800000 = 0x800000;  // read from header version 5 on
inline constexpr uint32_t kOptionStored0x1000000 = 0x1000000;
inline constexpr uint32_t kOptionStored0x2000000 = 0x2000000;

// The flag bits the reader takes from the new form (0x80000 is not read).
inline constexpr uint32_t kOptionFlagsRead = 0x3FFFFFFu & ~kOptionNotRead0x80000;
// The header version from which bit 0x800000 is read.
inline constexpr uint32_t kOptionStored0x800000FromVersion = 5;

// The flags that are on before any chunk is read.
inline constexpr uint32_t kOptionDefaultFlags = kOptionShowCursor | kOptionAltEnterFullScreen | kOptionStored0x400 |
                                                kOptionStored0x800 | kOptionStored0x1000 | kOptionStored0x2000 |
                                                kOptionStored0x4000 | kOptionStored0x10000 | kOptionStored0x40000;
inline constexpr uint32_t kOptionDefaultValue4 = 100;
inline constexpr uint32_t kOptionDefaultWindowColour = 0xFFFFFF;

// Old form (word 0 is 0 or more): one word per option, true when not zero.
// Which flag each flag word stands for:
struct OldOptionsFlagWord {
    uint32_t word;
    uint32_t flag;
};
inline constexpr std::array<OldOptionsFlagWord, 22> kOldOptionsFlagWords = {{
    {0, kOptionFullScreen},
    {1, kOptionStored0x2},
    {2, kOptionNewAudioEngine},
    {3, kOptionStored0x8},
    {4, kOptionShowCursor},
    {6, kOptionStored0x20},
    {7, kOptionStored0x40},
    {9, kOptionSetDisplayMode},
    {13, kOptionStored0x100},
    {15, kOptionAltEnterFullScreen},
    {16, kOptionStored0x400},
    {17, kOptionStored0x800},
    {18, kOptionStored0x1000},
    {19, kOptionStored0x2000},
    {20, kOptionStored0x4000},
    {22, kOptionFreezeWhenInactive},
    {23, kOptionStored0x10000},
    {27, kOptionStored0x20000},
    {29, kOptionStored0x40000},
    {31, kOptionStored0x100000},
    {32, kOptionEveryErrorFatal},
    {33, kOptionUnsetVariablesAreErrors},
}};
inline constexpr uint32_t kOldOptionsWordStored0x800000 = 34;  // header version 5 on
// The old form's value words (the new form's words noted beside them).
inline constexpr uint32_t kOldOptionsWordValue4 = 5;           // new word 4
inline constexpr uint32_t kOldOptionsWordWindowColour = 8;     // new word 5
inline constexpr uint32_t kOldOptionsWordColourDepth = 10;     // new word 6
inline constexpr uint32_t kOldOptionsWordResolution = 11;      // new word 7
inline constexpr uint32_t kOldOptionsWordFrequency = 12;       // new word 8
inline constexpr uint32_t kOldOptionsWordValue9 = 14;          // new word 9
inline constexpr uint32_t kOldOptionsWordValue10 = 21;         // new word 10
inline constexpr uint32_t kOldOptionsWordReference13 = 26;     // new word 13
inline constexpr uint32_t kOldOptionsWordValue14 = 28;         // new word 14
inline constexpr uint32_t kOldOptionsWordConstantCount = 35;
inline constexpr uint32_t kOldOptionsWordFirstConstant = 36;

// ---------------------------------------------------------------------------
// SCPT: a list of references to script entries {name ref, code id} (compiled
// code and bytecode) or {name ref, source text ref} (code as source text).

inline constexpr uint32_t kScriptEntryWordName = 0;
inline constexpr uint32_t kScriptEntryWordCode = 1;
inline constexpr uint32_t kScriptEntryBytes = 8;

// ---------------------------------------------------------------------------
// Texture pages. TXTR: a list of references to entries {u32 flags, u32 page
// image ref}; the page images (PNG) lie in the chunk at 128-byte boundaries.
// TPAG: a list of references to texture regions.

inline constexpr uint32_t kTextureEntryWordFlags = 0;
inline constexpr uint32_t kTextureEntryWordImage = 1;
inline constexpr uint32_t kTextureEntryBytes = 8;
inline constexpr uint32_t kTextureEntryFlagBit0 = 0x1;  // handed to the graphics side
inline constexpr uint32_t kTexturePageAlignment = 128;

// One texture-page entry: eleven signed 16-bit fields, read and rewritten in place.
struct CTextureRegion {
    int16_t sourceX, sourceY;  // the image on the page, in page texels
    int16_t sourceWidth, sourceHeight;
    int16_t targetX, targetY;  // the trimmed image inside the full image
    int16_t targetWidth, targetHeight;
    int16_t boundingWidth, boundingHeight;  // the full (untrimmed) image
    int16_t page;  // TXTR page index; the page's texture id once the pages are loaded
};
static_assert(sizeof(CTextureRegion) == 22);
inline constexpr uint32_t kTextureRegionBytes = 22;
inline constexpr uint32_t kTextureRegionPageOffset = 20;

// The page entry a reference points at, read and rewritten in place: null for
// no reference, an entry that runs past the container, or one at an odd
// offset (its 16-bit fields could not be read where they lie).
inline CTextureRegion* TextureRegion_AtReference(std::span<uint8_t> container, uint32_t reference) {
    if (reference == kNoReference || reference % alignof(CTextureRegion) != 0) return nullptr;
    if (uint64_t{reference} + kTextureRegionBytes > container.size()) return nullptr;
    return reinterpret_cast<CTextureRegion*>(container.data() + reference);
}

// ---------------------------------------------------------------------------
// Bytecode chunks (empty in a game with compiled code).
// CODE: a list of references to entries {name ref, u32 length, bytecode}.
inline constexpr uint32_t kCodeEntryHeadBytes = 8;
// VARI and FUNC: 12-byte records {name ref, occurrence count, first occurrence}
// filling the chunk.
inline constexpr uint32_t kReferenceRecordBytes = 12;
inline constexpr uint32_t kReferenceRecordWordName = 0;
inline constexpr uint32_t kReferenceRecordWordCount = 1;
inline constexpr uint32_t kReferenceRecordWordFirst = 2;

// ---------------------------------------------------------------------------
// OBJT: a list of references to object entries (0: no object at that index).
// An entry's words:
inline constexpr uint32_t kObjectWordName = 0;  // string reference
inline constexpr uint32_t kObjectWordSprite = 1;
inline constexpr uint32_t kObjectWordVisible = 2;
inline constexpr uint32_t kObjectWordSolid = 3;
inline constexpr uint32_t kObjectWordDepth = 4;
inline constexpr uint32_t kObjectWordPersistent = 5;
inline constexpr uint32_t kObjectWordParent = 6;
inline constexpr uint32_t kObjectWordMask = 7;
// The physics block, from format version 6 (floats are stored as f32).
inline constexpr uint32_t kObjectWordUsesPhysics = 8;
inline constexpr uint32_t kObjectWordSensor = 9;
inline constexpr uint32_t kObjectWordShapeKind = 10;
inline constexpr uint32_t kObjectWordDensity = 11;
inline constexpr uint32_t kObjectWordRestitution = 12;
inline constexpr uint32_t kObjectWordCollisionGroup = 13;
inline constexpr uint32_t kObjectWordLinearDamping = 14;
inline constexpr uint32_t kObjectWordAngularDamping = 15;
inline constexpr uint32_t kObjectWordPointCount = 16;
// From format version 9.
inline constexpr uint32_t kObjectWordFriction = 17;
inline constexpr uint32_t kObjectWordAwake = 18;
inline constexpr uint32_t kObjectWordKinematic = 19;

inline constexpr uint32_t kObjectVersionPhysics = 6;
inline constexpr uint32_t kObjectVersionFriction = 9;
// Versions 6 to 8 carry no friction, awake or kinematic word: these apply.
inline constexpr float kObjectDefaultFriction = 0.2f;

// The shape points {f32 x, f32 y} follow these words; then the event-type list
// {u32 count (12 in practice), one reference per event type}.
constexpr uint32_t ObjectWordsBeforePoints(uint32_t version) {
    if (version < kObjectVersionPhysics) return kObjectWordUsesPhysics;
    if (version < kObjectVersionFriction) return kObjectWordPointCount + 1;
    return kObjectWordKinematic + 1;
}
inline constexpr uint32_t kObjectPointWords = 2;

// Word 1: when bits 28-30 are all clear, the top bit is a marker, not part of
// the sprite index.
inline constexpr uint32_t kObjectSpriteMarkerBit = 0x80000000u;
inline constexpr uint32_t kObjectSpriteMarkerGuardBits = 0x70000000u;

// Each event-type reference leads to a list of references to event entries:
// {u32 sub-event number, then the event's action list {u32 count, references
// to action records}}.
inline constexpr uint32_t kEventEntryWordSub = 0;
inline constexpr uint32_t kEventEntryActionListOffset = 4;
inline constexpr uint32_t kEventEntryMinimumBytes = kEventEntryActionListOffset + kListCountBytes;

// An action record: only the first of a list is used; of its words, these two.
inline constexpr uint32_t kActionRecordWordCodeId = 8;
inline constexpr uint32_t kActionRecordWordSourceText = 15;  // string reference (source-text containers)
inline constexpr uint32_t kActionRecordWords = 16;
inline constexpr uint32_t kActionRecordBytes = kActionRecordWords * kWordBytes;

// ---------------------------------------------------------------------------
// TMLN: a list {u32 count, count references}; a reference of 0 is an empty
// slot. Each time line: {u32 name (string reference), u32 moment count n, then
// n pairs {u32 step, u32 reference to the moment's action list}}.
// An action list: {u32 count, count references to action records}; only the
// first action record is read (its layout is with OBJT above).

inline constexpr uint32_t kTimeLineEntryWordName = 0;
inline constexpr uint32_t kTimeLineEntryWordMomentCount = 1;
inline constexpr uint32_t kTimeLineEntryHeadBytes = 8;
inline constexpr uint32_t kTimeLineMomentWordStep = 0;
inline constexpr uint32_t kTimeLineMomentWordActions = 1;
inline constexpr uint32_t kTimeLineMomentBytes = 8;

// ---------------------------------------------------------------------------
// ROOM: a list {u32 count, count references}; a reference of 0 is an empty room
// slot. A room entry is 22 words (below), followed somewhere by four lists
// {u32 count, count references}: backgrounds (40-byte entries), views (56-byte
// entries), instances (36-byte records) and tiles (48-byte records). Instance
// and tile records are read in place (RoomInstanceDef, RoomTileDef in Room.h).
// Floats are stored as f32.

inline constexpr uint32_t kRoomWordName = 0;     // string reference
inline constexpr uint32_t kRoomWordCaption = 1;  // string reference, 0 = none
inline constexpr uint32_t kRoomWordWidth = 2;
inline constexpr uint32_t kRoomWordHeight = 3;
inline constexpr uint32_t kRoomWordSpeed = 4;
inline constexpr uint32_t kRoomWordPersistent = 5;
inline constexpr uint32_t kRoomWordColour = 6;
inline constexpr uint32_t kRoomWordShowColour = 7;
// A code id (0xFFFFFFFF = none), or in source-text containers a string
// reference (0 = none).
inline constexpr uint32_t kRoomWordCreationCode = 8;
inline constexpr uint32_t kRoomWordFlags = 9;
inline constexpr uint32_t kRoomWordBackgrounds = 10;
inline constexpr uint32_t kRoomWordViews = 11;
inline constexpr uint32_t kRoomWordInstances = 12;
inline constexpr uint32_t kRoomWordTiles = 13;
// From format version 6: the physics world and its settings.
inline constexpr uint32_t kRoomWordPhysics = 14;
inline constexpr uint32_t kRoomWordGravityX = 19;
inline constexpr uint32_t kRoomWordGravityY = 20;
inline constexpr uint32_t kRoomWordPixelsToMetres = 21;
inline constexpr uint32_t kRoomEntryWordCount = 22;
inline constexpr uint32_t kRoomEntryByteCount = kRoomEntryWordCount * kWordBytes;
inline constexpr uint32_t kRoomVersionPhysics = 6;

inline constexpr uint32_t kRoomCodeNone = 0xFFFFFFFFu;

// Word 9.
inline constexpr uint32_t kRoomFlagViewsEnabled = 0x1;
inline constexpr uint32_t kRoomFlagClearBeforeViews = 0x2;
inline constexpr uint32_t kRoomFlagDoNotClearDisplay = 0x4;

// Only the first eight entries of the background and view lists are read.
inline constexpr uint32_t kRoomListSlots = 8;

// A background entry: 10 words.
inline constexpr uint32_t kRoomBackgroundWordVisible = 0;
inline constexpr uint32_t kRoomBackgroundWordForeground = 1;
inline constexpr uint32_t kRoomBackgroundWordIndex = 2;
inline constexpr uint32_t kRoomBackgroundWordX = 3;  // integers
inline constexpr uint32_t kRoomBackgroundWordY = 4;
inline constexpr uint32_t kRoomBackgroundWordHTiled = 5;
inline constexpr uint32_t kRoomBackgroundWordVTiled = 6;
inline constexpr uint32_t kRoomBackgroundWordHSpeed = 7;  // integers
inline constexpr uint32_t kRoomBackgroundWordVSpeed = 8;
inline constexpr uint32_t kRoomBackgroundWordStretch = 9;
inline constexpr uint32_t kRoomBackgroundBytes = 40;

// A view entry: 14 signed words.
inline constexpr uint32_t kRoomViewWordVisible = 0;
inline constexpr uint32_t kRoomViewWordXView = 1;
inline constexpr uint32_t kRoomViewWordYView = 2;
inline constexpr uint32_t kRoomViewWordWView = 3;
inline constexpr uint32_t kRoomViewWordHView = 4;
inline constexpr uint32_t kRoomViewWordXPort = 5;
inline constexpr uint32_t kRoomViewWordYPort = 6;
inline constexpr uint32_t kRoomViewWordWPort = 7;
inline constexpr uint32_t kRoomViewWordHPort = 8;
inline constexpr uint32_t kRoomViewWordHBorder = 9;
inline constexpr uint32_t kRoomViewWordVBorder = 10;
inline constexpr uint32_t kRoomViewWordHSpeed = 11;
inline constexpr uint32_t kRoomViewWordVSpeed = 12;
inline constexpr uint32_t kRoomViewWordObject = 13;
inline constexpr uint32_t kRoomViewBytes = 56;

inline constexpr uint32_t kRoomInstanceBytes = 36;
inline constexpr uint32_t kRoomInstanceWordCreationCode = 4;
inline constexpr uint32_t kRoomTileBytes = 48;

// Instance ids start here, tile ids at the second value.
inline constexpr int32_t kRoomFirstInstanceId = 100000;
inline constexpr int32_t kRoomFirstTileId = 10000000;

// ---------------------------------------------------------------------------
// BGND: a list of references to background entries (0: an empty slot). An
// entry: 5 words {name ref, transparent, smooth, preload, TPAG reference (0: none)}.
inline constexpr uint32_t kBackgroundEntryWordName = 0;
inline constexpr uint32_t kBackgroundEntryWordTransparent = 1;
inline constexpr uint32_t kBackgroundEntryWordSmooth = 2;
inline constexpr uint32_t kBackgroundEntryWordPreload = 3;
inline constexpr uint32_t kBackgroundEntryWordRegion = 4;
inline constexpr uint32_t kBackgroundEntryBytes = 20;

// ---------------------------------------------------------------------------
// SPRT: a list of references to sprite entries (0: an empty slot). An entry:
// 15 words {name ref, width, height, box left, right, bottom, top, transparent,
// smooth, preload, box mode, precise, origin x, origin y, frame count N}, then N
// TPAG references (0: no entry), the mask count M and M masks of height rows of
// ceil(width / 8) bytes (the first pixel in the top bit), the entry padded to a
// word. A frame count of -1 is the extended form: word 16 is the sprite kind and
// the kind's data starts at word 18.

inline constexpr uint32_t kSpriteEntryWordName = 0;
inline constexpr uint32_t kSpriteEntryWordWidth = 1;
inline constexpr uint32_t kSpriteEntryWordHeight = 2;
inline constexpr uint32_t kSpriteEntryWordBoxLeft = 3;
inline constexpr uint32_t kSpriteEntryWordBoxRight = 4;
inline constexpr uint32_t kSpriteEntryWordBoxBottom = 5;
inline constexpr uint32_t kSpriteEntryWordBoxTop = 6;
inline constexpr uint32_t kSpriteEntryWordTransparent = 7;
inline constexpr uint32_t kSpriteEntryWordSmooth = 8;
inline constexpr uint32_t kSpriteEntryWordPreload = 9;
inline constexpr uint32_t kSpriteEntryWordBoxMode = 10;
inline constexpr uint32_t kSpriteEntryWordPrecise = 11;
inline constexpr uint32_t kSpriteEntryWordOriginX = 12;
inline constexpr uint32_t kSpriteEntryWordOriginY = 13;
inline constexpr uint32_t kSpriteEntryWordFrameCount = 14;
inline constexpr uint32_t kSpriteEntryWordFirstFrame = 15;
inline constexpr uint32_t kSpriteEntryWordExtendedKind = 16;
inline constexpr uint32_t kSpriteEntryWordExtendedData = 18;
inline constexpr int32_t kSpriteExtendedFrameCount = -1;
inline constexpr uint32_t kSpriteEntryHeadBytes = kSpriteEntryWordFirstFrame * kWordBytes;

// Bytes of one stored mask row.
constexpr uint32_t SpriteMaskRowBytes(uint32_t width) { return (width + 7) / 8; }

// ---------------------------------------------------------------------------
// PATH: a list of references to path entries (0: an empty slot). An entry:
// {name ref, kind, closed, precision, point count P}, then P points of three
// floats {x, y, speed}.

inline constexpr uint32_t kPathEntryWordName = 0;
inline constexpr uint32_t kPathEntryWordKind = 1;
inline constexpr uint32_t kPathEntryWordClosed = 2;
inline constexpr uint32_t kPathEntryWordPrecision = 3;
inline constexpr uint32_t kPathEntryWordPointCount = 4;
inline constexpr uint32_t kPathEntryHeadBytes = 20;
inline constexpr uint32_t kPathPointBytes = 12;

// ---------------------------------------------------------------------------
// SOND: a list of references to sound entries of 9 words.

inline constexpr uint32_t kSoundEntryWordName = 0;        // string reference
inline constexpr uint32_t kSoundEntryWordKind = 1;
inline constexpr uint32_t kSoundEntryWordExtension = 2;   // string reference
inline constexpr uint32_t kSoundEntryWordFileName = 3;    // string reference
inline constexpr uint32_t kSoundEntryWordEffects = 4;
inline constexpr uint32_t kSoundEntryWordVolume = 5;      // float
inline constexpr uint32_t kSoundEntryWordPan = 6;         // float
inline constexpr uint32_t kSoundEntryWordGroup = 7;       // int32: the audio group (the legacy path's preload flag)
inline constexpr uint32_t kSoundEntryWordAudioIndex = 8;  // int32: the sound's AUDO entry
inline constexpr uint32_t kSoundEntryBytes = 36;

// Sound kinds as the audio engine reads them.
inline constexpr uint32_t kSoundKindUncompressed = 0;
inline constexpr uint32_t kSoundKindStreamedFromFileLast = 100;  // 1..100: streamed from a file beside the game
inline constexpr uint32_t kSoundKindUncompressedToo = 101;
inline constexpr uint32_t kSoundKindStreamedFromMemory = 102;
inline constexpr uint32_t kSoundKindDecodedOnLoad = 103;

// AUDO: {u32 count, count u32 offsets from the base of the file holding the
// chunk (0: none)}; an entry is {u32 byte count, the bytes}, on a word boundary.
inline constexpr uint32_t kAudioEntrySizeBytes = 4;
inline constexpr uint32_t kAudioEntryAlignment = 4;

// AGRP: a list of references to group entries of one word, the name.
inline constexpr uint32_t kAudioGroupEntryWordName = 0;  // string reference
inline constexpr uint32_t kAudioGroupEntryBytes = 4;

// An audio-group file "audiogroup%d.dat": "FORM", its length, then the AUDO
// chunk's tag, length and body; the entry offsets count from the file's start.
inline constexpr uint32_t kAudioGroupFileChunkTagOffset = 8;
inline constexpr uint32_t kAudioGroupFileChunkLengthOffset = 12;
inline constexpr uint32_t kAudioGroupFileBodyOffset = 16;
