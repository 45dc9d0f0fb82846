// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SavedSearches.h"

#include "library/LibraryPaths.h"
#include "library/StoredFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kelvane::library {
namespace {

// Written into each file and handed to readStoredJson, which checks them on load.
const QString Format = u"kelvane-recherches"_s;
constexpr int Version = 1;

bool criteriaFromJson(const QJsonValue &value, QList<search::Criterion> *criteria)
{
    // A search has one to kMaxCriteria criteria; anything else rejects the whole file.
    if (!value.isArray() || value.toArray().isEmpty() || value.toArray().size() > SavedSearches::kMaxCriteria)
        return false;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject o = item.toObject();
        const QJsonValue link = o.value(u"liaison"_s), field = o.value(u"champ"_s), condition = o.value(u"condition"_s);
        // Each item must be an object with string liaison, champ and condition, champ not empty; a
        // non-object reads as an empty object and fails here.
        if (!item.isObject() || !link.isString() || !field.isString() || field.toString().isEmpty()
            || !condition.isString())
            return false;
        // Only the three stored parts are set; the fourth member stays default.
        criteria->append({link.toString(), field.toString(), condition.toString(), {}});
    }
    return true;
}

bool fromJson(const QJsonObject &root, QList<SavedSearch> *searches)
{
    const QJsonValue list = root.value(u"recherches"_s);
    // More than kMaxSearches searches rejects the file; save() never adds a search past that
    // count.
    if (!list.isArray() || list.toArray().size() > SavedSearches::kMaxSearches)
        return false;
    for (const QJsonValue &item : list.toArray()) {
        SavedSearch saved;
        // Names are kept in searchName's form; an empty or too long one rejects the file.
        saved.name = searchName(item.toObject().value(u"nom"_s).toString());
        if (saved.name.isEmpty() || !criteriaFromJson(item.toObject().value(u"critères"_s), &saved.criteria))
            return false;
        // Two entries whose names match once normalised, such as "a  b" and "a b", reject the file
        // too.
        for (const SavedSearch &other : std::as_const(*searches)) {
            if (other.name == saved.name)
                return false;
        }
        searches->append(std::move(saved));
    }
    return true;
}

} // namespace

QString searchName(const QString &typed)
{
    // simplified() trims both ends and turns each inner run of whitespace into one space: "  Norme
    // gaz " becomes "Norme gaz", and whitespace alone becomes empty.
    const QString name = typed.simplified();
    // The length is counted after simplifying, so 120 characters is the most a name keeps.
    if (name.size() > SavedSearches::kMaxNameLength)
        return {};
    return name;
}

SavedSearches::SavedSearches() : SavedSearches(libraryRoot() + u"/recherches.json"_s) { }

SavedSearches::SavedSearches(QString path) : m_path(std::move(path)) { }

void SavedSearches::load()
{
    // The list is emptied first, so a failed read never leaves earlier searches behind.
    m_searches.clear();
    const StoredJson stored
        = readStoredJson(m_path, Format, Version, u"ce n'est pas une liste de recherches de Kelvane"_s);
    // No file yet means an empty list and no notice.
    if (stored.absent)
        return;
    QString why = stored.error;
    if (why.isEmpty() && !fromJson(stored.root, &m_searches))
        why = u"liste de recherches mal formée"_s;
    if (!why.isEmpty()) {
        // fromJson may have appended searches before failing, so the list is emptied again;
        // setAside's message is kept for takeNotices.
        m_searches.clear();
        m_notices << setAside(m_path, why);
    }
}

QStringList SavedSearches::names() const
{
    QStringList names;
    for (const SavedSearch &saved : m_searches)
        names << saved.name;
    return names;
}

qsizetype SavedSearches::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_searches.size(); ++i) {
        if (m_searches[i].name == name)
            return i;
    }
    return -1;
}

std::optional<SavedSearch> SavedSearches::find(const QString &name) const
{
    // The name is normalised before the exact, case-sensitive lookup, so a typed variant with
    // other spacing finds the same search.
    const qsizetype at = indexOf(searchName(name));
    if (at < 0)
        return std::nullopt;
    return m_searches[at];
}

QString SavedSearches::save(const QString &typed, const QList<search::Criterion> &criteria)
{
    const QString name = searchName(typed);
    // Refusals come in this order: bad name, no criteria, too many criteria, then no room for a
    // new name.
    if (name.isEmpty())
        return u"Donnez à la recherche un nom de 1 à %1 caractères."_s.arg(kMaxNameLength);
    if (criteria.isEmpty())
        return u"La liste des critères est vide : il n'y a rien à enregistrer."_s;
    if (criteria.size() > kMaxCriteria)
        return u"Une recherche compte au plus %1 critères."_s.arg(kMaxCriteria);
    SavedSearch saved{name, {}};
    // Only link, field and condition are copied from each criterion.
    for (const search::Criterion &c : criteria)
        saved.criteria.append({c.link, c.field, c.condition, {}});
    // Replacing an existing name needs no room; a new name needs fewer than kMaxSearches already
    // kept.
    if (const qsizetype at = indexOf(name); at >= 0) {
        m_searches[at] = saved;
    } else {
        if (m_searches.size() >= kMaxSearches)
            return u"Vous avez déjà %1 recherches enregistrées : supprimez-en une d'abord."_s.arg(kMaxSearches);
        m_searches.append(saved);
    }
    return write();
}

QString SavedSearches::rename(const QString &from, const QString &typed)
{
    const qsizetype at = indexOf(searchName(from));
    if (at < 0)
        return u"Aucune recherche ne s'appelle « %1 »."_s.arg(from);
    const QString name = searchName(typed);
    if (name.isEmpty())
        return u"Donnez à la recherche un nom de 1 à %1 caractères."_s.arg(kMaxNameLength);
    // Renaming to the search's own kept name passes; another search's name is refused.
    if (name != m_searches[at].name && indexOf(name) >= 0)
        return u"Une recherche s'appelle déjà « %1 »."_s.arg(name);
    m_searches[at].name = name;
    return write();
}

QString SavedSearches::remove(const QString &name)
{
    const qsizetype at = indexOf(searchName(name));
    if (at < 0)
        return u"Aucune recherche ne s'appelle « %1 »."_s.arg(name);
    m_searches.removeAt(at);
    return write();
}

QStringList SavedSearches::takeNotices()
{
    // The notices are handed over once: the list is left empty.
    return std::exchange(m_notices, {});
}

QString SavedSearches::write()
{
    // The keys written here are those fromJson and criteriaFromJson read back.
    QJsonArray list;
    for (const SavedSearch &saved : std::as_const(m_searches)) {
        QJsonArray criteria;
        for (const search::Criterion &c : saved.criteria)
            criteria.append(QJsonObject{{u"liaison"_s, c.link}, {u"champ"_s, c.field}, {u"condition"_s, c.condition}});
        list.append(QJsonObject{{u"nom"_s, saved.name}, {u"critères"_s, criteria}});
    }
    const QJsonObject root{{u"format"_s, Format}, {u"version"_s, Version}, {u"recherches"_s, list}};
    // writeStoredFile's message is returned, empty on success.
    return writeStoredFile(m_path, QJsonDocument(root).toJson());
}

} // namespace kelvane::library
