// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Dataset.h"

#include <QList>
#include <QString>
#include <QStringList>

// The shared pieces of every document query, and the queries built on them.
namespace kelvane::DocumentSql {

// FROM clause: every document once, with the labels of its three lookup rows
// (null where a code matches no lookup row).
QString documentJoin();

// The 66 columns of a document list, qualified, in order.
QStringList fullProjection();
// The 15 columns of a result list, qualified, in order.
QStringList gridProjection();

// The fields that document lists and result lists declare.
QList<FieldDecl> fullProjectionFields();
QList<FieldDecl> gridFields();

// A document list shows the full projection of the documents whose
// selecting flag is true and that are not data sheets, by TrieDoc then
// newest edition, identical rows as one. It is made of two queries (see
// Dataset::setRowSelection): the projection of every document, shared by
// all the lists, and the selection of the list's documents in order.
QString documentProjection();
// What picks a list's documents (the data-sheet list: data sheets only),
// and the selection of a condition.
QString documentListCondition(const QString &flagColumn);
QString dataSheetCondition();
QString selectionOf(const QString &condition);
// Every document in the lists' order, its rowid first, then for each
// condition its value on the document (true where that list's selection
// picks it): all the lists' selections in one run.
QString selectionsInOneRun(const QStringList &conditions);

// Types and detailed types that at least one document flagged so uses,
// grouped by the columns they show.
QString typeList(const QString &flagColumn);
QString detailedTypeList(const QString &flagColumn);
QString typeListColumns();
QString detailedTypeListColumns();

// Result and count queries; filter is a WHERE condition (empty: none).
QString resultQuery(const QString &filter);
QString countQuery(const QString &filter);
// The fixed order of result lists; ties keep the file's order.
QString resultOrder();

} // namespace kelvane::DocumentSql
