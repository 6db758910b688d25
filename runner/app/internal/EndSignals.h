// SIGTERM, SIGINT and SIGHUP end the game the way the game itself ends it:
// the first one only asks for the end of the game, which the frame loop
// carries out at its next frame (Room End and Game End run, files are saved,
// the temporary folder is removed); a second one, of any of the three, ends
// the process at once with the signal's own default action.
#pragma once

// Installs the handlers for a run of the runner and forgets any signal of an
// earlier run; EndSignals_Remove puts the former handlers back.
void EndSignals_Install();
void EndSignals_Remove();
// True once for the first signal received: the caller then asks for the end
// of the game. Says on the console which signal it was.
bool EndSignals_TakeEndRequest();
