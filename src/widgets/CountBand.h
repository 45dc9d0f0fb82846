// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QRect>
#include <QString>

class QLabel;

namespace kelvane {

class DBText;
class DataSource;

// The 25-pixel band above a result list: "Document(s) trouvé(s) :" and the
// number found (nombreEnr of a count query), both floating on the band.
class CountBand : public QFrame {
    Q_OBJECT
public:
    struct Design {
        QString bandName, labelName, countName;
        QRect label, count; // places on a band of designWidth × 25
        int designWidth = 0;
    };

    CountBand(const Design &design, QWidget *parent = nullptr);

    void setDataSource(DataSource *countSource);

    QLabel *label() const { return m_label; }
    DBText *count() const { return m_count; }

private:
    QLabel *m_label;
    DBText *m_count;
};

} // namespace kelvane
