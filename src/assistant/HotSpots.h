// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// The graphic assistant's pages and the hot spots drawn on its pictures.
namespace kelvane::assistant {

// Pages of the assistant's page stack, in index order.
enum Page : int {
    GeneralPage = 0,
    RealisationPage = 1,
    EtancheitePage = 2,
    CesPage = 3,
    CetPage = 4,
    ResultsPage = 5,
    MateriauxPage = 6,
};

// The size of a picture page the hot-spot places refer to.
inline constexpr QSize DesignPage{1169, 474};
// Hot spots are 16 x 16 bullets.
inline constexpr QSize HotSpotSize{16, 16};

struct HotSpot {
    QString name;    // component name, "Puce1" ...
    int page;        // picture page it stands on
    QPoint topLeft;  // on the design page
    QString hint;
    QString rubric;  // yes/no column of RTableprincip; empty: leads to a page
    int target = -1; // page shown when rubric is empty
};

// Every hot spot, page by page.
const QList<HotSpot> &hotSpots();

// The hot spot of that name, or nullptr.
const HotSpot *hotSpot(const QString &name);

// The rubric columns the hot spots search, in table order (26 names).
QStringList rubricColumns();

} // namespace kelvane::assistant
