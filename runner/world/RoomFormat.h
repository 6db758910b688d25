// The stored layout of the ROOM chunk, shared by the runner's reader and the
// packer's writer. All integers are little-endian; floats are stored as f32.
//
// ROOM: a list {u32 count, count references}; a reference of 0 is an empty room
// slot. A room entry is 22 words (below), followed somewhere by four lists
// {u32 count, count references}: backgrounds (40-byte entries), views (56-byte
// entries), instances (36-byte records) and tiles (48-byte records). Instance
// and tile records are read in place (RoomInstanceDef, RoomTileDef in Room.h).
#pragma once

#include <cstdint>

#include "world/ContainerFormat.h"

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
