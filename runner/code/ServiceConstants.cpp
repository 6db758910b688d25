/*
 * Registers the kServiceConstants table as real-valued constants and reports its entry count.
 */
#include "code/internal/ServiceConstants.h"

#include "code/ConstantTables.h"

#include <iterator>

void InitServiceConstants() {
    Code_Constant_AddReals(kServiceConstants);
}

int32_t ServiceConstants_Count() { return static_cast<int32_t>(std::size(kServiceConstants)); }
