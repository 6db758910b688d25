// Values crossing the command line: the script's arguments in, its printed
// values out.
#pragma once

#include <string>

#include "core/TaggedValue.h"

namespace script_command {

// A number as a real, anything else as a string.
CTaggedValue ScriptValues_FromArgument(const char* text);

// A value's display text: a string unchanged, any other value as its text.
std::string ScriptValues_DisplayText(const CTaggedValue& value);

}  // namespace script_command
