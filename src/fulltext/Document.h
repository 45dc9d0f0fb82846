// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kelvane {
class TableColumns;
}

namespace kelvane::fulltext {

// What the quick search reads of a document.
struct Document {
    QString code;       // CodeDoc
    QString reference;  // Réfdoc
    QString title;      // IntituléDoc
    QString complement; // ComplIntituleDoc
    QString keywords1;  // MotCles1
    QString keywords2;  // MotCles2
    QString link;       // LienDoc
};

// Documents kept for the whole run, their fields in UTF-8 in one block: at
// 100,000 documents, seven QStrings each took ten times the room of the
// text. A field is made into a string when asked for; an empty field comes
// back null.
class DocumentList {
public:
    enum Field : std::uint8_t { Code, Reference, Title, Complement, Keywords1, Keywords2, Link };
    static constexpr std::size_t kFields = 7;

    class const_iterator {
    public:
        const_iterator(const DocumentList *list, qsizetype at) : m_list(list), m_at(at) { }
        Document operator*() const { return m_list->at(m_at); }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        const DocumentList *m_list;
        qsizetype m_at;
    };

    DocumentList() = default;
    // Not explicit: wherever documents are asked for, a list of them will do.
    DocumentList(const QList<Document> &documents);

    qsizetype size() const { return qsizetype(m_ends.size() / kFields); }
    bool isEmpty() const { return m_ends.empty(); }
    Document at(qsizetype document) const;
    QString field(qsizetype document, Field field) const;
    QByteArrayView fieldUtf8(qsizetype document, Field field) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Room for this many documents, their text aside.
    void reserve(qsizetype documents) { m_ends.reserve(std::size_t(documents) * kFields); }
    // One more document, its fields in the order of Field.
    void append(const std::array<QByteArrayView, kFields> &fields);
    // Gives back what growing left unused.
    void squeeze();

private:
    QByteArray m_text;
    std::vector<std::uint32_t> m_ends; // per document, where each of its fields ends in m_text
};

// Every document of RTableprincip, in the file's order, read from the
// tables' columns. Throws DatabaseError when the table or one of these
// columns is missing.
DocumentList readDocumentList(const TableColumns &columns);
// The same, as separate strings; Null cells as null strings.
QList<Document> readDocuments(const TableColumns &columns);

} // namespace kelvane::fulltext
