// The files wiring: what the file area installs into the data structures below
// it. Built into every program that links the runner (not archived).
#include "ds/DsMap.h"
#include "files/FileFunctions.h"

namespace {

const bool g_wired = [] {
    DsSecureMap_SetServices(&g_SecureMapFileServices);
    return true;
}();

}  // namespace
