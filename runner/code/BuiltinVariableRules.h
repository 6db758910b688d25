// The rules every built-in variable follows, shared by the families of rows.
// Getters set the result and answer true; numbers are reals. Setters read the
// value's payload as a double without looking at its kind.
#pragma once

#include <cstdint>

#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

namespace builtin_variable_rules {

inline double PayloadReal(const CTaggedValue* value) { return value->real; }

// The nearest integer (ties to even) cut to its low 32 bits.
inline int32_t RoundedAndCut(double real) { return static_cast<int32_t>(DoubleToInt64Round(real)); }

// An integer field.
inline int32_t RoundedInt(const CTaggedValue* value) { return RoundedAndCut(value->real); }

// "Float first": single precision first, then the nearest integer.
inline int32_t FloatFirstInt(const CTaggedValue* value) {
    return RoundedAndCut(static_cast<double>(static_cast<float>(value->real)));
}

inline float AsFloat(const CTaggedValue* value) { return static_cast<float>(value->real); }

// Flags of runner-wide variables (and the time line flags): true from 1 up once rounded.
inline bool RoundedFlag(const CTaggedValue* value) { return RoundedInt(value) > 0.5; }

// Non-zero flags of instances: -1 is true as well.
inline bool NonZeroFlag(const CTaggedValue* value) { return FloatFirstInt(value) != 0; }

// The slot a flat index addresses: outside 0..count-1 (the no-index mark
// included) it is slot 0.
inline int32_t SlotOf(int32_t flatIndex, int32_t count) {
    return flatIndex >= 0 && flatIndex < count ? flatIndex : 0;
}

// Text setters take the text of a string value only; any other value is the
// null text (its payload is no text pointer).
inline const char* TextOf(const CTaggedValue* value) {
    return value->Kind() == KIND_STRING ? value->str : nullptr;
}

inline bool ReturnReal(CTaggedValue* out, double real) {
    TaggedValue_SetReal(out, real);
    return true;
}

inline bool ReturnText(CTaggedValue* out, const char* text) {
    TaggedValue_SetString(out, text);
    return true;
}

}  // namespace builtin_variable_rules

// The families of rows, each registering its rows in their fixed order.
void BuiltinVariables_RegisterInstance();
void BuiltinVariables_RegisterRunnerWide();
// room_width .. view_surface_id, a block inside the runner-wide rows.
void BuiltinVariables_RegisterRoomSettings();
