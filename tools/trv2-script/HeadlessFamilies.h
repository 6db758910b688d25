// The built-in families a script can use without a window, audio or
// instances.
#pragma once

namespace script_command {

// Strings, arrays, math and types, ds, buffers, files, INI, HTTP, JSON, zip,
// digests, dates and the network; then show_debug_message, printing to
// standard output, unless a family already has one.
void HeadlessFamilies_Register();

}  // namespace script_command
