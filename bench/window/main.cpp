// SPDX-License-Identifier: GPL-3.0-or-later
// What a user of the window waits for, seen from outside the program: the
// real `kelvane` is started on a generated database and watched through the
// X server it draws on, against mdb-export of the five tables in the same
// run.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" kelvane-bench-window [--runs N] [SIZE...]
//                                                (default: 5 runs, 20000)
//
// Every run executes, in an order turning from run to run: mdb-export of
// the five tables; kelvane with an empty start-up cache (first start); and
// kelvane with the cache an earlier start left (second start). For kelvane,
// "terms" is the time from the fork to the first paint of the terms dialog
// (the X Damage extension reports it); the benchmark then ticks the box and
// presses "Valider" from the keyboard as a user would (XTest), after waiting
// as long as a reader would take (--read MS, default 1000), and "main page"
// is the time from that key press to the first paint of the main window.
// The program is then ended (SIGTERM); peak memory is wait4's ru_maxrss.
#include "ProcessTiming.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include <poll.h>
#include <signal.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;
using namespace kelvane::bench;

namespace {

constexpr char TermsTitle[] = "Condition d'utilisation du logiciel";
constexpr char MainTitle[] = "Kelvane";

// The X side: new top-level windows, their titles and first paints.
class Screen {
public:
    bool connect()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_c, &xcb_damage_id);
        const xcb_query_extension_reply_t *test = xcb_get_extension_data(m_c, &xcb_test_id);
        if (!damage || !damage->present || !test || !test->present)
            return false;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        xcb_discard_reply(m_c, xcb_damage_query_version(m_c, 1, 1).sequence);
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        m_utf8 = atom("UTF8_STRING");
        m_netName = atom("_NET_WM_NAME");
        xcb_flush(m_c);
        return true;
    }
    ~Screen()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    // Waits for the first paint of a window with that title, until the
    // deadline (monotonic ms); the time of the paint, or -1. An empty title
    // only lets the events of that time go by.
    double waitForPaint(const char *title, double deadline)
    {
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                const double at = now();
                const std::uint8_t type = event->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY) {
                    const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    watch(map->window);
                } else if (type == m_damageEvent) {
                    const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                    xcb_damage_subtract(m_c, damage->damage, XCB_NONE, XCB_NONE);
                    xcb_flush(m_c);
                    const bool first = m_painted.insert({damage->drawable, at}).second;
                    if (first && *title && titleOf(damage->drawable) == title) {
                        m_window = damage->drawable;
                        std::free(event);
                        return at;
                    }
                }
                std::free(event);
            }
            if (xcb_connection_has_error(m_c) || now() > deadline)
                return -1;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, 5);
        }
    }

    // Ticks the terms box and presses the default button, from the keyboard,
    // with the pointer over the window that was last painted.
    void acceptTerms()
    {
        const xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_window), nullptr);
        if (g) {
            xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(g->x + 40),
                                std::int16_t(g->y + 40), 0);
            std::free(const_cast<xcb_get_geometry_reply_t *>(g));
        }
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        for (std::uint8_t key : {keycode(0x20), keycode(0xff0d)}) { // space, Return
            xcb_test_fake_input(m_c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(m_c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(m_c);
    }

    void forget()
    {
        m_painted.clear();
        m_window = XCB_NONE;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }

    void watch(xcb_window_t window)
    {
        const xcb_damage_damage_t damage = xcb_generate_id(m_c);
        xcb_damage_create(m_c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_c);
    }

    std::string titleOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, m_netName, m_utf8, 0, 256), nullptr);
        std::string title;
        if (r)
            title.assign(static_cast<const char *>(xcb_get_property_value(r)),
                         std::size_t(xcb_get_property_value_length(r)));
        std::free(r);
        return title;
    }

    std::uint8_t keycode(std::uint32_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *r = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, std::uint8_t(count)), nullptr);
        std::uint8_t code = 0;
        if (r) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(r);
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

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    std::uint8_t m_damageEvent = 0;
    xcb_atom_t m_utf8 = XCB_NONE, m_netName = XCB_NONE;
    std::map<xcb_window_t, double> m_painted;
};

struct WindowRun {
    double terms = -1;    // fork to the terms dialog's first paint
    double mainPage = -1; // "Valider" to the main window's first paint
    long peakKb = 0;
};

bool hasStartupCache(const QString &cacheHome)
{
    return !QDir(cacheHome + u"/kelvane"_s).entryList({u"*.startup"_s}, QDir::Files).isEmpty();
}

