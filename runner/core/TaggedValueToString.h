// The text form of a value (as string() and text display show it) as a new text.
#pragma once

struct CTaggedValue;

// A new memory-manager text holding the value's text form; never null (a value
// without text form, such as a null text, gives the empty text).
char* TaggedValue_ToNewString(const CTaggedValue* value);
