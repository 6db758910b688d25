// Registration of the type-test built-ins (is_real, is_string, ...) and the
// array built-ins (array_length_1d, array_get, array_set, ...).
#pragma once

// The ten type tests, in their registration order.
void Math_RegisterTypeFunctions();
// The eleven array built-ins, in their registration order.
void Math_RegisterArrayFunctions();
// Both families: the type tests first, then the array built-ins.
void Math_RegisterTypeAndArrayFunctions();
