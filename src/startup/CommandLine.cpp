// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/CommandLine.h"

#include <QCommandLineParser>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kelvane {

QString parseCommandLine(QCommandLineParser &parser, const QStringList &arguments)
{
    // Our own options rather than addHelpOption()/addVersionOption(): Qt's
    // French texts lack theirs, and Qt's generic options (--help-all) are
    // nothing a user of these programs needs.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Affiche cette aide."_s);
    const QCommandLineOption version({u"v"_s, u"version"_s}, u"Affiche la version du programme."_s);
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments))
        return parser.errorText();
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
    return {};
}

void printError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

} // namespace kelvane
