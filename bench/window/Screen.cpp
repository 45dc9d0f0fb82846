// SPDX-License-Identifier: GPL-3.0-or-later
#include "Screen.h"

#include "ProcessTiming.h"

#include <xcb/damage.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace kelvane::bench {

Screen::~Screen()
{
    // xcb_connect returns a connection object even on failure, so any m_c set by connect is
    // released here.
    if (m_c)
        xcb_disconnect(m_c);
}

bool Screen::connect()
{
    m_c = xcb_connect(nullptr, nullptr);
    // Checked first: a failed connection answers no request.
    if (xcb_connection_has_error(m_c))
        return false;
    // The root window of the first screen.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_c, &xcb_damage_id);
    const xcb_query_extension_reply_t *test = xcb_get_extension_data(m_c, &xcb_test_id);
    // Damage reports repaints and XTest fakes input; without either, connect fails.
    if (!damage || !damage->present || !test || !test->present)
        return false;
    // Damage events are numbered from the extension's first event code; handleEvents recognises
    // notifies by this value.
    m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // The version query has to come before any other Damage request; its reply is not needed.
    xcb_discard_reply(m_c, xcb_damage_query_version(m_c, 1, 1).sequence);
    // New windows, and the answers to pings, which Qt sends to the root for
    // those who watch its structure.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Substructure notify on the root brings a MapNotify for each new top-level window, which
    // handleEvents turns into damage watching.
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
    m_utf8 = atom("UTF8_STRING");
    m_netName = atom("_NET_WM_NAME");
    m_protocols = atom("WM_PROTOCOLS");
    m_ping = atom("_NET_WM_PING");
    xcb_flush(m_c);
    return true;
}

void Screen::handleEvents(const char *title, double *paintedAt)
{
    // Drains only the events already queued, without blocking; waitForPaint and pump do the
    // waiting.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
        // Each event is stamped with the time it is read here, not a server time.
        const double at = now();
        // The top bit marks events sent with SendEvent, as ping answers are; masking it lets them
        // count as client messages.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            watch(reinterpret_cast<xcb_map_notify_event_t *>(event)->window);
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            // A ping answer is WM_PROTOCOLS with _NET_WM_PING in the first word and ping's serial
            // in the fourth; the first answer for a serial is kept.
            if (message->type == m_protocols && message->data.data32[0] == m_ping)
                m_answered.emplace(message->data.data32[3], at);
        } else if (type == m_damageEvent) {
            const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            // Subtracting all damage re-arms the report, so the next paint of the window sends a
            // new notify.
            xcb_damage_subtract(m_c, damage->damage, XCB_NONE, XCB_NONE);
            xcb_flush(m_c);
            const bool first = m_painted.insert({damage->drawable, at}).second;
            // Counts for the caller only on a drawable's first paint, with a non-empty title
            // given, none found yet, and _NET_WM_NAME equal to it; that window becomes the target
            // of input and pings.
            if (first && title && *title && paintedAt && *paintedAt < 0 && titleOf(damage->drawable) == title) {
                m_window = damage->drawable;
                *paintedAt = at;
            }
        }
        std::free(event);
    }
}

double Screen::waitForPaint(const char *title, double deadline)
{
    // -1 until handleEvents reports the paint.
    double paintedAt = -1;
    for (;;) {
        handleEvents(title, &paintedAt);
        if (paintedAt >= 0)
            return paintedAt;
        // Gives -1 on a broken connection or once now() passes the deadline.
        if (xcb_connection_has_error(m_c) || now() > deadline)
            return -1;
        // Waits at most 5 ms on the socket, so the deadline is checked often even with no events.
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        ::poll(&fd, 1, 5);
    }
}

void Screen::focusWindow()
{
    // The pointer is moved 40 pixels inside the window's corner, from the geometry's x and y,
    // before focus is set on it.
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_window), nullptr);
    if (g) {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(g->x + 40),
                            std::int16_t(g->y + 40), 0);
        std::free(g);
    }
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
}

