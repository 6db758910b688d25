// The runner-wide variables: the running script's arguments, the game and its
// information, the room and its instances, input, time, the running event and
// the error state. The room's own settings are registered by the room family.
#include "code/BuiltinVariableRules.h"
#include "code/BuiltinVariableTable.h"
#include "code/ErrorState.h"
#include "code/EventNumbers.h"
#include "code/RuntimeError.h"
#include "code/ScriptArguments.h"
#include "core/Console.h"
#include "core/ExecutablePath.h"
#include "core/MemoryManager.h"
#include "core/SaveArea.h"
#include "core/Timer.h"
#include "core/Utf8.h"
#include "files/DateFunctions.h"
#include "files/TempDirectory.h"
#include "graphics/FrameStats.h"
#include "graphics/Surfaces.h"
#include "input/InputState.h"
#include "input/ViewTransform.h"
#include "world/BuiltinVariableServices.h"
#include "world/BuiltinVariables.h"
#include "world/EventContext.h"
#include "world/EventDispatch.h"
#include "world/GameGlobals.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"

#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>

using namespace builtin_variable_rules;

namespace {

// What instance_id reads as when the running room has no instance at the asked position.
constexpr int32_t kNoOne = -4;

// Integer globals.
template <int32_t* Global>
bool GetIntGlobal(CLiveInstance*, int32_t, CTaggedValue* out) {
    // The global's address is a template argument, so every variable gets a getter of its own with
    // the plain signature the table stores, and nothing has to be looked up during a read.
    return ReturnReal(out, *Global);
}
// Keeps the rounded value as it comes, with no range check and no side effect. A variable whose
// change has to trigger something needs its own setter, as lives does.
template <int32_t* Global>
bool SetIntGlobal(CLiveInstance*, int32_t, const CTaggedValue* value) {
    *Global = RoundedInt(value);
    return true;
}
template <bool* Global>
bool GetFlagGlobal(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, *Global ? 1.0 : 0.0);
}
// The template takes the address of the pointer, not the text, so a read sees whichever text the
// global points to at that moment.
template <char** Global>
bool GetTextGlobal(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnText(out, *Global);
}
template <char** Global>
bool SetTextGlobal(CLiveInstance*, int32_t, const CTaggedValue* value) {
    // The pointer's own address is handed over, so the callee can replace the text block and not
    // just its characters.
    GameGlobals_SetCaption(Global, TextOf(value));
    return true;
}

// Whatever out held is released before the overwrite. In the other order its old pointer would be
// lost and the content behind it could no longer be given back.
bool ReturnPointer(CTaggedValue* out, void* pointer) {
    TaggedValue_Release(out);
    out->ptr = pointer;
    out->kind = KIND_POINTER;
    return true;
}

// Arguments of the running script.
bool GetArgumentRelative(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, g_ActionRelative ? 1.0 : 0.0);
}

// The index is the argument's number here. With two arguments passed, argument[0] and argument[1]
// are copied out, while argument[2] reports the error and fails. The separate test against the
// slot count keeps the index inside g_ScriptArguments whatever the argument count says.
bool GetArgument(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    if (flatIndex < 0 || flatIndex >= ScriptArguments_Count() || flatIndex >= kScriptArgumentSlots) {
        Code_Error_Report("illegal access of argument, argument is not provided to script", true);
        // Leaves an undefined value in out, so a caller that goes on after the error does not find
        // the previous content there.
        TaggedValue_Release(out);
        return false;
    }
    TaggedValue_Copy(out, &g_ScriptArguments[flatIndex]);
    return true;
}
// Unlike the read, a write is not compared with the argument count: SlotOf maps the index to a
// slot and no error is raised. The slot is announced through ScriptArguments_Touch before its
// value changes, as in SetArgumentSlot.
bool SetArgument(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    const int32_t slot = SlotOf(flatIndex, kScriptArgumentSlots);
    ScriptArguments_Touch(slot);
    TaggedValue_Copy(&g_ScriptArguments[slot], value);
    return true;
}

