// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvane::library {

// One document the user met: by CodeDoc, with its reference and title as
// they were then, so that it can still be named once withdrawn.
struct RememberedDocument {
    QString code;
    QString ref;
    QString title;
    QDateTime when; // last opened or previewed; when it was added to the favourites

    friend bool operator==(const RememberedDocument &, const RememberedDocument &) = default;
};

// The user's recent and favourite documents for one reference folder, kept
// in "mes-documents.json" of its store. Every change is written at once,
// whole or not at all.
class DocumentMemory {
public:
    static constexpr int kMaxRecent = 50;
    static constexpr int kMaxFavourites = 2000;

    explicit DocumentMemory(QString store);

    // Reads the file; a damaged or foreign one is set aside and the lists
    // start empty (notices() then says so).
    void load();

    const QList<RememberedDocument> &recent() const { return m_recent; }
    const QList<RememberedDocument> &favourites() const { return m_favourites; }
    bool isFavourite(const QString &code) const;

    // A document opened or previewed: first of the recent list, once.
    void noteOpened(const RememberedDocument &document);
    // Added once (false when it was already there), or removed.
    bool addFavourite(const RememberedDocument &document);
    void removeFavourite(const QString &code);

    // What went wrong with the file, in French, since the last call.
    QStringList takeNotices();
    QString path() const;

private:
    void save();

    QString m_store;
    QList<RememberedDocument> m_recent;
    QList<RememberedDocument> m_favourites;
    QStringList m_notices;
};

} // namespace kelvane::library
