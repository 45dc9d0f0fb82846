// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <string>

namespace kelvane::bench {

// The X side of the window benchmark: new top-level windows, their titles
// and first paints (the Damage extension), input as a user gives it (XTest),
// and how late the program's window thread answers (_NET_WM_PING: Qt
// answers it on the thread that handles input, in the order events came).
class Screen {
public:
    Screen() = default;
    ~Screen();
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    // False without an X server with the Damage and XTest extensions.
    bool connect();

    // Waits for the first paint of a window with that title, until the
    // deadline (monotonic ms); the time of the paint, or -1. That window is
    // then the one input goes to. An empty title only lets the events of
    // that time go by.
    double waitForPaint(const char *title, double deadline);

    // Input to the window last painted: the pointer and the keyboard's focus
    // are put over it first.
    void pressKey(std::uint32_t keysym, std::uint32_t modifierKeysym = 0);
    void click(int x, int y); // in the window

    // Sends a ping behind the input sent so far; its serial.
    std::uint32_t ping();
    // When the ping of that serial was answered (monotonic ms), -1 if not yet.
    double answered(std::uint32_t serial) const;
    // Handles the events that come until then (monotonic ms).
    void pump(double until);

    // Forgets the windows seen (before a new program starts).
    void forget();

private:
    xcb_atom_t atom(const char *name);
    void watch(xcb_window_t window);
    std::string titleOf(xcb_window_t window);
    std::uint8_t keycode(std::uint32_t keysym);
    void focusWindow();
    // Handles the events received; paintedAt is set at the first paint of a
    // window of that title.
    void handleEvents(const char *title, double *paintedAt);

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    std::uint8_t m_damageEvent = 0;
    xcb_atom_t m_utf8 = XCB_NONE, m_netName = XCB_NONE, m_protocols = XCB_NONE, m_ping = XCB_NONE;
    std::uint32_t m_pingSerial = 0;
    std::map<std::uint32_t, double> m_answered; // ping serial → when
    std::map<xcb_window_t, double> m_painted;
};

} // namespace kelvane::bench
