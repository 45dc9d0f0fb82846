// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/FileError.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace kelvane {

QString fileErrorText(int errorNumber, const QString &systemText)
{
    switch (errorNumber) {
    case ENOENT:
        return u"le dossier n'existe pas"_s;
    case ENOTDIR:
        return u"le chemin ne désigne pas un dossier"_s;
    case EACCES:
    case EPERM:
        return u"accès refusé"_s;
    case EROFS:
        return u"le support est en lecture seule"_s;
    case ENOSPC:
    case EDQUOT:
        return u"disque plein"_s;
    case EISDIR:
        return u"le nom désigne un dossier"_s;
    case ENAMETOOLONG:
        return u"nom de fichier trop long"_s;
    case EFBIG:
        return u"taille de fichier maximale atteinte"_s;
    case EIO:
        return u"erreur d'entrée-sortie"_s;
    case EPIPE:
        return u"le destinataire a fermé la sortie"_s;
    case 0:
        return systemText.isEmpty() ? u"erreur inconnue"_s : systemText;
    default:
        return systemText.isEmpty() ? QString::fromLocal8Bit(std::strerror(errorNumber)) : systemText;
    }
}

} // namespace kelvane
