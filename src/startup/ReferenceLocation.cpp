// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/ReferenceLocation.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

ReferencePlace folder(const QString &path, const QString &database = ReferenceDatabaseName.toString())
{
    return {ReferencePlace::Folder, QDir::cleanPath(path), {}, database};
}

ReferencePlace refused(const QString &error)
{
    return {ReferencePlace::Refused, {}, error};
}

} // namespace

bool holdsReferenceDatabase(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(QDir(folder), ReferenceDatabaseName.toString()).isFile();
}

ReferencePlace placeFromArgument(const QString &currentFolder, const QString &argument, DatabaseFiles accepted)
{
    const QFileInfo given(QDir(currentFolder), argument);
    const QString hint = accepted == DatabaseFiles::AnyAccessFile
        ? u"Donnez le dossier du référentiel, son fichier %1 ou un autre fichier .mdb."_s.arg(ReferenceDatabaseName)
        : u"Donnez le dossier du référentiel ou son fichier %1."_s.arg(ReferenceDatabaseName);
    if (!given.exists())
        return refused(u"« %1 » est introuvable. %2"_s.arg(argument, hint));
    if (given.isDir())
        return folder(given.absoluteFilePath());
    if (accepted == DatabaseFiles::AnyAccessFile) {
        // The name is all that is judged here: the reader says whether the
        // content is a Jet 4 database, with the file's name in its message.
        if (given.suffix().compare(u"mdb"_s, Qt::CaseInsensitive) != 0)
            return refused(u"« %1 » n'est pas une base Access (.mdb). %2"_s.arg(argument, hint));
        return folder(given.absolutePath(), given.fileName());
    }
    // Every command of kelvane-query opens Referentiel.mdb: another file is
    // refused rather than its folder entered, where that folder's
    // Referentiel.mdb would be read instead of the file given.
    if (given.fileName() != ReferenceDatabaseName)
        return refused(u"« %1 » n'est pas le fichier %2 d'un référentiel. %3"_s.arg(argument, ReferenceDatabaseName, hint));
    return folder(given.absolutePath());
}

ReferencePlace locateReference(const QString &currentFolder, const QString &argument,
                               const QString &rememberedFolder)
{
    if (!argument.isEmpty())
        return placeFromArgument(currentFolder, argument, DatabaseFiles::AnyAccessFile);
    if (holdsReferenceDatabase(currentFolder))
        return folder(currentFolder);
    if (holdsReferenceDatabase(rememberedFolder))
        return folder(rememberedFolder);
    return {};
}

QString enterFolder(const QString &folder)
{
    if (QDir::setCurrent(folder))
        return {};
    return u"Le dossier « %1 » ne peut pas être ouvert."_s.arg(QDir::toNativeSeparators(folder));
}

} // namespace kelvane
