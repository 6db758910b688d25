// The audio area's wiring: the routines it installs into the areas below it.
// Built into every program that links the runner (not archived), so the hooks
// are in place before main runs.
#include "audio/AudioSound.h"
#include "audio/MciDevice.h"
#include "audio/internal/MediaCommandDevice.h"
#include "code/Constants.h"

namespace {

const bool g_wired = [] {
    // Names of the engine's sounds resolve to their indices (asset_get_index,
    // constants in code).
    Code_Constant_SetResolver(ResourceNameKind::Audio, &Audio_FindByName);
    // Music files and the CD built-ins talk to the media-command device.
    Mci_SetSender(&MediaDevice_Send);
    return true;
}();

}  // namespace
