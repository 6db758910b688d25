// How the runner's own code builds the maps and lists it hands to game code
// (asynchronous results, device and bone queries, gamepad events): by handle,
// without going through the scripting interface.
#pragma once

#include "ds/DsMap.h"

#include <cstdint>

// One pair of a result map: the key text (copied) and the value, which is the
// text (copied) when it is given, else the real.
struct DsMapPairEntry {
    const char* key;
    double real;
    const char* text;
};

// A new map (4096 buckets) holding the pairs, inserted in order (a key given
// twice keeps its first value). The map takes its slot only once it is filled.
// The variadic form takes `count` triples {const char* key, double real,
// const char* text or null}. A count below 1 gives an empty map.
int32_t DsMap_CreateFromPairs(int32_t count, ...);
int32_t DsMap_CreateFromPairList(const DsMapPairEntry* entries, int32_t count);

// Handle of a new empty map (as ds_map_create).
int32_t DsMap_Create();
inline int32_t DsMap_CreateIndex() { return DsMap_Create(); }
// The map of a live handle, or null (no report).
CDS_Dictionary* DsMap_Get(int32_t handle);
// Clear, nested containers destroyed; an invalid handle is reported.
void DsMap_ClearIndex(int32_t handle);
// As ds_map_destroy on the handle.
void DsMap_DestroyIndex(int32_t handle);

// As ds_map_add with a text key: the handle is checked and reported, and a key
// already present keeps its value.
void DsMapIndex_AddInt(int32_t handle, const char* key, int32_t value);
void DsMapIndex_AddDouble(int32_t handle, const char* key, double value);
void DsMapIndex_AddInt64(int32_t handle, const char* key, int64_t value);
void DsMapIndex_AddString(int32_t handle, const char* key, const char* value);
// As ds_map_add_list: the list's handle stored marked as a nested list.
void DsMapIndex_AddList(int32_t handle, const char* key, int32_t listHandle);

// Insert straight into a live map; false when the key is present. A handle that
// names no map inserts nothing and answers false.
bool DsMapIndex_InsertDouble(int32_t handle, const char* key, double value);
bool DsMapIndex_InsertString(int32_t handle, const char* key, const char* value);

// Handle of a new empty list (as ds_list_create).
int32_t DsList_Create();
inline int32_t DsList_CreateIndex() { return DsList_Create(); }
// Clear, nested containers destroyed; an invalid handle is reported.
void DsList_ClearIndex(int32_t handle);
inline void DsListIndex_Clear(int32_t handle) { DsList_ClearIndex(handle); }
// Appends a 64-bit integer value; an invalid handle is reported.
void DsListIndex_AddInt64(int32_t listHandle, int64_t value);
// Appends the map's handle marked as a nested map, so the list owns the map;
// an invalid list handle is reported and nothing is appended.
void DsListIndex_AddMap(int32_t listHandle, int32_t mapHandle);
