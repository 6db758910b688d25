/*
 * A single entry point that registers the type tests, then the array functions.
 */
#include "code/internal/TypeAndArrayFunctions.h"

void Math_RegisterTypeAndArrayFunctions() {
    Math_RegisterTypeFunctions();
    Math_RegisterArrayFunctions();
}
