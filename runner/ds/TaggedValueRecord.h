// The value record of saved games, written to and read from a buffer.
#pragma once

class IBuffer;
struct CTaggedValue;

void TaggedValue_WriteToBuffer(const CTaggedValue* value, IBuffer* buffer);
// False for a malformed or truncated record; the value is then left unchanged.
bool TaggedValue_ReadFromBuffer(CTaggedValue* value, IBuffer* buffer);
