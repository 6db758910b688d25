// The extension packages of the game container and their functions: the
// package list the chunk reader fills, the lookups the built-in function table
// makes by name and id, the preparation that turns each function into
// something callable, and the calls from game code (callable id 500000 + id).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "code/ExtensionPackage.h"

struct CTaggedValue;
struct CLiveInstance;
class ContainerView;
struct ContainerChunk;

inline constexpr int32_t kExtensionArgCountUnknown = -100;

// The package list: one slot per package entry of the chunk; a slot is empty
// when the chunk had no package there or preparation dropped it.
std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages();
// Empties the package list and the per-id tables (a new load, tests).
void Extension_FreeAll();

// Reads the "EXTN" chunk into the package list. Every count and offset must lie
// inside the chunk and every text reference must name a string entry; a damaged
// chunk is refused whole (a line on the error console, false, no packages).
bool Extension_Load(const ContainerView& view, const ContainerChunk& chunk);

// The id of the first function of that name whose id is not negative; a
// negative number when there is none.
int32_t Extension_FindFunctionByName(const char* name);
// The function's argument count; -1 means any number, -100 no such function.
int32_t Extension_GetArgCount(int32_t id);
// A new managed copy of the function's name, or null.
char* Extension_GetFunctionName(int32_t id);

// Drops the packages of the reserved folder name, defines the library
// functions, compiles the script functions. False after a compile error, which
// is reported as fatal.
bool Extension_Prepare();

// How a prepared id is called.
enum ExtensionCallKind : int32_t {
    kExtensionCallLibrary = 0,
    kExtensionCallCode = 1,
    kExtensionCallNothing = 2,
};
// The call kind of an id, or -1 outside the prepared tables.
int32_t Extension_CallKindOf(int32_t id);
// The library function id a prepared id calls (-1: none).
int32_t Extension_LibraryIdOf(int32_t id);

// Calls the function of that id without instances. False for an id outside the
// prepared tables and for script functions, which need instances to run.
bool Extension_CallFunction(int32_t index, int32_t argc, const CTaggedValue* args, CTaggedValue* result);
// Calls the function of that id; script functions run with these instances and
// the arguments in argument0 to argument15, the caller's slots restored after.
// False for an id outside the tables, or when the script function's code is
// missing or fails (the error text then names the function).
bool Extension_CallFunctionWithSelf(int32_t index, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                                    const CTaggedValue* args, CTaggedValue* result);
