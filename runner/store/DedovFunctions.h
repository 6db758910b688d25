// The dedov_* built-ins: each checks its arguments, answers its default while
// Dedov is not running, and otherwise calls one operation of the store.
#pragma once

// Starts Dedov, then registers every dedov_* built-in.
void InitDedovFunctions();
