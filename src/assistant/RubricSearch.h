// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kelvane {
class Dataset;
}

namespace kelvane::assistant {

// The documents of one rubric: the document query filtered on a yes/no
// column of RTableprincip. The column name is written into the SQL text, so
// it is accepted only when it is one of the hot spots' rubrics and a column
// of the database's RTableprincip.
class RubricSearch {
public:
    // tableColumns: the column names of RTableprincip in the open database.
    explicit RubricSearch(QStringList tableColumns);

    // Throws DatabaseError (French text) unless name is one of the rubrics.
    static void requireRubric(const QString &name);

    // The WHERE condition; throws DatabaseError (French text) for a name
    // that is not a rubric or not a column of the table.
    QString filter(const QString &rubric) const;
    // The count query.
    QString countSql(const QString &rubric) const;

    // Closes results, gives it the documents of the rubric in the fixed
    // order and opens it; then the same for count with the count query. Throws DatabaseError; the dataset that
    // failed is left closed.
    void run(Dataset &results, Dataset &count, const QString &rubric) const;

private:
    QStringList m_columns;
};

} // namespace kelvane::assistant