void Screen::pressKey(std::uint32_t keysym, std::uint32_t modifierKeysym)
{
    focusWindow();
    // A modifier keysym of 0 means none; keycode also gives 0 for a keysym absent from the map,
    // and no modifier is then pressed.
    const std::uint8_t modifier = modifierKeysym ? keycode(modifierKeysym) : 0;
    const std::uint8_t key = keycode(keysym);
    // The modifier wraps the key: pressed before it and released after.
    if (modifier)
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (modifier)
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
}

void Screen::click(int x, int y)
{
    focusWindow();
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_window), nullptr);
    if (!g)
        return;
    // x and y are offsets from the window's origin, turned into a root position for the pointer.
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(g->x + x),
                        std::int16_t(g->y + y), 0);
    std::free(g);
    // Button 1 pressed and released where the pointer now is.
    xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
}

std::uint32_t Screen::ping()
{
    // Serials start at 1 and grow with each ping, so answered can match each answer to its ping.
    const std::uint32_t serial = ++m_pingSerial;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = m_protocols;
    message.data.data32[0] = m_ping;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = m_window;
    message.data.data32[3] = serial; // given back as it came
    // No event mask: the event goes to the client that owns the window.
    xcb_send_event(m_c, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(m_c);
    return serial;
}

double Screen::answered(std::uint32_t serial) const
{
    const auto found = m_answered.find(serial);
    // -1 while no answer for that serial has arrived.
    return found == m_answered.end() ? -1 : found->second;
}

void Screen::pump(double until)
{
    for (;;) {
        handleEvents(nullptr, nullptr);
        const double left = until - now();
        if (xcb_connection_has_error(m_c) || left <= 0)
            return;
        // Waits between 1 and 5 ms, never past the time left: with 3.6 ms left, int gives 3,
        // min(5, 3) is 3 and max(1, 3) is 3.
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        ::poll(&fd, 1, std::max(1, std::min(5, int(left))));
    }
}

void Screen::forget()
{
    // Windows already seen can count as first painted again, and no window is the target, before
    // the next measurement.
    m_painted.clear();
    m_answered.clear();
    m_window = XCB_NONE;
}

xcb_atom_t Screen::atom(const char *name)
{
    xcb_intern_atom_reply_t *r
        = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    // XCB_NONE when the server gives no reply.
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

void Screen::watch(xcb_window_t window)
{
    const xcb_damage_damage_t damage = xcb_generate_id(m_c);
    // Non-empty level: one notify when the window's damage becomes non-empty, another only after a
    // subtract.
    xcb_damage_create(m_c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    xcb_flush(m_c);
}

std::string Screen::titleOf(xcb_window_t window)
{
    // Reads up to 256 32-bit units of _NET_WM_NAME as UTF8_STRING; a missing property or no reply
    // gives an empty title.
    xcb_get_property_reply_t *r
        = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, m_netName, m_utf8, 0, 256), nullptr);
    std::string title;
    if (r)
        title.assign(static_cast<const char *>(xcb_get_property_value(r)),
                     std::size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return title;
}

std::uint8_t Screen::keycode(std::uint32_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(m_c);
    // The mapping covers every keycode from min to max, keysyms_per_keycode entries each.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *r = xcb_get_keyboard_mapping_reply(
        m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, std::uint8_t(count)), nullptr);
    std::uint8_t code = 0;
    if (r) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(r);
        // The first keycode holding the keysym in any column wins; 0 when none does.
        for (int k = 0; k < count && !code; ++k) {
            for (int s = 0; s < r->keysyms_per_keycode; ++s) {
                if (syms[k * r->keysyms_per_keycode + s] == keysym)
                    code = std::uint8_t(setup->min_keycode + k);
            }
        }
    }
    std::free(r);
    return code;
}

} // namespace kelvane::bench
