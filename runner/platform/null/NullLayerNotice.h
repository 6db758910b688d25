// Each null layer says once per process, on the normal console, that it stands
// in for a device, so a headless log shows what was not there.
#pragma once

#include "core/Console.h"

class NullLayerNotice {
public:
    explicit constexpr NullLayerNotice(const char* text) : m_text(text) {}
    void Announce() {
        if (m_announced) return;
        m_announced = true;
        g_NormalConsole->Output("%s", m_text);
    }

private:
    const char* m_text;
    bool m_announced = false;
};
