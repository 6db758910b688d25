// The last step of the chunk walk: the compiled game's variable and function
// references get their ids, now that every script and extension function is known.
#pragma once

// False when a function name does not resolve (each such name is reported).
bool Compiled_BindReferences();
