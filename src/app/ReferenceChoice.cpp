// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReferenceChoice.h"

#include "startup/CommandLine.h"
#include "startup/ReferenceLocation.h"
#include "startup/RememberedFolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

// The argument, when there is one; a null string when there is none; the
// reason when the command line is wrong.
struct Arguments {
    // A null string when no positional argument is given, since positional.value(0) is empty then.
    QString reference;
    QString error;
};

Arguments parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Navigateur du référentiel des documents de la construction.\n"
        "Sans argument, Kelvane ouvre le référentiel du dossier courant, sinon celui de la "
        "dernière fois, sinon il demande le dossier."_s);
    parser.addPositionalArgument(u"référentiel"_s,
                                 u"Dossier du référentiel, son fichier %1 ou un autre fichier .mdb."_s
                                     .arg(ReferenceDatabaseName),
                                 u"[DOSSIER | FICHIER.mdb]"_s);
    Arguments result;
    result.error = parseCommandLine(parser, arguments);
    const QStringList positional = parser.positionalArguments();
    // Two or more positional arguments are refused, and the message lists them all.
    if (result.error.isEmpty() && positional.size() > 1)
        result.error = u"Un seul référentiel à la fois : %1."_s.arg(positional.join(u", "_s));
    if (!result.error.isEmpty())
        result.error += u"\nVoir « kelvane --help »."_s;
    // Filled even on error; callers look at error first.
    result.reference = positional.value(0);
    return result;
}

} // namespace

bool enterReferenceFolder(const QStringList &arguments, QString *database)
{
    const Arguments given = parseArguments(arguments);
    if (!given.error.isEmpty()) {
        showStartupError(given.error);
        return false;
    }
    // The place is worked out from the current folder, the argument and the remembered folder.
    const ReferencePlace place = locateReference(QDir::currentPath(), given.reference, rememberedReferenceFolder());
    QString folder = place.folder;
    // The database is optional. When asked for, it is written before place.kind is looked at, so a
    // refusal also fills it.
    if (database)
        *database = place.database;
    switch (place.kind) {
    case ReferencePlace::Refused:
        showStartupError(place.error);
        return false;
    case ReferencePlace::Ask:
        folder = QFileDialog::getExistingDirectory(nullptr, u"Choisir le dossier du référentiel"_s, QDir::homePath());
        // A cancelled dialog still lets startup go on without entering any folder.
        if (folder.isEmpty())
            return true; // the database then reports itself missing from here
        break;
    case ReferencePlace::Folder:
        break;
    }
    // An empty string from enterFolder is taken as success. Otherwise the reason is shown and
    // false returned.
    const QString error = enterFolder(folder);
    if (!error.isEmpty())
        showStartupError(error);
    return error.isEmpty();
}

bool asksForHelpOrVersion(const QStringList &arguments)
{
    // sliced skips the program's name; qMin keeps an empty list from being sliced past its end.
    for (const QString &argument : arguments.sliced(qMin<qsizetype>(1, arguments.size()))) {
        if (argument == u"--"_s)
            break; // what follows is an argument, whatever it looks like
        if (argument == u"-h"_s || argument == u"--help"_s || argument == u"-v"_s || argument == u"--version"_s)
            return true;
    }
    return false;
}

int answerHelpOrVersion(const QStringList &arguments)
{
    // --help and --version end the program within the parse.
    const Arguments given = parseArguments(arguments);
    // If the parse returns without an error, the exit status is 0; otherwise the error is printed
    // and the status is 1.
    if (given.error.isEmpty())
        return 0;
    printError(given.error);
    return 1;
}

void showStartupError(const QString &text)
{
    printError(text);
    // The error goes both to printError and to a dialog that has no parent window.
    QMessageBox::critical(nullptr, u"Kelvane"_s, text);
}

} // namespace kelvane
