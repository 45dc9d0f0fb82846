// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/IndexErrors.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

QString sqliteErrorText(int code)
{
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return u"aucune erreur"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"base occupée par une autre session"_s;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return u"index endommagé"_s;
    case SQLITE_FULL:
        return u"disque plein"_s;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return u"accès refusé"_s;
    case SQLITE_NOMEM:
        return u"mémoire insuffisante"_s;
    case SQLITE_IOERR:
        return u"erreur de lecture ou d'écriture sur le disque"_s;
    case SQLITE_TOOBIG:
        return u"texte trop long"_s;
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
        return u"opération interrompue"_s;
    case SQLITE_PROTOCOL:
        return u"verrouillage du fichier impossible"_s;
    case SQLITE_SCHEMA:
        return u"index modifié pendant la lecture"_s;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        return u"contenu de l'index incohérent"_s;
    case SQLITE_NOLFS:
        return u"fichier trop grand pour ce système"_s;
    default:
        return u"erreur interne de la base (code %1)"_s.arg(code);
    }
}

bool isDamage(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

} // namespace kelvane::fulltext
