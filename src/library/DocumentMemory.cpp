// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/DocumentMemory.h"

#include "library/StoredFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kelvane::library {
namespace {

// readStoredJson() checks the format name and version against these. save() writes them back into
// every file.
const QString Format = u"kelvane-mes-documents"_s;
constexpr int Version = 1;

QJsonArray toJson(const QList<RememberedDocument> &documents)
{
    QJsonArray array;
    for (const RememberedDocument &d : documents)
        array.append(QJsonObject{{u"CodeDoc"_s, d.code},
                                 {u"Réfdoc"_s, d.ref},
                                 {u"IntituléDoc"_s, d.title},
                                 {u"date"_s, d.when.toUTC().toString(Qt::ISODate)}});
    return array;
}

// False on anything that is not a list of documents as toJson writes them.
bool fromJson(const QJsonValue &value, qsizetype max, QList<RememberedDocument> *documents)
{
    // A list longer than the limit is refused whole, not cut short.
    if (!value.isArray() || value.toArray().size() > max)
        return false;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject o = item.toObject();
        const QJsonValue code = o.value(u"CodeDoc"_s), ref = o.value(u"Réfdoc"_s), title = o.value(u"IntituléDoc"_s),
                         when = o.value(u"date"_s);
        // Each document needs a non-empty code and string reference, title and date, or the whole
        // list is refused. Items appended before the bad one stay in the list, and the caller
        // clears them.
        if (!item.isObject() || !code.isString() || code.toString().isEmpty() || !ref.isString() || !title.isString()
            || !when.isString())
            return false;
        // A date text that does not parse gives an invalid QDateTime. It is accepted, not refused.
        documents->append(
            {code.toString(), ref.toString(), title.toString(), QDateTime::fromString(when.toString(), Qt::ISODate)});
    }
    return true;
}

qsizetype indexOf(const QList<RememberedDocument> &documents, const QString &code)
{
    // A linear search, bounded by the lists' limits of 50 and 2000.
    for (qsizetype i = 0; i < documents.size(); ++i) {
        if (documents[i].code == code)
            return i;
    }
    return -1;
}

} // namespace

DocumentMemory::DocumentMemory(QString store) : m_store(std::move(store)) { }

QString DocumentMemory::path() const
{
    return m_store + u"/mes-documents.json"_s;
}

void DocumentMemory::load()
{
    // Cleared first, so a load always replaces what was there, even when the file is absent.
    m_recent.clear();
    m_favourites.clear();
    const StoredJson stored
        = readStoredJson(path(), Format, Version, u"ce n'est pas une liste de documents de Kelvane"_s);
    // A file that is not there is not an error: the lists stay empty and no notice is added.
    if (stored.absent)
        return;
    QString why = stored.error;
    // The favourites are only read when the recent list was good, because || stops at the first
    // failure.
    if (why.isEmpty()
        && (!fromJson(stored.root.value(u"récents"_s), kMaxRecent, &m_recent)
            || !fromJson(stored.root.value(u"favoris"_s), kMaxFavourites, &m_favourites)))
        why = u"liste de documents mal formée"_s;
    if (!why.isEmpty()) {
        // Clears what fromJson() may have appended before failing. A bad file leaves both lists
        // empty.
        m_recent.clear();
        m_favourites.clear();
        // Keeps the text setAside() returns, for takeNotices().
        m_notices << setAside(path(), why);
    }
}

bool DocumentMemory::isFavourite(const QString &code) const
{
    return indexOf(m_favourites, code) >= 0;
}

void DocumentMemory::noteOpened(const RememberedDocument &document)
{
    // The document is removed before being put first, so it appears once. Its newer reference,
    // title and date replace the old ones.
    if (const qsizetype at = indexOf(m_recent, document.code); at >= 0)
        m_recent.removeAt(at);
    m_recent.prepend(document);
    // Past 50, the oldest entries at the end are dropped.
    if (m_recent.size() > kMaxRecent)
        m_recent.resize(kMaxRecent);
    save();
}

bool DocumentMemory::addFavourite(const RememberedDocument &document)
{
    // A refused addition changes nothing and writes nothing.
    if (isFavourite(document.code) || m_favourites.size() >= kMaxFavourites)
        return false;
    m_favourites.append(document);
    save();
    return true;
}

void DocumentMemory::removeFavourite(const QString &code)
{
    // The file is only written when a favourite was actually removed.
    if (const qsizetype at = indexOf(m_favourites, code); at >= 0) {
        m_favourites.removeAt(at);
        save();
    }
}

QStringList DocumentMemory::takeNotices()
{
    // Returns the notices and leaves the list empty, so each notice is reported once.
    return std::exchange(m_notices, {});
}

void DocumentMemory::save()
{
    const QJsonObject root{{u"format"_s, Format},
                           {u"version"_s, Version},
                           {u"récents"_s, toJson(m_recent)},
                           {u"favoris"_s, toJson(m_favourites)}};
    // A failed write leaves the lists in memory as they are and only records the error as a
    // notice.
    if (const QString error = writeStoredFile(path(), QJsonDocument(root).toJson()); !error.isEmpty())
        m_notices << error;
}

} // namespace kelvane::library
