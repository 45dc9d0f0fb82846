#include "startup/ReferenceLocation.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

ReferencePlace folder(const QString &path)
{
    return {ReferencePlace::Folder, QDir::cleanPath(path), {}};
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

ReferencePlace placeFromArgument(const QString &currentFolder, const QString &argument)
{
    const QFileInfo given(QDir(currentFolder), argument);
    const QString hint = u"Donnez le dossier du référentiel ou son fichier %1."_s.arg(ReferenceDatabaseName);
    if (!given.exists())
        return refused(u"« %1 » est introuvable. %2"_s.arg(argument, hint));
    if (given.isDir())
        return folder(given.absoluteFilePath());
    // Another .mdb file is refused rather than its folder entered: the
    // program would read that folder's Referentiel.mdb, not the file given.
    if (given.fileName() != ReferenceDatabaseName)
        return refused(u"« %1 » n'est pas le fichier %2 d'un référentiel. %3"_s.arg(argument, ReferenceDatabaseName, hint));
    return folder(given.absolutePath());
}

ReferencePlace locateReference(const QString &currentFolder, const QString &argument,
                               const QString &rememberedFolder)
{
    if (!argument.isEmpty())
        return placeFromArgument(currentFolder, argument);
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
