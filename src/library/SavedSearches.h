// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/SearchCriterion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvane::library {

// A criteria list kept under a name: link word, field and condition of each
// row (the field's kind is looked up again in the reference that runs it).
struct SavedSearch {
    QString name;
    QList<search::Criterion> criteria;
};

// The user's saved searches, in "recherches.json" of the library root:
// shared by every reference, since they name fields, not documents. Every
// change is written at once, whole or not at all.
class SavedSearches {
public:
    static constexpr int kMaxSearches = 500;
    static constexpr int kMaxCriteria = 9; // as many as the criteria list takes
    static constexpr int kMaxNameLength = 120;

    // The file of the library root; a path for tests.
    SavedSearches();
    explicit SavedSearches(QString path);

    // Reads the file; a damaged or foreign one is set aside and the list
    // starts empty (takeNotices() then says so).
    void load();

    const QList<SavedSearch> &searches() const { return m_searches; }
    QStringList names() const;
    std::optional<SavedSearch> find(const QString &name) const;

    // Each returns the French reason it was refused, empty when done. save()
    // replaces a search of the same name.
    QString save(const QString &name, const QList<search::Criterion> &criteria);
    QString rename(const QString &from, const QString &to);
    QString remove(const QString &name);

    QStringList takeNotices();
    const QString &path() const { return m_path; }

private:
    QString write();
    qsizetype indexOf(const QString &name) const;

    QString m_path;
    QList<SavedSearch> m_searches;
    QStringList m_notices;
};

// A name as it is kept: trimmed; empty when it cannot be a name.
QString searchName(const QString &typed);

} // namespace kelvane::library
