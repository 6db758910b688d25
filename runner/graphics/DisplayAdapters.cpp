/*
 * Keeps one shared list of the system's displays, in the order the window system reports them.
 * Enumerating throws the old list away and rebuilds it from that report. The render device's caps
 * and names are then laid over the first entry, so that call must come after an enumeration and be
 * repeated after each new one. Until the list is filled, the device call does nothing and the
 * desktop query answers false.
 */
#include "graphics/internal/DisplayAdapters.h"

#include <algorithm>

#include "platform/WindowSystem.h"

namespace {

std::vector<DisplayAdapter> g_Adapters;

std::string Cut(const std::string& text, size_t limit) { return text.size() > limit ? text.substr(0, limit) : text; }

bool KeptDepth(int32_t bits) { return bits == 16 || bits == 32; }

// Sizes and rate are clamped before they are narrowed, so a width of 40000 is stored as 32767 and
// a rate of 300 as 255 instead of wrapping round. The depth needs no clamp because AdapterOf
// passes 16 or 32 only.
DisplayModeEntry ModeEntry(const DeviceDisplayMode& mode, size_t index, uint32_t ordinal) {
    DisplayModeEntry entry;
    entry.width = static_cast<int16_t>(std::clamp(mode.width, 0, 0x7FFF));
    entry.height = static_cast<int16_t>(std::clamp(mode.height, 0, 0x7FFF));
    entry.bitsPerPixel = static_cast<uint8_t>(mode.bitsPerPixel);
    entry.refreshRate = static_cast<uint8_t>(std::clamp(mode.refreshRate, 0, 0xFF));
    entry.modeNumber = static_cast<int16_t>(std::min<size_t>(index, 0x7FFF));
    entry.adapterOrdinal = ordinal;
    return entry;
}

DisplayAdapter AdapterOf(const SystemDisplay& display, uint32_t ordinal) {
    DisplayAdapter adapter;
    adapter.ordinal = ordinal;
    adapter.driver = Cut(display.driver, kAdapterTextLimit);
    adapter.description = Cut(display.name, kAdapterTextLimit);
    adapter.deviceName = Cut(display.name, kAdapterNameLimit);
    if (display.modeRead) {
        adapter.desktopX = display.bounds.left;
        adapter.desktopY = display.bounds.top;
        adapter.desktopWidth = display.current.width;
        adapter.desktopHeight = display.current.height;
        adapter.desktopBits = display.current.bitsPerPixel;
        adapter.desktopRefreshRate = display.current.refreshRate;
    }
    // The index counts skipped modes too, so modeNumber stays the position in the system's own
    // list: with a 24-bit mode 0 and a 32-bit mode 1, the one entry kept has number 1.
    for (size_t index = 0; index < display.modes.size(); ++index) {
        if (KeptDepth(display.modes[index].bitsPerPixel)) {
            adapter.modes.push_back(ModeEntry(display.modes[index], index, ordinal));
        }
    }
    // A square desktop does not count as portrait.
    if (adapter.desktopWidth < adapter.desktopHeight) adapter.flags |= kAdapterFlagPortrait;
    return adapter;
}

}  // namespace

void Display_EnumerateAdapters() {
    g_Adapters.clear();
    const std::vector<SystemDisplay> displays = Platform_WindowSystem().Displays();
    for (size_t index = 0; index < displays.size(); ++index) {
        g_Adapters.push_back(AdapterOf(displays[index], static_cast<uint32_t>(index)));
    }
}

// Hands out the live list: references to its entries do not survive the next enumeration or
// Display_FreeAdapters.
const std::vector<DisplayAdapter>& Display_Adapters() { return g_Adapters; }

void Display_SetAdapterDevice(const DeviceCaps& caps) {
    if (g_Adapters.empty()) return;
    DisplayAdapter& first = g_Adapters.front();
    first.caps = caps;
    // An empty string from the device leaves the window system's text in place.
    if (!caps.vendor.empty()) first.driver = Cut(caps.vendor, kAdapterTextLimit);
    if (!caps.renderer.empty()) first.description = Cut(caps.renderer, kAdapterTextLimit);
}

// On false the two outputs are left untouched, so the caller needs its own fallback size.
bool Display_FirstAdapterDesktop(int32_t* width, int32_t* height) {
    if (g_Adapters.empty()) return false;
    *width = g_Adapters.front().desktopWidth;
    *height = g_Adapters.front().desktopHeight;
    return true;
}

void Display_FreeAdapters() { g_Adapters.clear(); }
