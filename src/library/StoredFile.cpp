// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/StoredFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kelvane::library {

StoredRead readStoredFile(const QString &path, qint64 maxBytes)
{
    StoredRead result;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        result.absent = true;
        return result;
    }
    // A folder, a FIFO or a device under our name would block or mislead.
    if (!info.isFile() || info.isSymLink()) {
        result.error = u"ce n'est pas un fichier ordinaire"_s;
        return result;
    }
    if (info.size() > maxBytes) {
        result.error = u"fichier trop grand (%1 octets, au plus %2)"_s.arg(info.size()).arg(maxBytes);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = u"lecture impossible (%1)"_s.arg(file.errorString());
        return result;
    }
    // The size may have changed since it was checked: never read past the bound.
    result.bytes = file.read(maxBytes + 1);
    if (result.bytes.size() > maxBytes) {
        result.bytes.clear();
        result.error = u"fichier trop grand (au plus %1 octets)"_s.arg(maxBytes);
    }
    return result;
}

StoredJson readStoredJson(const QString &path, const QString &format, int version, const QString &foreign)
{
    const StoredRead stored = readStoredFile(path, kMaxListBytes);
    StoredJson json{stored.absent, {}, stored.error};
    if (stored.absent || !json.error.isEmpty())
        return json;
    QJsonParseError parse;
    json.root = QJsonDocument::fromJson(stored.bytes, &parse).object();
    if (parse.error != QJsonParseError::NoError)
        json.error = u"JSON invalide : %1"_s.arg(parse.errorString());
    else if (json.root.value(u"format"_s).toString() != format || json.root.value(u"version"_s).toInt() != version)
        json.error = foreign;
    return json;
}

QString setAside(const QString &path, const QString &why)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString target = path + u".endommagé-"_s + stamp;
    for (int n = 2; QFileInfo::exists(target) && n < 100; ++n)
        target = path + u".endommagé-"_s + stamp + u'-' + QString::number(n);
    const QString name = QFileInfo(path).fileName();
    if (!QFile::rename(path, target)) {
        // Left where it is, it would be refused on every start: better gone.
        QFile::remove(path);
        return u"Le fichier « %1 » est endommagé (%2) ; il a été supprimé et la liste repart vide."_s.arg(name, why);
    }
    return u"Le fichier « %1 » est endommagé (%2) ; il a été mis de côté sous le nom « %3 » et la liste repart vide."_s
        .arg(name, why, QFileInfo(target).fileName());
}

QString writeStoredFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return u"Impossible de créer le dossier « %1 »."_s.arg(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return u"Impossible d'enregistrer « %1 » : %2"_s.arg(path, file.errorString());
    return {};
}

} // namespace kelvane::library