// With keepCache, the program is ended only once its start-up cache, written
// in the background after the trees, is on disk.
WindowRun runWindow(Screen &screen, const QString &program, const QString &folder, const QString &cacheHome,
                    const QString &configHome, int readMs, bool keepCache = false)
{
    WindowRun run;
    screen.forget();
    const double started = now();
    const pid_t pid = start({program}, folder, u"/dev/null"_s, cacheHome, configHome);
    const double termsAt = screen.waitForPaint(TermsTitle, started + 60000);
    if (termsAt >= 0) {
        run.terms = termsAt - started;
        // The user reads; the key press is the moment the wait begins.
        const double readUntil = termsAt + readMs;
        while (now() < readUntil)
            screen.waitForPaint("", std::min(readUntil, now() + 50));
        screen.acceptTerms();
        const double pressed = now();
        const double mainAt = screen.waitForPaint(MainTitle, pressed + 60000);
        if (mainAt >= 0)
            run.mainPage = mainAt - pressed;
    }
    for (const double until = now() + 30000; keepCache && !hasStartupCache(cacheHome) && now() < until;)
        screen.waitForPaint("", now() + 50);
    ::kill(pid, SIGTERM);
    run.peakKb = finish(pid, started).peakKb;
    return run;
}

bool benchSize(Screen &screen, int size, int runs, int readMs, const QString &bin, const QString &mdbExport)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString file = writeGenerated(size, folder, runs);
    if (file.isEmpty())
        return false;
    const QString program = bin + u"/kelvane"_s;
    const QString warmCache = dir.filePath(u"cache-warm"_s);
    const QString coldCache = dir.filePath(u"cache-cold"_s);
    const QString config = dir.filePath(u"config"_s);
    const QString exportOut = dir.filePath(u"export.txt"_s);
    QDir().mkpath(warmCache);
    std::printf("%d ms to read the terms\n", readMs);
    // Fills the warm cache (and the page cache of the file).
    if (runWindow(screen, program, folder, warmCache, config, 0, true).mainPage < 0 || !hasStartupCache(warmCache)) {
        std::fprintf(stderr, "the window did not show (is an X server running?)\n");
        return false;
    }

    // The peak of a start goes with its main-page series.
    Series exported, firstTerms, firstMain, secondTerms, secondMain;
    for (int run = 0; run < runs; ++run) {
        for (int step = 0; step < 3; ++step) {
            switch ((run + step) % 3) {
            case 0:
                exported.add(exportFiveTables(mdbExport, file, exportOut));
                break;
            case 1: {
                QDir(coldCache).removeRecursively();
                QDir().mkpath(coldCache);
                const WindowRun w = runWindow(screen, program, folder, coldCache, config, readMs);
                firstTerms.add({w.terms, 0, w.terms >= 0});
                firstMain.add({w.mainPage, w.peakKb, w.mainPage >= 0});
                break;
            }
            case 2: {
                const WindowRun w = runWindow(screen, program, folder, warmCache, config, readMs);
                secondTerms.add({w.terms, 0, w.terms >= 0});
                secondMain.add({w.mainPage, w.peakKb, w.mainPage >= 0});
                break;
            }
            }
        }
    }
    const double base = median(exported.ms);
    constexpr int Width = 48;
    printHeading(Width);
    printLine(Width, "mdb-export of the five tables", exported, base);
    printLine(Width, "kelvane first start: to the terms dialog", firstTerms, base);
    printLine(Width, "kelvane first start: Valider to the main page", firstMain, base);
    printLine(Width, "kelvane second start: to the terms dialog", secondTerms, base);
    printLine(Width, "kelvane second start: Valider to the main page", secondMain, base);
    std::fflush(stdout);
    const auto failed = [](const Series &s) { return std::count(s.ms.begin(), s.ms.end(), -1.0) > 0; };
    return !failed(firstTerms) && !failed(firstMain) && !failed(secondTerms) && !failed(secondMain);
}

} // namespace

int main(int argc, char **argv)
{
    if (int code = 0; handleWriteRequest(argc, argv, &code))
        return code;
    int runs = 5;
    int readMs = 1000;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::string_view(argv[i]) == "--read" && i + 1 < argc)
            readMs = std::max(0, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {20000};
    const QString mdbExport = findMdbExport();
    if (mdbExport.isEmpty()) {
        std::fprintf(stderr, "mdb-export is not installed\n");
        return 1;
    }
    ::unsetenv("QT_QPA_PLATFORM"); // the program draws on the X server watched here
    Screen screen;
    if (!screen.connect()) {
        std::fprintf(stderr, "no X server with the Damage and XTest extensions (run under xvfb-run)\n");
        return 1;
    }
    const QString bin = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    bool ok = true;
    for (int size : sizes)
        ok = benchSize(screen, size, runs, readMs, bin, mdbExport) && ok;
    return ok ? 0 : 1;
}
