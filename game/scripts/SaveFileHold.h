// A damaged save file that could not be copied aside is held for the rest of
// the run: no save writes over it, so that nothing of it is lost before the
// player (or a later start with room on the disk) keeps it. Each load decides
// afresh.
#pragma once

namespace fwl::save {

void HoldDamagedFile(bool hold);
bool DamagedFileHeld();

}  // namespace fwl::save