// argument0 .. argument15 index into the slot, so arrays passed as arguments
// can be read and written cell by cell.
template <int32_t Slot>
bool GetArgumentSlot(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    // The index means a cell here, not an argument number: argument3[5] reads cell 5 of slot 3,
    // whereas argument[5] reads slot 5 itself. Nor is the argument count checked on this way in;
    // the result is whatever TaggedValue_ReadIndexed reports.
    TaggedValue_Release(out);
    return TaggedValue_ReadIndexed(out, &g_ScriptArguments[Slot], flatIndex);
}
template <int32_t Slot>
bool SetArgumentSlot(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    ScriptArguments_Touch(Slot);
    TaggedValue_WriteIndexed(&g_ScriptArguments[Slot], value, flatIndex);
    return true;
}

// Turns the slot numbers of the sequence into one getter and setter pair each. The fold over the
// comma operator runs from left to right, so argument0 is registered first and argument15 last,
// and their ids follow one another in that order.
template <int32_t... Slots>
void RegisterArgumentSlots(std::integer_sequence<int32_t, Slots...>) {
    static constexpr const char* kNames[] = {"argument0",  "argument1",  "argument2",  "argument3",
                                             "argument4",  "argument5",  "argument6",  "argument7",
                                             "argument8",  "argument9",  "argument10", "argument11",
                                             "argument12", "argument13", "argument14", "argument15"};
    // Ties the name list to the slot count. If kScriptArgumentSlots changes without the names, the
    // build stops here instead of leaving names out or indexing past the end of the list.
    static_assert(sizeof...(Slots) == std::size(kNames));
    (Variable_RegisterBuiltIn(kNames[Slots], GetArgumentSlot<Slots>, SetArgumentSlot<Slots>), ...);
}

bool GetArgumentCount(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, ScriptArguments_Count()); }

// Constants and the game.
bool GetDebugMode(CLiveInstance*, int32_t, CTaggedValue* out) {
    // The lowest bit is read inverted, so a clear bit means debug mode: a first byte of 2 reads as
    // 1, and a first byte of 3 reads as 0.
    return ReturnReal(out, (g_GameHeaderInfo.firstByte & 1) == 0 ? 1.0 : 0.0);
}
bool GetPointerInvalid(CLiveInstance*, int32_t, CTaggedValue* out) {
    // Widening -1 to intptr_t first gives a pointer with all bits set at any pointer width,
    // distinct from the null of pointer_null.
    return ReturnPointer(out, reinterpret_cast<void*>(intptr_t{-1}));
}
bool GetPointerNull(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnPointer(out, nullptr); }
bool GetUndefined(CLiveInstance*, int32_t, CTaggedValue* out) {
    // A released value is already the undefined value, so nothing is written afterwards.
    TaggedValue_Release(out);
    return true;
}

// The room change happens at the end of the frame.
bool GetRoom(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, Room_CurrentIndex()); }
bool SetRoom(CLiveInstance*, int32_t, const CTaggedValue* value) {
    RequestRoomGoto(RoundedInt(value));
    return true;
}
bool GetRoomFirst(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, Room_First()); }
bool GetRoomLast(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, Room_Last()); }

// Room transitions are switched off: the kind is always put back to 0.
bool SetTransitionKind(CLiveInstance*, int32_t, const CTaggedValue* value) {
    // Every write prints the message, even a write of 0.
    g_TransitionKind = RoundedInt(value);
    g_NormalConsole->Output("%s",
                            "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
                            "SV_TransitionKind() .\n");
    g_TransitionKind = 0;
    return true;
}
bool GetTransitionSteps(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, 0.0); }
// The assignment succeeds and its value is dropped, so scripts that set transition_steps keep
// running and read 0 back.
bool SetTransitionSteps(CLiveInstance*, int32_t, const CTaggedValue*) { return true; }

// The event runs on the crossing, not on the level: 1 to 0 or 3 to -2 runs it once, while 0 to -1
// does not. The new value is stored first, so the event's code reads the lives that caused it, and
// raising them above 0 again arms the next crossing.
bool SetLives(CLiveInstance*, int32_t, const CTaggedValue* value) {
    const int32_t old = g_Lives;
    g_Lives = RoundedInt(value);
    if (old >= 1 && g_Lives <= 0) Event_RunOnAll(ev_other, kOtherNoMoreLives);
    return true;
}
bool GetHealth(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, g_Health); }
bool SetHealth(CLiveInstance*, int32_t, const CTaggedValue* value) {
    const double old = g_Health;
    // Health keeps its fraction, unlike lives. A drop from 1 to 0.4 is still above 0 and runs no
    // event; the next drop to 0 or below does.
    g_Health = PayloadReal(value);
    if (old > 0 && g_Health <= 0) Event_RunOnAll(ev_other, kOtherNoMoreHealth);
    return true;
}

