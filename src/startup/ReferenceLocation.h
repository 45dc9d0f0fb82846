#pragma once

#include <QString>

namespace kelvane {

// The database file every rule of the program resolves against the current
// folder, beside the documents folder doc.
inline constexpr QStringView ReferenceDatabaseName = u"Referentiel.mdb";

// Where a run takes its reference from: the folder it makes current before
// anything opens the database or a document.
struct ReferencePlace {
    enum Kind {
        Folder,  // enter folder
        Ask,     // let the user choose the folder
        Refused, // the argument names no reference: error says why
    };
    Kind kind = Ask;
    QString folder;
    QString error;
};

// True when folder holds the database file.
bool holdsReferenceDatabase(const QString &folder);

// A folder or a Referentiel.mdb given on the command line, relative to
// currentFolder. A folder is taken as given, whether or not it holds the
// database (opening it then says what is missing, and where).
ReferencePlace placeFromArgument(const QString &currentFolder, const QString &argument);

// The reference of a run: the argument when there is one; else the current
// folder when it holds the database; else the folder remembered from the
// last run when it still holds it; else ask.
ReferencePlace locateReference(const QString &currentFolder, const QString &argument,
                               const QString &rememberedFolder);

// Makes folder the current folder; returns the French error, or an empty
// string.
QString enterFolder(const QString &folder);

} // namespace kelvane
