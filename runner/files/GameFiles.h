// Resolution of the file names that the game reads.
#pragma once

// A managed copy of the path to open for reading `name`, or null when the file
// does not exist or may not be read. '\' counts as a folder separator; names with
// a ".." component are refused.
char* GameFiles_ResolveRead(const char* name);