bool GetGameId(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, g_GameHeaderInfo.gameId); }
// No identifier is kept for the game, so this reads as the null text.
bool GetGameGuid(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnText(out, nullptr); }
bool GetGameDisplayName(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnText(out, g_GameHeaderInfo.displayName);
}
bool GetGameProjectName(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnText(out, g_GameHeaderInfo.projectName);
}
bool GetGameSaveId(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnText(out, SavePrePend());
}
bool GetWorkingDirectory(CLiveInstance*, int32_t, CTaggedValue* out) {
    // Before the working directory is set the pointer is null, which reads as the null text.
    return ReturnText(out, Variable_BuiltIn_WorkingDirectory());
}
bool GetTempDirectory(CLiveInstance*, int32_t, CTaggedValue* out) {
    // The leading :: is needed: inside this namespace the plain name finds the getter itself,
    // which hides the global function. The block that comes back is this getter's to free, once
    // ReturnText has read it.
    char* folder = ::GetTempDirectory();
    ReturnText(out, folder);
    MemoryManager_FreeBlock(folder);
    return true;
}

// The executable's folder; the null text when its path cannot be read.
bool GetProgramDirectory(CLiveInstance*, int32_t, CTaggedValue* out) {
    const char* path = GetExecutablePath();
    if (path[0] == '\0') return ReturnText(out, nullptr);
    const size_t length = Variable_BuiltIn_ProgramFolderLength(path);
    // The path is const and cannot be cut in place, so the folder goes into a temporary block with
    // one extra byte for the terminator, freed after ReturnText has read it.
    auto* folder = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    ReturnText(out, folder);
    MemoryManager_FreeBlock(folder);
    return true;
}

// Instances of the running room's active chain.
bool GetInstanceCount(CLiveInstance*, int32_t, CTaggedValue* out) {
    // Without a running room the count is 0, which agrees with instance_id giving kNoOne for every
    // index then.
    return ReturnReal(out, Run_Room != nullptr ? Run_Room->active.count : 0);
}
bool GetInstanceId(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    if (Run_Room != nullptr && flatIndex >= 0) {
        int32_t position = 0;
        // Positions count from 0 along the chain, so index 2 gives the third instance. Each read
        // walks from the head: a script that visits 100 instances by index takes 1 + 2 + ... + 100
        // = 5050 steps. A position belongs to an instance only as long as the chain stays
        // unchanged.
        for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
            if (position++ == flatIndex) return ReturnReal(out, instance->id);
        }
    }
    return ReturnReal(out, kNoOne);
}

