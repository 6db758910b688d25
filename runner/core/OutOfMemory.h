// The process's out-of-memory handler: reports "Out of Memory!" under the title
// "Fatal Memory Error" and ends the process with exit code -1.
#pragma once

[[noreturn]] void OutOfMemory_Fatal();
