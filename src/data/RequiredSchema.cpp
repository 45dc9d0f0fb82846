// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/RequiredSchema.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DocumentSql.h"
#include "data/SqlIdentifier.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

// The kind a column's declared type gives, none for columns the reader
// does not read (always null).
std::optional<FieldKind> declaredKind(const QString &type)
{
    if (type == u"TEXT"_s)
        return FieldKind::Text;
    if (type == u"INTEGER"_s)
        return FieldKind::Integer;
    if (type == u"BOOLEAN"_s)
        return FieldKind::Boolean;
    if (type == u"DATETIME"_s)
        return FieldKind::DateTime;
    return std::nullopt;
}

void add(QList<RequiredColumn> &list, const QString &table, const QStringList &columns,
         std::optional<FieldKind> kind)
{
    for (const QString &column : columns)
        list.append({table, column, kind});
}

QList<RequiredColumn> makeRequired()
{
    const QString documents = u"RTableprincip"_s;
    QList<RequiredColumn> list;
    // Every document list reads the full projection; its three labels come
    // from the lookup tables, checked below, and the same names in the
    // document table hold the codes.
    const QStringList projection = DocumentSql::fullProjection();
    const QList<FieldDecl> fields = DocumentSql::fullProjectionFields();
    for (qsizetype i = 0; i < projection.size(); ++i) {
        if (projection.at(i).startsWith(documents + u'.'))
            list.append({documents, fields.at(i).name, fields.at(i).kind});
    }
    add(list, documents, {u"NatureDoc"_s, u"TypeDoc"_s, u"TypeDocDétail"_s}, FieldKind::Text);
    // Flags that choose the documents of a list but are not shown in it.
    add(list, documents,
        {u"fiches"_s, u"NiveauDoc1"_s, u"NiveauDoc2"_s, u"NiveauDoc3"_s, u"NiveauDoc4"_s, u"NiveauDoca"_s,
         u"NiveauDocx"_s, u"MaitreOuvrage"_s, u"EntrepriseRealisaition"_s, u"Laboratoire"_s},
        FieldKind::Boolean);
    // Searched with the title by every text search.
    add(list, documents, {u"MotCles1"_s, u"MotCles2"_s}, std::nullopt);

    add(list, u"RNatureDoc"_s, {u"codeNatureDoc"_s, u"NatureDoc"_s}, FieldKind::Text);
    add(list, u"RNatureDoc"_s, {u"TrieNatureDoc"_s}, std::nullopt);
    add(list, u"RTypeDoc"_s, {u"codeTypeDoc"_s, u"TypeDoc"_s, u"LienNatureDoc"_s}, FieldKind::Text);
    add(list, u"RTypeDoc"_s, {u"TrieTypeDoc"_s}, std::nullopt);
    // The order of detailed types is by character: it must be text.
    add(list, u"RTypeDocDétail"_s,
        {u"codeTypeDocDétail"_s, u"TypeDocDétail"_s, u"LienTypeDoc"_s, u"TrieTypeDocDétail"_s}, FieldKind::Text);
    add(list, u"RNomChamps"_s, {u"Hierarchie"_s, u"LibelleChamps"_s, u"nomchamp"_s, u"typechamp"_s},
        FieldKind::Text);
    add(list, u"RNomChamps"_s, {u"Rech"_s, u"Trie"_s}, std::nullopt);
    return list;
}

} // namespace

const QList<RequiredColumn> &requiredColumns()
{
    static const QList<RequiredColumn> list = makeRequired();
    return list;
}

void requireSchema(const Connection &connection, const QString &fileName)
{
    struct Column {
        QString name;
        QString type;
    };
    QHash<QString, QList<Column>> tables;
    for (const RequiredColumn &required : requiredColumns()) {
        auto table = tables.find(required.table);
        if (table == tables.end()) {
            QList<Column> columns;
            SqliteStatement st = connection.prepare(u"SELECT name, type FROM pragma_table_info(?1) ORDER BY cid"_s);
            const QByteArray name = required.table.toUtf8();
            sqlite3_bind_text(st.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st.get()) == SQLITE_ROW) {
                columns.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0))),
                                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)))});
            }
            if (columns.isEmpty())
                throw DatabaseError(
                    u"La table « %1 » est absente de la base « %2 »."_s.arg(required.table, fileName));
            table = tables.insert(required.table, columns);
        }
        const auto found = std::find_if(table->cbegin(), table->cend(), [&](const Column &c) {
            return sameIdentifier(c.name, required.column);
        });
        const QString qualified = required.table + u'.' + required.column;
        if (found == table->cend())
            throw DatabaseError(u"La colonne « %1 » est absente de la base « %2 »."_s.arg(qualified, fileName));
        if (!required.kind)
            continue;
        const std::optional<FieldKind> kind = declaredKind(found->type);
        if (kind != required.kind)
            throw DatabaseError(u"La colonne « %1 » de la base « %2 » n'a pas le type attendu (%3 au lieu de %4)."_s
                                    .arg(qualified, fileName, kind ? kindName(*kind) : u"type illisible"_s,
                                         kindName(*required.kind)));
    }
}

} // namespace kelvane
