// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {

// The database file every rule of the program resolves against the current
// folder, beside the documents folder doc.
inline constexpr QStringView ReferenceDatabaseName = u"Referentiel.mdb";

// Where a run takes its reference from: the folder it makes current before
// anything opens the database or a document, and the database file in it.
struct ReferencePlace {
    enum Kind {
        Folder,  // enter folder, open database there
        Ask,     // let the user choose the folder
        Refused, // the argument names no reference: error says why
    };
    Kind kind = Ask;
    QString folder;
    QString error;
    // A file name in folder; the documents stay those of folder's doc.
    QString database = ReferenceDatabaseName.toString();
};

// Which files an argument may name.
enum class DatabaseFiles {
    // Only Referentiel.mdb, for a tool whose every command opens that name.
    ReferenceOnly,
    // Any file ending in .mdb (in any case), as a file manager hands over
    // an Access file: the window program opens it in place of
    // Referentiel.mdb.
    AnyAccessFile,
};

// True when folder holds the database file.
bool holdsReferenceDatabase(const QString &folder);

// A folder or a database file given on the command line, relative to
// currentFolder. A folder is taken as given, whether or not it holds the
// database (opening it then says what is missing, and where).
ReferencePlace placeFromArgument(const QString &currentFolder, const QString &argument,
                                 DatabaseFiles accepted = DatabaseFiles::ReferenceOnly);

// The reference of the window program's run: the argument when there is one
// (a folder, or any .mdb file); else the current folder when it holds the
// database; else the folder remembered from the last run when it still
// holds it; else ask.
ReferencePlace locateReference(const QString &currentFolder, const QString &argument,
                               const QString &rememberedFolder);

// Makes folder the current folder; returns the French error, or an empty
// string.
QString enterFolder(const QString &folder);

} // namespace kelvane
