#include "code/TypeAndArrayFunctions.h"

void Math_RegisterTypeAndArrayFunctions() {
    Math_RegisterTypeFunctions();
    Math_RegisterArrayFunctions();
}
