// The constant table of the scripting language: the built-in constants (instance
// targets, colours, keys, event numbers, ...), then the constants of extension
// packages and of the game. Later registrations shadow earlier ones: every lookup
// searches from the newest entry backwards. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "core/TaggedValue.h"

// Appends an entry holding a copy of the name (null allowed) and of the value (a
// text duplicated, an array shared).
void Code_Constant_Add(const char* name, const CTaggedValue* value);
void Code_Constant_AddReal(const char* name, double value);

// One row of a table of built-in constants.
struct RealConstant {
    const char* name;
    double value;
};
// Appends every row of the table, in order.
void Code_Constant_AddReals(std::span<const RealConstant> constants);

// Not empty, an ASCII letter or '_' first, then ASCII letters, digits and '_'.
bool Code_Constant_IsValidName(const char* name);
// The value of the newest entry whose name matches ignoring ASCII case, or null.
CTaggedValue* Code_Constant_Lookup(const char* name);
// Resource names first (case-sensitive, in resolver order), each giving its index
// as a real; then the table, newest first, case-sensitive, giving a copy of the
// value. False when nothing matched; `out` is then the real 0.
bool Code_Constant_Resolve(const char* name, CTaggedValue* out);
// Adds a game or extension constant named by text (trimmed of bytes below 33)
// with the value 0; an invalid name is reported and refused.
bool Code_Constant_DefineFromText(const char* nameText, const char* valueText);

// A constant that the game's options define: name and value text.
struct GameConstantText {
    const char* name;
    const char* valueText;
};
// Defines the game's constants in order; false at the first that fails.
bool Code_Constant_Prepare(std::span<const GameConstantText> constants);

// Registers the built-in constants, then the service constants.
void Code_Constant_RegisterAll();
// Frees every name and value and empties the table.
void Code_Constant_FreeAll();

// The table in registration order (debugging, tests).
int32_t Code_Constant_Count();
const char* Code_Constant_NameAt(int32_t index);           // null out of range
const CTaggedValue* Code_Constant_ValueAt(int32_t index);  // null out of range

// The number of built-in constants that Code_Constant_RegisterAll adds before the
// service constants.
int32_t Code_Constant_BuiltinCount();

// Resource kinds whose names take precedence over constants, in the order
// Code_Constant_Resolve asks them.
enum class ResourceNameKind : int32_t {
    Object,
    Sprite,
    Sound,  // legacy sounds
    Audio,  // audio-engine sounds
    Background,
    Path,
    Font,
    TimeLine,
    Shader,
    Script,
    Room,
};
inline constexpr int32_t kResourceNameKindCount = 11;
// The index of the resource of that exact name, or a negative number for none.
using ResourceNameResolver = int32_t (*)(const char* name);
// Each resource subsystem's resolver is installed from the wiring of the area
// above it (null removes it); scripts are resolved from the start.
void Code_Constant_SetResolver(ResourceNameKind kind, ResourceNameResolver resolver);
// Whether a resolver of that kind is installed (what the runner wires at start).
bool Code_Constant_HasResolver(ResourceNameKind kind);
