// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/SavedSearches.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace kelvane {
class SearchPage;
}

namespace kelvane::library {

// Under the search page's criteria list: the user's saved searches, to
// save the list under a name, run one again, rename or delete it.
class SavedSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit SavedSearchBar(SearchPage *page, QWidget *parent = nullptr);

    // Reads the saved searches (a damaged file is set aside and told).
    void load();

    void saveCurrent();
    void runSelected();
    void renameSelected();
    void removeSelected();

    QComboBox *names() const { return m_names; }

private:
    void refresh(const QString &selected = {});
    void tell(const QString &text);

    SearchPage *m_page;
    SavedSearches m_searches;
    QComboBox *m_names;
    QPushButton *m_save;
    QPushButton *m_run;
    QPushButton *m_rename;
    QPushButton *m_remove;
};

} // namespace kelvane::library
