// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/ChangesCommand.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "library/ChangeHistory.h"
#include "library/CurrentDocuments.h"
#include "library/LibraryPaths.h"
#include "query/ProcessEnd.h"
#include "query/ResultOutput.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kelvane {

int changesCommand(QIODevice &output, QIODevice &errors)
{
    try {
        Connection connection;
        connection.open(u"Referentiel.mdb"_s);
        // From the columns, without filling the copy's table: the same texts.
        const library::DocumentStates current = library::documentStates(connection.columns());
        const library::ChangeReport report
            = library::recordOpening(library::referenceStore(QDir::currentPath()), current);
        for (const QString &notice : report.notices)
            writeLine(errors, notice);
        QByteArray text;
        for (const library::DocumentChange &change : report.changes) {
            const library::DocumentState &d = change.document;
            text += QStringList{d.code, d.ref, d.title, library::changeLabel(change.kind)}.join(u';').toUtf8();
            text += '\n';
        }
        if (output.write(text) != text.size()) {
            writeLine(errors, u"Écriture de la liste impossible : %1"_s.arg(output.errorString()));
            return 1;
        }
        return 0;
    } catch (const DatabaseError &error) {
        writeLine(errors, error.text());
        return 1;
    }
}

void changesCommand()
{
    QFile output, errors;
    if (!output.open(stdout, QIODevice::WriteOnly) || !errors.open(stderr, QIODevice::WriteOnly))
        endProcess(1);
    const int code = changesCommand(output, errors);
    output.close();
    errors.close();
    endProcess(code);
}

} // namespace kelvane