// Input.
bool GetMouseX(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Input_MouseRoomX(0));
}
bool GetMouseY(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Input_MouseRoomY(0));
}
bool GetMouseButton(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Input_GetMouseButton(0));
}
bool SetMouseButton(CLiveInstance*, int32_t, const CTaggedValue* value) {
    Input_SetMouseButton(RoundedInt(value), 0);
    return true;
}
bool GetMouseLastButton(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Input_GetMouseLastButton(0));
}
bool SetMouseLastButton(CLiveInstance*, int32_t, const CTaggedValue* value) {
    Input_SetMouseLastButton(RoundedInt(value), 0);
    return true;
}
bool GetKeyboardKey(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Input_GetCurrentKey());
}
bool SetKeyboardKey(CLiveInstance*, int32_t, const CTaggedValue* value) {
    Input_SetCurrentKey(RoundedInt(value));
    return true;
}
bool GetKeyboardLastKey(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Input_GetLastKey());
}
bool SetKeyboardLastKey(CLiveInstance*, int32_t, const CTaggedValue* value) {
    Input_SetLastKey(RoundedInt(value));
    return true;
}
bool GetKeyboardLastChar(CLiveInstance*, int32_t, CTaggedValue* out) {
    const uint16_t character = Input_GetLastChar();
    // A 16-bit character takes at most three bytes in UTF-8, so the fourth, zeroed byte stays as
    // the terminator: 0x20AC becomes E2 82 AC 00. The encoder gets its own pointer, and text goes
    // on naming the first byte.
    char text[4] = {};
    char* end = text;
    Utf8_EncodeChar(end, character);
    return ReturnText(out, text);
}
bool SetKeyboardLastChar(CLiveInstance*, int32_t, const CTaggedValue* value) {
    const char* text = TextOf(value);
    // The cast keeps bytes above 127 positive where char is signed: 0xE9 is passed on as 233, not
    // -23. Empty text passes 0, and a value without text leaves the last character as it was.
    if (text != nullptr) Input_SetLastChar(static_cast<uint8_t>(text[0]));
    return true;
}
bool GetKeyboardString(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnText(out, Input_GetKeyboardString());
}
bool SetKeyboardString(CLiveInstance*, int32_t, const CTaggedValue* value) {
    Input_SetKeyboardString(TextOf(value));
    return true;
}

// The game information shown in the window caption.
template <bool* Flag>
bool SetShowFlag(CLiveInstance*, int32_t, const CTaggedValue* value) {
    *Flag = RoundedFlag(value);
    return true;
}
// A write to show_score also switches on the game information in the caption, whatever the value,
// so even storing false does it. The setters of show_lives and show_health change just their own
// flag.
bool SetShowScore(CLiveInstance* instance, int32_t flatIndex, const CTaggedValue* value) {
    g_CaptionShowsGameInfo = true;
    return SetShowFlag<&g_ShowScore>(instance, flatIndex, value);
}

// Frames and time.
bool GetFps(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, g_FrameStatistics.fps); }
bool GetFpsReal(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, FrameStats_FpsReal()); }
bool GetCurrentTime(CLiveInstance*, int32_t, CTaggedValue* out) {
    // The timer counts microseconds and the variable gives milliseconds: 5,000,000 reads as 5000.
    return ReturnReal(out, static_cast<double>(Timer_GetMicroseconds() / 1000));
}

// Chooses the part of the calendar time a getter returns. It is a template argument, so the choice
// is fixed for each registered row.
enum class DateField { Year, Month, Day, Weekday, Hour, Minute, Second };

template <DateField Field>
bool GetDateField(CLiveInstance*, int32_t, CTaggedValue* out) {
    // The time is asked for on each read. Two variables read one after the other may therefore
    // fall on either side of a minute or of midnight.
    const std::tm date = Date_CurrentTime();
    switch (Field) {
        // std::tm counts years from 1900 and months from 0, so 124 becomes 2024 and January
        // becomes 1. The weekday stays as it is, from 0 for Sunday to 6 for Saturday.
        case DateField::Year: return ReturnReal(out, date.tm_year + 1900);
        case DateField::Month: return ReturnReal(out, date.tm_mon + 1);
        case DateField::Day: return ReturnReal(out, date.tm_mday);
        case DateField::Weekday: return ReturnReal(out, date.tm_wday);
        case DateField::Hour: return ReturnReal(out, date.tm_hour);
        case DateField::Minute: return ReturnReal(out, date.tm_min);
        case DateField::Second: return ReturnReal(out, date.tm_sec);
    }
    // Every enumerator has returned by now; this line only gives the function a result on all
    // paths.
    return ReturnReal(out, 0.0);
}

// The event being performed.
template <int32_t EventContext::*Field>
bool GetEventField(CLiveInstance*, int32_t, CTaggedValue* out) {
    // Which member is read is fixed for each row, but the context is looked at during the call, so
    // code sees the values stored for the event at that moment.
    return ReturnReal(out, g_EventContext.*Field);
}

bool GetSecureMode(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, 0.0); }

