// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/CurrentDocuments.h"

#include "data/Connection.h"
#include "data/DocumentOpener.h"
#include "data/Snapshot.h"

#include <QDateTime>
#include <QFileInfo>

#include <xxhash.h>

using namespace Qt::StringLiterals;

namespace kelvane::library {

std::shared_ptr<const Snapshot> documentRows(const Connection &connection)
{
    return connection.run(u"SELECT CodeDoc, \"Réfdoc\", \"IntituléDoc\", \"AnnéeEdition\", dateversion, LienDoc "
                          "FROM RTableprincip ORDER BY rowid"_s,
                          {});
}

QString pdfStamp(const QString &link)
{
    if (link.isEmpty())
        return {};
    const QString path = documentPath(link);
    if (!insideDocumentFolder(path))
        return {};
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const qint64 stamp[2] = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    return QString::number(XXH3_64bits(stamp, sizeof stamp), 16);
}

DocumentStates documentStates(const Snapshot &rows, bool withPdf)
{
    DocumentStates documents;
    documents.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        DocumentState d{rows.plainString(row, 0),
                        rows.plainString(row, 1),
                        rows.plainString(row, 2),
                        rows.plainString(row, 3),
                        rows.plainString(row, 4),
                        rows.plainString(row, 5),
                        {}};
        if (withPdf)
            d.pdf = pdfStamp(d.link);
        documents.append(std::move(d));
    }
    return documents;
}

} // namespace kelvane::library
