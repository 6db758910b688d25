// The ds_* built-in family as a whole: its registration and the two general
// built-ins that belong to no single container.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;

// Registers every ds_* name (128) in the family's order: the general built-ins,
// then stack, queue, list, map, priority queue and grid, with ds_grid_set and
// ds_grid_get bound to their checking routines.
void RegisterDsFunctions();

// ds_set_precision(p): the comparison precision becomes |p|; no result.
void F_DsSetPrecision(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args);
// ds_exists(handle, kind): real 1 when the kind (1 map .. 6 priority queue,
// rounded like a handle) has a container at that handle, else 0. Never reports.
void F_DsExists(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Whether the handle names a container of the kind; false for unknown kinds.
bool DsKind_HandleExists(int32_t kind, int32_t handle);