// The error state.
bool GetErrorOccurred(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Code_Error_Occurred() ? 1.0 : 0.0);
}
bool SetErrorOccurred(CLiveInstance*, int32_t, const CTaggedValue* value) {
    // The value is compared, not rounded: 0.5 sets the state, while 0.49 and every negative number
    // clear it.
    Code_Error_SetOccurred(PayloadReal(value) >= 0.5);
    return true;
}
bool GetErrorLast(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnText(out, Code_Error_LastText()); }
bool SetErrorLast(CLiveInstance*, int32_t, const CTaggedValue* value) {
    Code_Error_SetLastText(TextOf(value));
    return true;
}

bool GetApplicationSurface(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Surface_ApplicationSurface());
}

// The order of these calls is the order of the ids, so a new row in the middle moves all the rows
// behind it. A null setter marks a variable that has no way to be written through its row.
void RegisterArgumentsAndGame() {
    Variable_RegisterBuiltIn("argument_relative", GetArgumentRelative, nullptr);
    Variable_RegisterBuiltIn("argument", GetArgument, SetArgument);
    RegisterArgumentSlots(std::make_integer_sequence<int32_t, kScriptArgumentSlots>{});
    Variable_RegisterBuiltIn("argument_count", GetArgumentCount, nullptr);
    Variable_RegisterBuiltIn("debug_mode", GetDebugMode, nullptr);
    Variable_RegisterBuiltIn("pointer_invalid", GetPointerInvalid, nullptr);
    Variable_RegisterBuiltIn("pointer_null", GetPointerNull, nullptr);
    Variable_RegisterBuiltIn("undefined", GetUndefined, nullptr);
    Variable_RegisterBuiltIn("room", GetRoom, SetRoom);
    Variable_RegisterBuiltIn("room_first", GetRoomFirst, nullptr);
    Variable_RegisterBuiltIn("room_last", GetRoomLast, nullptr);
    // Reading is the plain integer read, but writing needs its own setter, since a plain store
    // would let a kind other than 0 stay.
    Variable_RegisterBuiltIn("transition_kind", GetIntGlobal<&g_TransitionKind>, SetTransitionKind);
    Variable_RegisterBuiltIn("transition_steps", GetTransitionSteps, SetTransitionSteps);
    Variable_RegisterBuiltIn("score", GetIntGlobal<&g_Score>, SetIntGlobal<&g_Score>);
    // Shares the getter of score but not its setter: the plain store would skip the event for
    // running out of lives.
    Variable_RegisterBuiltIn("lives", GetIntGlobal<&g_Lives>, SetLives);
    Variable_RegisterBuiltIn("health", GetHealth, SetHealth);
    Variable_RegisterBuiltIn("game_id", GetGameId, nullptr);
    Variable_RegisterBuiltIn("game_guid", GetGameGuid, nullptr);
    Variable_RegisterBuiltIn("game_display_name", GetGameDisplayName, nullptr);
    Variable_RegisterBuiltIn("game_project_name", GetGameProjectName, nullptr);
    Variable_RegisterBuiltIn("game_save_id", GetGameSaveId, nullptr);
    Variable_RegisterBuiltIn("working_directory", GetWorkingDirectory, nullptr);
    Variable_RegisterBuiltIn("temp_directory", GetTempDirectory, nullptr);
    Variable_RegisterBuiltIn("program_directory", GetProgramDirectory, nullptr);
    Variable_RegisterBuiltIn("instance_count", GetInstanceCount, nullptr);
    Variable_RegisterBuiltIn("instance_id", GetInstanceId, nullptr);
}

