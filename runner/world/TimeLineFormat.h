// The stored layout of the TMLN chunk, shared by the runner's reader and the
// packer's writer. All integers are little-endian.
//
// TMLN: a list {u32 count, count references}; a reference of 0 is an empty
// slot. Each time line: {u32 name (string reference), u32 moment count n, then
// n pairs {u32 step, u32 reference to the moment's action list}}.
// An action list: {u32 count, count references to action records}; only the
// first action record is read (its layout is in ContainerFormat.h).
#pragma once

#include <cstdint>

#include "world/ContainerFormat.h"

inline constexpr uint32_t kTimeLineEntryWordName = 0;
inline constexpr uint32_t kTimeLineEntryWordMomentCount = 1;
inline constexpr uint32_t kTimeLineEntryHeadBytes = 8;
inline constexpr uint32_t kTimeLineMomentWordStep = 0;
inline constexpr uint32_t kTimeLineMomentWordActions = 1;
inline constexpr uint32_t kTimeLineMomentBytes = 8;
