// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-monkey [--events N] [--seed S] [--hang-seconds T] [--generate D]
// <reference folder>: the real main window on that folder (with --generate,
// first a generated reference of D documents without PDFs written there),
// the terms accepted and documents "opened" by a launcher that only counts
// them, then N random events from seed S: keys and shortcuts, text typed,
// clicks and double-clicks, wheel turns, context menus, resizes. Modal boxes
// and file dialogs are answered so that nothing waits for a user. Exits 0
// after the last event; 2 if the event loop stops answering for more than
// T seconds (5: a hang), with the last event sent. A crash ends it as
// crashes do.
#include "app/MainWindow.h"
#include "app/Session.h"
#include "app/TermsDialog.h"
#include "data/DocumentOpener.h"
#include "Generated.h"
#include "platform/DesktopLauncher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

qint64 hangMs = 5000; // --hang-seconds

// Documents are counted, never handed to a viewer.
class CountingLauncher : public DesktopLauncher {
public:
    void open(const QString &, std::function<void()>) override { ++opened; }
    int opened = 0;
};

std::atomic<qint64> heartbeat{0}; // ms on the monotonic clock, set by the event loop
char lastEvent[160] = "none";     // read by the watchdog only when it gives up

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Monkey : public QObject {
public:
    Monkey(quint32 seed, int events) : m_random(seed), m_seed(seed), m_left(events)
    {
        connect(&m_timer, &QTimer::timeout, this, &Monkey::step);
        // A timer does not fire again while its own handler runs: a box or
        // menu opened by an event of step() waits in a loop inside it, so
        // another timer answers it (and tells the watchdog the loop lives).
        connect(&m_answerer, &QTimer::timeout, this, [this] {
            heartbeat = nowMs();
            answerModal();
        });
    }

    void start()
    {
        m_clock.start();
        heartbeat = nowMs();
        m_timer.start(0);
        m_answerer.start(20);
    }

private:
    void step()
    {
        heartbeat = nowMs();
        // A box or menu waiting for the user is answered first: it is what
        // the user would see, and an exec() loop never ends otherwise.
        if (answerModal())
            return;
        if (m_left-- <= 0) {
            m_timer.stop();
            m_answerer.stop();
            std::printf("kelvane-monkey: %d events sent, seed %u, %lld ms, %d dialogs answered, %d documents "
                        "opened\n",
                        m_sent, m_seed, m_clock.elapsed(), m_answered, launcher()->opened);
            std::fflush(stdout);
            QCoreApplication::exit(0);
            return;
        }
        ++m_sent;
        sendOne();
    }

    static CountingLauncher *launcher() { return static_cast<CountingLauncher *>(&desktopLauncher()); }

    bool answerModal()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return true;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        ++m_answered;
        if (auto *terms = qobject_cast<TSplashs *>(modal)) {
            terms->CheckBox1->setChecked(true);
            terms->BitBtn1->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject(); // a message box's Escape button, a file dialog's Cancel
        } else {
            modal->close();
        }
        return true;
    }

    template <typename... Args> void note(const char *format, Args... args)
    {
        std::snprintf(lastEvent, sizeof lastEvent, format, args...);
    }

    // The widget as a developer finds it: its class, object name and caption.
    static QByteArray name(const QWidget *widget)
    {
        QByteArray text = widget->metaObject()->className();
        if (!widget->objectName().isEmpty())
            text += " " + widget->objectName().toUtf8();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            text += " \"" + button->text().toUtf8() + '"';
        return text;
    }

    int below(int bound) { return bound <= 0 ? 0 : int(m_random.bounded(quint32(bound))); }

    QWidget *someWindow()
    {
        QWidgetList shown;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && !top->isMinimized())
                shown.append(top);
        return shown.isEmpty() ? nullptr : shown.at(below(int(shown.size())));
    }

    QWidget *someWidget(QWidget *window)
    {
        QWidgetList shown{window};
        for (QWidget *child : window->findChildren<QWidget *>())
            if (child->isVisible() && child->width() > 0 && child->height() > 0)
                shown.append(child);
        return shown.at(below(int(shown.size())));
    }

    QPoint somewhere(const QWidget *widget) { return {below(widget->width()), below(widget->height())}; }

    void sendOne()
    {
        QWidget *window = someWindow();
        if (!window)
            return;
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        static const QList<std::pair<int, Qt::KeyboardModifiers>> keys{
            {Qt::Key_1, Qt::ControlModifier},
            {Qt::Key_2, Qt::ControlModifier},
            {Qt::Key_3, Qt::ControlModifier},
            {Qt::Key_4, Qt::ControlModifier},
            {Qt::Key_F, Qt::ControlModifier},
            {Qt::Key_Escape, {}},
            {Qt::Key_F3, {}},
            {Qt::Key_F3, Qt::ShiftModifier},
            {Qt::Key_Space, {}},
            {Qt::Key_Up, {}},
            {Qt::Key_Down, {}},
            {Qt::Key_Left, {}},
            {Qt::Key_Right, {}},
            {Qt::Key_PageDown, {}},
            {Qt::Key_PageUp, {}},
            {Qt::Key_Home, {}},
            {Qt::Key_End, {}},
            {Qt::Key_Return, {}},
            {Qt::Key_Tab, {}},
            {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_Backspace, {}},
            {Qt::Key_Delete, {}},
        };
        static const QStringList words{u"béton"_s,    u"NF"_s, u"ciment"_s, u"a"_s,        u"é"_s,  u"2012"_s,
                                       u"\"armé\""_s, u"-"_s,  u"*"_s,      u"DTU 13.3"_s, u"zz"_s, u"  "_s};
        switch (below(9)) {
        case 0:
        case 1: {
            const auto [key, modifiers] = keys.at(below(int(keys.size())));
            note("key %d modifiers %d to %s", key, int(modifiers), name(focus).constData());
            // Explicit text: the test library's own key table has no entry for some keys.
            const QString text = key == Qt::Key_Space && modifiers == Qt::NoModifier ? u" "_s : QString();
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(key), text, modifiers);
            break;
        }
        case 2: {
            const QString text = words.at(below(int(words.size())));
            note("text \"%s\" to %s", qPrintable(text), name(focus).constData());
            for (const QChar c : text) {
                const bool ascii = c.unicode() < 128 && c.isLetterOrNumber();
                const Qt::Key key = ascii ? Qt::Key(c.toUpper().unicode())
                                          : (c == u' ' ? Qt::Key_Space : Qt::Key_unknown);
                QTest::sendKeyEvent(QTest::Click, focus, key, QString(c), Qt::NoModifier);
            }
            break;
        }
        case 3:
        case 4: {
            QWidget *target = someWidget(window);
            const QPoint at = somewhere(target);
            note("click %s at %d,%d", name(target).constData(), at.x(), at.y());
            QTest::mouseClick(target, below(5) == 0 ? Qt::RightButton : Qt::LeftButton, {}, at);
            break;
        }
        case 5: {
            QWidget *target = someWidget(window);
            const QPoint at = somewhere(target);
            note("double-click %s at %d,%d", name(target).constData(), at.x(), at.y());
            QTest::mouseDClick(target, Qt::LeftButton, {}, at);
            break;
        }
        case 6: {
            QWidget *target = someWidget(window);
            const QPoint at = somewhere(target);
            const int turn = below(2) == 0 ? 120 : -120;
            note("wheel %s at %d,%d", name(target).constData(), at.x(), at.y());
            QWheelEvent wheel(at, target->mapToGlobal(at), {}, {0, turn}, Qt::NoButton,
                              below(4) == 0 ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            break;
        }
        case 7: {
            QWidget *target = someWidget(window);
            const QPoint at = somewhere(target);
            note("context menu %s at %d,%d", name(target).constData(), at.x(), at.y());
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &menu);
            // The menu shown, if any, goes at the next step (Escape).
            break;
        }
        default: {
            const QSize size(400 + below(1400), 300 + below(800));
            note("resize %s to %dx%d", name(window).constData(), size.width(), size.height());
            window->resize(size);
            break;
        }
        }
    }

    QRandomGenerator m_random;
    quint32 m_seed;
    int m_left;
    int m_sent = 0;
    int m_answered = 0;
    QTimer m_timer;
    QTimer m_answerer;
    QElapsedTimer m_clock;
};