void RegisterInputAndGameInformation() {
    Variable_RegisterBuiltIn("mouse_x", GetMouseX, nullptr);
    Variable_RegisterBuiltIn("mouse_y", GetMouseY, nullptr);
    Variable_RegisterBuiltIn("mouse_button", GetMouseButton, SetMouseButton);
    Variable_RegisterBuiltIn("mouse_lastbutton", GetMouseLastButton, SetMouseLastButton);
    Variable_RegisterBuiltIn("keyboard_key", GetKeyboardKey, SetKeyboardKey);
    Variable_RegisterBuiltIn("keyboard_lastkey", GetKeyboardLastKey, SetKeyboardLastKey);
    Variable_RegisterBuiltIn("keyboard_lastchar", GetKeyboardLastChar, SetKeyboardLastChar);
    Variable_RegisterBuiltIn("keyboard_string", GetKeyboardString, SetKeyboardString);
    Variable_RegisterBuiltIn("cursor_sprite", GetIntGlobal<&g_CursorSprite>, SetIntGlobal<&g_CursorSprite>);
    Variable_RegisterBuiltIn("show_score", GetFlagGlobal<&g_ShowScore>, SetShowScore);
    Variable_RegisterBuiltIn("show_lives", GetFlagGlobal<&g_ShowLives>, SetShowFlag<&g_ShowLives>);
    Variable_RegisterBuiltIn("show_health", GetFlagGlobal<&g_ShowHealth>, SetShowFlag<&g_ShowHealth>);
    Variable_RegisterBuiltIn("caption_score", GetTextGlobal<&g_CaptionScore>, SetTextGlobal<&g_CaptionScore>);
    Variable_RegisterBuiltIn("caption_lives", GetTextGlobal<&g_CaptionLives>, SetTextGlobal<&g_CaptionLives>);
    Variable_RegisterBuiltIn("caption_health", GetTextGlobal<&g_CaptionHealth>, SetTextGlobal<&g_CaptionHealth>);
}

void RegisterTimeEventsAndErrors() {
    Variable_RegisterBuiltIn("fps", GetFps, nullptr);
    Variable_RegisterBuiltIn("fps_real", GetFpsReal, nullptr);
    Variable_RegisterBuiltIn("current_time", GetCurrentTime, nullptr);
    Variable_RegisterBuiltIn("current_year", GetDateField<DateField::Year>, nullptr);
    Variable_RegisterBuiltIn("current_month", GetDateField<DateField::Month>, nullptr);
    Variable_RegisterBuiltIn("current_day", GetDateField<DateField::Day>, nullptr);
    Variable_RegisterBuiltIn("current_weekday", GetDateField<DateField::Weekday>, nullptr);
    Variable_RegisterBuiltIn("current_hour", GetDateField<DateField::Hour>, nullptr);
    Variable_RegisterBuiltIn("current_minute", GetDateField<DateField::Minute>, nullptr);
    Variable_RegisterBuiltIn("current_second", GetDateField<DateField::Second>, nullptr);
    Variable_RegisterBuiltIn("event_type", GetEventField<&EventContext::type>, nullptr);
    Variable_RegisterBuiltIn("event_number", GetEventField<&EventContext::number>, nullptr);
    Variable_RegisterBuiltIn("event_object", GetEventField<&EventContext::object>, nullptr);
    Variable_RegisterBuiltIn("event_action", GetEventField<&EventContext::action>, nullptr);
    Variable_RegisterBuiltIn("secure_mode", GetSecureMode, nullptr);
    Variable_RegisterBuiltIn("error_occurred", GetErrorOccurred, SetErrorOccurred);
    Variable_RegisterBuiltIn("error_last", GetErrorLast, SetErrorLast);
    Variable_RegisterBuiltIn("application_surface", GetApplicationSurface, nullptr);
}

}  // namespace

// Remembers the index of the last separator of either kind, which is also the length of the text
// before it: "C:\games\run.exe" gives 8, for "C:\games". A path with no separator, or with its
// only one at the very start, gives 0 and so an empty folder.
size_t Variable_BuiltIn_ProgramFolderLength(const char* executablePath) {
    size_t length = 0;
    for (size_t i = 0; executablePath[i] != '\0'; ++i)
        if (executablePath[i] == '/' || executablePath[i] == '\\') length = i;
    // A doubled separator would leave its first half at the end, so one more character goes:
    // "/opt//run" has its last '/' at 5 and gives 4, for "/opt".
    if (length > 0 && (executablePath[length - 1] == '/' || executablePath[length - 1] == '\\')) --length;
    return length;
}

// The room settings sit between the first and second group, and that place is part of the id
// order. The three groups defined here add 41, 15 and 18 rows; a row added to any of them shifts
// those after it and has to be counted in kRunnerWideBuiltinVariableCount.
void BuiltinVariables_RegisterRunnerWide() {
    RegisterArgumentsAndGame();
    BuiltinVariables_RegisterRoomSettings();
    RegisterInputAndGameInformation();
    RegisterTimeEventsAndErrors();
}
