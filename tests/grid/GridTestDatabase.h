// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataModule.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// A small real Referentiel.mdb in a temporary folder, opened by a data
// module the way the program does it (the folder becomes the working
// directory while it lives). SQuery holds the six documents below, in the
// result order (CodeDoc C1 to C6).
class GridTestDatabase {
public:
    GridTestDatabase();
    ~GridTestDatabase();

    bool open(QString *error);
    kelvane::TdmR &module() { return *m_module; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The documents, and the SQuery line each one exports to (UTF-8 text,
    // without the line end).
    static QList<QVariantMap> documents();
    static QStringList exportedLines();
    static QString exportedHeader();
    // Lines as the export writes them: Windows-1252, CR LF after each.
    static QByteArray exportedFile(const QStringList &lines);

private:
    QTemporaryDir m_dir;
    QString m_previous;
    std::unique_ptr<kelvane::TdmR> m_module;
};
