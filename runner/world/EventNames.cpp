/*
 * Names are looked up in fixed tables that pair a number with a text, and the two public event
 * functions choose the table by event type. Names that contain a number or an object's name are
 * formatted into one of two static buffers, one for whole events and one for keys. A key name can
 * therefore be an argument of the event text being built. Results that need no formatting are
 * string literals, which later calls leave alone.
 */
#include "world/EventNames.h"

#include "code/EventNumbers.h"
#include "world/ObjectType.h"

#include <cstdarg>
#include <cstdio>
#include <span>

namespace {

// One row of a name table. Lookups compare the number itself, so rows may have gaps and need no
// order.
struct NumberedName {
    int32_t number;
    const char* name;
};

// Stands for a number its table doesn't hold, while kUnknownEvent stands for an event type that
// the switches below don't handle.
constexpr const char* kUnknownName = "<unknown>";
constexpr const char* kUnknownEvent = "<Unknown Event>";

// Letters, digits, keypad digits and function keys are missing here because Event_KeyName computes
// their names before it searches this table.
constexpr NumberedName kKeyNames[] = {
    {0, "<no key>"},   {1, "<any key>"},    {8, "<Backspace>"}, {9, "<Tab>"},      {13, "<Enter>"},
    {16, "<Shift>"},   {17, "<Ctrl>"},      {18, "<Alt>"},      {27, "<Escape>"},  {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},      {36, "<Home>"},    {37, "<Left>"},
    {38, "<Up>"},      {39, "<Right>"},     {40, "<Down>"},     {45, "<Insert>"},  {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"},   {109, "Keypad -"},  {110, "Keypad ."}, {111, "Keypad /"},
};

// The joystick rows must agree with the numbers that EventStages.cpp raises: joystick 2 lies 15
// above joystick 1, so button 1 is 21 for the first and 36 for the second. Numbers in the gaps,
// such as 20 or 35, come out as kUnknownName.
constexpr NumberedName kMouseNames[] = {
    {0, "Left Button"},           {1, "Right Button"},         {2, "Middle Button"},        {3, "No Button"},
    {4, "Left Pressed"},          {5, "Right Pressed"},        {6, "Middle Pressed"},       {7, "Left Released"},
    {8, "Right Released"},        {9, "Middle Released"},      {10, "Mouse Enter"},         {11, "Mouse Leave"},
    {16, "Joystick 1 Left"},      {17, "Joystick 1 Right"},    {18, "Joystick 1 Up"},       {19, "Joystick 1 Down"},
    {21, "Joystick 1 Button 1"},  {22, "Joystick 1 Button 2"}, {23, "Joystick 1 Button 3"}, {24, "Joystick 1 Button 4"},
    {25, "Joystick 1 Button 5"},  {26, "Joystick 1 Button 6"}, {27, "Joystick 1 Button 7"}, {28, "Joystick 1 Button 8"},
    {31, "Joystick 2 Left"},      {32, "Joystick 2 Right"},    {33, "Joystick 2 Up"},       {34, "Joystick 2 Down"},
    {36, "Joystick 2 Button 1"},  {37, "Joystick 2 Button 2"}, {38, "Joystick 2 Button 3"}, {39, "Joystick 2 Button 4"},
    {40, "Joystick 2 Button 5"},  {41, "Joystick 2 Button 6"}, {42, "Joystick 2 Button 7"}, {43, "Joystick 2 Button 8"},
    {50, "Glob Left Button"},     {51, "Glob Right Button"},   {52, "Glob Middle Button"},  {53, "Glob Left Pressed"},
    {54, "Glob Right Pressed"},   {55, "Glob Middle Pressed"}, {56, "Glob Left Released"},  {57, "Glob Right Released"},
    {58, "Glob Middle Released"}, {60, "Mouse Wheel Up"},      {61, "Mouse Wheel Down"},
};

constexpr NumberedName kOtherNames[] = {
    {0, "Outside Room"},     {1, "Intersect Boundary"}, {2, "Game Start"},       {3, "Game End"},
    {4, "Room Start"},       {5, "Room End"},           {6, "No More Lives"},    {7, "Animation End"},
    {8, "End Of Path"},      {9, "No More Health"},     {10, "User Defined 0"},  {11, "User Defined 1"},
    {12, "User Defined 2"},  {13, "User Defined 3"},    {14, "User Defined 4"},  {15, "User Defined 5"},
    {16, "User Defined 6"},  {17, "User Defined 7"},    {18, "User Defined 8"},  {19, "User Defined 9"},
    {20, "User Defined 10"}, {21, "User Defined 11"},   {22, "User Defined 12"}, {23, "User Defined 13"},
    {24, "User Defined 14"}, {25, "User Defined 15"},   {30, "Close Button"},    {40, "Outside View 0"},
    {41, "Outside View 1"},  {42, "Outside View 2"},    {43, "Outside View 3"},  {44, "Outside View 4"},
    {45, "Outside View 5"},  {46, "Outside View 6"},    {47, "Outside View 7"},  {50, "Boundary View 0"},
    {51, "Boundary View 1"}, {52, "Boundary View 2"},   {53, "Boundary View 3"}, {54, "Boundary View 4"},
    {55, "Boundary View 5"}, {56, "Boundary View 6"},   {57, "Boundary View 7"}, {58, "Animation Update"},
};

// These are sub-events of ev_other too, kept apart from kOtherNames. Callers choose between the
// two tables by comparing the sub-event with kOtherFirstAsync.
constexpr NumberedName kAsyncNames[] = {
    {60, "Image Loaded"},    {61, "Sound Loaded"},   {62, "HTTP"},         {63, "Dialog"}, {67, "Cloud"},
    {68, "Networking"},      {69, "Dedov"},          {70, "Social"},       {71, "Push"},   {72, "Save-Load"},
    {73, "Audio Recording"}, {74, "Audio Playback"}, {75, "System Event"},
};

// Scans from the front and returns the first match, so a duplicate number further down would never
// be found. The result is never null, which lets callers pass it straight to a %s format.
const char* FindName(std::span<const NumberedName> table, int32_t number) {
    for (const NumberedName& entry : table)
        if (entry.number == number) return entry.name;
    return kUnknownName;
}

char g_eventText[512];
// Must stay separate from g_eventText: Event_Describe passes a key name from here as an argument
// while it writes g_eventText, and vsnprintf must not read from the buffer it is writing.
char g_keyText[64];

// The format attribute lets the compiler check the arguments against the format string, as it does
// for printf.
__attribute__((format(printf, 1, 2))) const char* FormatEventText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminating zero, so a very long object name
    // shortens the result and can't overrun the buffer.
    std::vsnprintf(g_eventText, sizeof g_eventText, format, args);
    va_end(args);
    return g_eventText;
}

__attribute__((format(printf, 1, 2))) const char* FormatKeyText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_keyText, sizeof g_keyText, format, args);
    va_end(args);
    return g_keyText;
}

