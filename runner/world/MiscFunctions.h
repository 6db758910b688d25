// The miscellaneous family ("Misc.."): events run from game code, variables by
// name, debug output, the external-library rows (when the runner is not
// restricted), the window's service rows and the date built-ins.
#pragma once

void InitMiscFunctions();
// A game started by another game, the "-steam" switch or the container's flag
// leave the external-library built-ins out.
bool Runner_IsRestricted();
