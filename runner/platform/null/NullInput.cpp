// The headless input: no device is opened; no key, button or axis is ever down.
#include "platform/PlatformInput.h"

#include "platform/null/NullLayerNotice.h"

namespace {
NullLayerNotice g_Notice("Null input layer: no input device is opened (headless)\n");
}

void Input_Init() { g_Notice.Announce(); }

void Input_Quit() {}
