// Reading environment variables.
#pragma once

// A new memory-manager block holding the variable's value as UTF-8 text, or
// null when the variable is not set. The caller frees it with MemoryManager_FreeBlock.
char* Env_GetUtf8(const char* name);
