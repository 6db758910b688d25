// The window's service built-ins (program priority, application title,
// clipboard, window and device handles). The miscellaneous family registers
// them in groups between its own rows.
#pragma once

enum class WindowServiceGroup { Handles, PriorityAndTitle, Clipboard };
void RegisterWindowServiceFunctions(WindowServiceGroup group);
// Every group in order.
void RegisterWindowServiceFunctions();
// The nice value a program priority (-3..3) asks for; others are normal (0).
// Raised priorities stop short of a real-time class.
int ProgramPriority_NiceValue(int priority);
