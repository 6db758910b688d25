#include "core/OutOfMemory.h"

#include <cstdio>
#include <cstdlib>

// The message box of the window layer cannot be trusted once the heap is
// exhausted, so the message goes straight to standard error without allocating.
void OutOfMemory_Fatal() {
    std::fputs("Fatal Memory Error: Out of Memory!\n", stderr);
    std::_Exit(-1);
}
