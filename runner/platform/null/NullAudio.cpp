// The headless audio: no sound device is opened; sounds are prepared as silence.
#include "platform/PlatformAudio.h"

#include "platform/null/NullLayerNotice.h"

namespace {
NullLayerNotice g_Notice("Null audio layer: no sound device is opened (headless)\n");
}

bool Audio_PrepareSounds() {
    g_Notice.Announce();
    return true;
}

void Sound_Quit() {}