// Ends the process when the event loop has not answered for hangMs. A
// thread of its own: the loop it watches is the one that may be stuck.
void watch()
{
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const qint64 beat = heartbeat;
            if (beat != 0 && nowMs() - beat > hangMs) {
                std::fprintf(stderr, "kelvane-monkey: HANG, no answer for %lld ms after: %s\n", nowMs() - beat,
                             lastEvent);
                std::fflush(stderr);
                ::_exit(2);
            }
        }
    }).detach();
}

} // namespace

int main(int argc, char *argv[])
{
    // The user's own files and caches stay apart from a real user's.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(u"cache"_s)));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"events"_s, u"Number of events to send (default 1000)."_s, u"N"_s, u"1000"_s});
    parser.addOption({u"seed"_s, u"Seed of the random events (default 1)."_s, u"S"_s, u"1"_s});
    parser.addOption({u"hang-seconds"_s, u"A loop silent for longer is a hang (default 5)."_s, u"T"_s, u"5"_s});
    parser.addOption({u"generate"_s, u"First write a generated reference of D documents into the folder."_s, u"D"_s});
    parser.addPositionalArgument(u"folder"_s, u"The reference folder (Referentiel.mdb and doc/)."_s);
    parser.process(app);
    bool eventsOk = false;
    bool seedOk = false;
    const int events = parser.value(u"events"_s).toInt(&eventsOk);
    const quint32 seed = parser.value(u"seed"_s).toUInt(&seedOk);
    hangMs = qint64(parser.value(u"hang-seconds"_s).toInt()) * 1000;
    if (!eventsOk || !seedOk || events < 0 || hangMs <= 0 || parser.positionalArguments().size() != 1) {
        std::fprintf(
            stderr,
            "usage: kelvane-monkey [--events N] [--seed S] [--hang-seconds T] [--generate D] <reference folder>\n");
        return 64;
    }
    if (parser.isSet(u"generate"_s)) {
        const QString folder = parser.positionalArguments().constFirst();
        QString error;
        if (!QDir().mkpath(folder + u"/doc"_s)
            || !fixtures::writeReferentiel(folder + u"/Referentiel.mdb"_s,
                                           fixtures::generated(parser.value(u"generate"_s).toInt(), seed), &error)) {
            std::fprintf(stderr, "kelvane-monkey: cannot write the reference: %s\n", qPrintable(error));
            return 1;
        }
    }
    if (!QDir::setCurrent(parser.positionalArguments().constFirst())) {
        std::fprintf(stderr, "kelvane-monkey: no folder %s\n", qPrintable(parser.positionalArguments().constFirst()));
        return 1;
    }
    setDesktopLauncher(std::make_unique<CountingLauncher>());

    Session session;
    try {
        session.createDataModule();
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "kelvane-monkey: %s\n", qPrintable(error.text()));
        return 1;
    }
    Monkey monkey(seed, events);
    // The terms come first, in a loop of their own inside the window's show.
    QTimer::singleShot(0, Splashs, [] {
        Splashs->CheckBox1->setChecked(true);
        Splashs->BitBtn1->click();
    });
    session.showMainWindow();
    // Once the window is up: the loop watched from here on is the program's.
    QTimer::singleShot(0, &monkey, [&monkey] {
        watch();
        monkey.start();
    });
    return QApplication::exec();
}
