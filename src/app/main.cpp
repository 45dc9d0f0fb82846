// SPDX-License-Identifier: GPL-3.0-or-later
// Kelvane: the reference browser over Referentiel.mdb of the working directory.

#include "app/ApplicationIcon.h"
#include "app/ReferenceChoice.h"
#include "app/Session.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "platform/LargeHeap.h"
#include "startup/ApplicationIdentity.h"
#include "startup/RememberedFolder.h"

#include <QApplication>
#include <QDir>
#include <QStringList>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Before anything is allocated in earnest.
    kelvane::platform::reserveLargeHeap(std::size_t(256) << 20);
    // --help and --version answer on the terminal: they must work where
    // there is no display, which a widget application cannot start without.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (kelvane::asksForHelpOrVersion(arguments)) {
        QCoreApplication terminal(argc, argv);
        kelvane::setApplicationIdentity(u"Kelvane"_s);
        return kelvane::answerHelpOrVersion(terminal.arguments());
    }
    QApplication app(argc, argv);
    kelvane::setApplicationIdentity(u"Kelvane"_s);
    // The desktop entry's id, so the window is matched to its menu entry and icon.
    QGuiApplication::setDesktopFileName(u"fr.kelvane.kelvane"_s);
    // Every window, the dialogs included, carries the icon under X11 too.
    QApplication::setWindowIcon(kelvane::applicationIcon());
    QString database;
    if (!kelvane::enterReferenceFolder(app.arguments(), &database))
        return 1;

    // The file is read, the data module created and the trees built on
    // other threads while the terms dialog is on screen; the main window
    // shows once the terms are accepted and that is done.
    kelvane::Session session(kelvane::Session::Reading::First, database);
    try {
        session.start(database, [] { kelvane::rememberReferenceFolder(QDir::currentPath()); });
    } catch (const kelvane::DatabaseError &error) {
        // No window has been shown: the program ends here.
        kelvane::showStartupError(error.text());
        return 1;
    }
    const int code = app.exec();
    // The windows are torn down as usual: the work on other threads stops at
    // its flag, the document indexing too and its children end; the start-up
    // cache still being written is waited for.
    if (kelvane::dmR)
        kelvane::dmR->waitForStartupCache();
    return code;
}