// Key codes of digits and capital letters equal their character codes, which is why Event_KeyName
// can print the code as a character. Lower-case codes are not accepted.
bool IsCharacterKey(int32_t code) { return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'); }

}  // namespace

// Computed ranges come first, the table last. Code 65 gives "A-key", 96 gives "Keypad-0", 112
// gives "F1" and 123 gives "F12", while 13 falls through to the table's "<Enter>".
const char* Event_KeyName(int32_t code) {
    if (IsCharacterKey(code)) return FormatKeyText("%c-key", static_cast<char>(code));
    if (code >= 96 && code <= 105) return FormatKeyText("Keypad-%d", code - 96);
    if (code >= 112 && code <= 123) return FormatKeyText("F%d", code - 111);
    return FindName(kKeyNames, code);
}

const char* Event_MouseName(int32_t sub) { return FindName(kMouseNames, sub); }

const char* Event_OtherName(int32_t sub) { return FindName(kOtherNames, sub); }

const char* Event_AsyncName(int32_t sub) { return FindName(kAsyncNames, sub); }

const char* Event_StepKindName(int32_t sub) {
    switch (sub) {
        case 1:
            return "Begin";
        case 2:
            return "End";
        default:
            return "";
    }
}

// The meaning of `sub` depends on the type: an alarm number, a key code, a mouse or other
// sub-event, or for collisions the object index of the other instance.
const char* Event_Describe(int32_t type, int32_t sub) {
    switch (type) {
        case ev_create:
            return "Create Event";
        case ev_destroy:
            return "Destroy Event";
        case ev_alarm:
            return FormatEventText("Alarm Event for alarm %d", sub);
        case ev_step:
            return FormatEventText(" Step Event%d", sub);
        case ev_collision:
            return FormatEventText(" Step Event%s", Object_GetName(sub));
        case ev_keyboard:
            return FormatEventText("%s%s%s", "Keyboard Event for ", Event_KeyName(sub), " Key");
        case ev_mouse:
            return FormatEventText("%s%s", "Mouse Event for ", Event_MouseName(sub));
        case ev_other:
            // Asynchronous events share the type ev_other, so the sub-event alone decides which
            // table and prefix apply.
            if (sub >= kOtherFirstAsync) return FormatEventText("Async Event: %s", Event_AsyncName(sub));
            return FormatEventText("%s%s", "Other Event: ", Event_OtherName(sub));
        case ev_draw:
            return "Draw Event";
        case ev_keypress:
            return FormatEventText("%s%s%s", "Key Press Event for ", Event_KeyName(sub), " Key");
        case ev_keyrelease:
            return FormatEventText("%s%s%s", "Key Release Event for ", Event_KeyName(sub), " Key");
        default:
            return kUnknownEvent;
    }
}

// Follows the same cases as Event_Describe, so a new event type needs a case in both or one of
// them will answer kUnknownEvent.
const char* Event_ShortName(int32_t type, int32_t sub) {
    switch (type) {
        case ev_create:
            return "Create";
        case ev_destroy:
            return "Destroy";
        case ev_alarm:
            return FormatEventText("Alarm %d", sub);
        case ev_step:
            // The kind is put directly before the word: sub 1 gives "BeginStep", 2 gives
            // "EndStep", and 0 gives plain "Step" because the kind is empty.
            return FormatEventText("%s%s", Event_StepKindName(sub), "Step");
        case ev_collision:
            return FormatEventText("%s", Object_GetName(sub));
        case ev_keyboard:
            // Copies the key name into the event buffer, so the result outlives a later
            // Event_KeyName call and lasts until the next formatted event text.
            return FormatEventText("%s", Event_KeyName(sub));
        case ev_mouse:
            return Event_MouseName(sub);
        case ev_other:
            return sub >= kOtherFirstAsync ? Event_AsyncName(sub) : Event_OtherName(sub);
        case ev_draw:
            return "Draw";
        case ev_keypress:
            return FormatEventText("%s%s", "press ", Event_KeyName(sub));
        case ev_keyrelease:
            return FormatEventText("%s%s", "release ", Event_KeyName(sub));
        default:
            return kUnknownEvent;
    }
}
