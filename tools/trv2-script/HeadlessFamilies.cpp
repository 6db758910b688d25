/*
 * Registers the built-in functions that a command-line script can call, and supplies a
 * show_debug_message that prints to standard output. HeadlessFamilies_Register runs the
 * registration of each family first and fills in that one function afterwards.
 */
#include "HeadlessFamilies.h"

#include <cstdio>

#include "ScriptValues.h"
#include "code/BuiltinFunctions.h"
#include "code/MathFunctions.h"
#include "ds/BufferFunctions.h"
#include "ds/DsFunctions.h"
#include "files/DateFunctions.h"
#include "files/FileFunctions.h"
#include "files/JsonFunctions.h"
#include "files/ServiceFunctions.h"
#include "files/ZipFunctions.h"
#include "net/HttpFunctions.h"
#include "net/NetworkFunctions.h"

namespace script_command {

namespace {

// Prints a value and a line end: a string unchanged, any other value as its text.
void ShowDebugMessage(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // A call without arguments prints nothing, not even the line end.
    if (argc >= 1) std::printf("%s\n", ScriptValues_DisplayText(args[0]).c_str());
    TaggedValue_Release(&result);
}

}  // namespace

void HeadlessFamilies_Register() {
    InitMathFunctions();
    InitFileFunctions();
    RegisterHttpFunctions();
    RegisterJsonFunctions();
    RegisterZipFunctions();
    RegisterDsFunctions();
    RegisterBufferFunctions();
    RegisterDigestFunctions();
    RegisterDateFunctions();
    InitNetworkingFunctions();
    int32_t id = 0;
    // The lookup has to follow the families' registrations, or it would miss a version that one of
    // them brings.
    if (!Code_Function_Lookup("show_debug_message", &id)) Code_Function_Register("show_debug_message", &ShowDebugMessage, 1);
}

}  // namespace script_command
