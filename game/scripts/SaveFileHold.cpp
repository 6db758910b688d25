/*
 * Holds one process-wide flag that the load sets and the save reads.
 */
#include "SaveFileHold.h"

namespace fwl::save {

namespace {
bool g_Held = false;
}  // namespace

void HoldDamagedFile(bool hold) { g_Held = hold; }

bool DamagedFileHeld() { return g_Held; }

}  // namespace fwl::save
