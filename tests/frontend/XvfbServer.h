// An X server of the test's own (Xvfb, a virtual screen with no window
// manager), on a display number it picks itself, stopped when the test ends;
// and the pixels an X window shows, read from the server.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class XvfbServer {
public:
    // A screen of width x height; Running() is false when Xvfb cannot be started.
    XvfbServer(int32_t width, int32_t height) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd = std::to_string(pipeEnds[1]);
        m_pid = fork();
        if (m_pid == 0) {
            close(pipeEnds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeEnds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~XvfbServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !m_display.empty(); }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// What the SDL window shows on its X server, R, G, B, A rows top first;
// false when it is no X window.
inline bool XWindowPixels(SDL_Window* window, int32_t* width, int32_t* height, std::vector<uint8_t>* rgba) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    ::Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    *width = attributes.width;
    *height = attributes.height;
    rgba->resize(static_cast<size_t>(*width) * *height * 4);
    for (int32_t y = 0; y < *height; ++y) {
        for (int32_t x = 0; x < *width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &(*rgba)[(static_cast<size_t>(y) * *width + x) * 4];
            out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<uint8_t>(pixel & image->blue_mask);
            out[3] = 0xFF;
        }
    }
    XDestroyImage(image);
    return true;
}
