/*
 * Turns tagged script arguments into calls on Platform_WindowSystem(), Display_State() and
 * setpriority, and writes what comes back into the tagged result. The handlers keep no state of
 * their own and reach game code only through the names that RegisterWindowServiceFunctions hands
 * to Code_Function_Register.
 */
#include "graphics/WindowServiceFunctions.h"

#include <sys/resource.h>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "graphics/Display.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowSystem.h"

namespace {

void SetPointer(CTaggedValue& result, void* pointer) {
    // Must come first, while kind and ptr still describe the value being replaced.
    TaggedValue_Release(&result);
    result.kind = KIND_POINTER;
    result.ptr = pointer;
}

RUNNER_BUILTIN(F_SetProgramPriority) {
    const int nice = ProgramPriority_NiceValue(DoubleToInt32Round(Arg_ReadReal(args, 0)));
    // Best effort: raising the priority needs a privilege the player may not have.
    setpriority(PRIO_PROCESS, 0, nice);
}

RUNNER_BUILTIN(F_SetApplicationTitle) {
    // An argument that is not a string leaves the caption as it is, while a string value with a
    // null pointer sets an empty caption.
    if (args[0].Kind() == KIND_STRING) Platform_WindowSystem().SetCaption(args[0].str != nullptr ? args[0].str : "");
}

RUNNER_BUILTIN(F_ClipboardHasText) { TaggedValue_SetReal(&result, Platform_WindowSystem().ClipboardHasText() ? 1.0 : 0.0); }

RUNNER_BUILTIN(F_ClipboardGetText) { TaggedValue_SetString(&result, Platform_WindowSystem().ClipboardText().c_str()); }

RUNNER_BUILTIN(F_ClipboardSetText) {
    const char* text = args[0].Kind() == KIND_STRING ? args[0].str : nullptr;
    // Empty text is ignored, so this call cannot clear the clipboard. The result is 0 whether or
    // not anything was set.
    if (text != nullptr && text[0] != '\0') Platform_WindowSystem().SetClipboardText(text);
    TaggedValue_SetReal(&result, 0.0);
}

RUNNER_BUILTIN(F_WindowHandle) { SetPointer(result, Platform_WindowSystem().NativeHandle()); }

RUNNER_BUILTIN(F_WindowDevice) { SetPointer(result, Display_State().device); }

}  // namespace

int ProgramPriority_NiceValue(int priority) {
    switch (priority) {
        // Nice values run against priorities: a higher nice value yields more to other processes.
        // So -3 becomes 19, the weakest level, and 3 becomes -15.
        case -3: return 19;
        case -2: return 10;
        case -1: return 5;
        case 1: return -5;
        case 2: return -10;
        case 3: return -15;
        default: return 0;
    }
}

void RegisterWindowServiceFunctions(WindowServiceGroup group) {
    // A new group needs a case here and a call in the overload below. The handlers registered with
    // a count of 1 read args[0] without testing argc.
    switch (group) {
        case WindowServiceGroup::Handles:
            Code_Function_Register("window_handle", &F_WindowHandle, 0);
            Code_Function_Register("window_device", &F_WindowDevice, 0);
            break;
        case WindowServiceGroup::PriorityAndTitle:
            Code_Function_Register("set_program_priority", &F_SetProgramPriority, 1);
            Code_Function_Register("set_application_title", &F_SetApplicationTitle, 1);
            break;
        case WindowServiceGroup::Clipboard:
            Code_Function_Register("clipboard_has_text", &F_ClipboardHasText, 0);
            Code_Function_Register("clipboard_set_text", &F_ClipboardSetText, 1);
            Code_Function_Register("clipboard_get_text", &F_ClipboardGetText, 0);
            break;
    }
}

void RegisterWindowServiceFunctions() {
    RegisterWindowServiceFunctions(WindowServiceGroup::Handles);
    RegisterWindowServiceFunctions(WindowServiceGroup::PriorityAndTitle);
    RegisterWindowServiceFunctions(WindowServiceGroup::Clipboard);
}
