// The buffer table: game code and the rest of the runner name buffers by a
// small integer handle, the slot of the buffer in one process-wide table.
#pragma once

#include <cstdint>

#include "ds/Buffer.h"

// The buffer of a handle, or null (outside the table or an empty slot).
IBuffer* Buffer_Get(int32_t handle);

// A new buffer in the first free slot (handles are reused lowest first): kinds
// fixed, grow, wrap and vbuffer make a Buffer_Standard, fast a Buffer_Fast. Any
// other kind raises "Unknown buffer type, ..." and the slot handed back stays
// empty.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);

// A fixed buffer of alignment 1 over existing memory (no copy); `owns` hands the
// memory (a memory-manager block) to the buffer.
int32_t Buffer_CreateFromMemory(void* data, int32_t size, bool owns);

// Puts an already made buffer into the first free slot and answers its handle.
int32_t Buffer_Adopt(IBuffer* buffer);

// Destroys the buffer and empties its slot; an invalid handle does nothing.
void Buffer_Free(int32_t handle);

// Every buffer made gets a serial number of its own, never reused during the
// run: work that keeps a handle for later (asynchronous loads) checks with it
// that the slot still holds the same buffer. 0 for an empty slot.
uint64_t Buffer_Serial(int32_t handle);

// The buffer of the handle when it is still the one with that serial number.
IBuffer* Buffer_GetIfSame(int32_t handle, uint64_t serial);

// Slots in the table (the highest handle that can be valid is one below).
int32_t Buffer_TableSize();

// Destroys every buffer and frees the table (shutdown, tests).
void Buffer_FreeAll();
