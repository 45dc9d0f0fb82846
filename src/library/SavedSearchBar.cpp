// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SavedSearchBar.h"

#include "search/SearchPage.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kelvane::library {

SavedSearchBar::SavedSearchBar(SearchPage *page, QWidget *parent)
    : QWidget(parent), m_page(page), m_names(new QComboBox(this)), m_save(new QPushButton(u"Enregistrer…"_s, this)),
      m_run(new QPushButton(u"Lancer"_s, this)), m_rename(new QPushButton(u"Renommer…"_s, this)),
      m_remove(new QPushButton(u"Supprimer"_s, this))
{
    setObjectName(u"RecherchesEnregistrees"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(u"Recherches enregistrées :"_s, this));
    layout->addWidget(m_names, 1);
    for (QPushButton *button : {m_save, m_run, m_rename, m_remove})
        layout->addWidget(button);
    m_names->setAccessibleName(u"Recherches enregistrées"_s);
    m_save->setAccessibleDescription(u"Enregistre la liste des critères sous un nom"_s);
    connect(m_save, &QPushButton::clicked, this, &SavedSearchBar::saveCurrent);
    connect(m_run, &QPushButton::clicked, this, &SavedSearchBar::runSelected);
    connect(m_rename, &QPushButton::clicked, this, &SavedSearchBar::renameSelected);
    connect(m_remove, &QPushButton::clicked, this, &SavedSearchBar::removeSelected);
    // The list is empty until load(), so this first refresh leaves Lancer, Renommer and Supprimer
    // disabled.
    refresh();
}

void SavedSearchBar::load()
{
    m_searches.load();
    // Each notice, such as one about a damaged file set aside, is shown in its own message box.
    for (const QString &notice : m_searches.takeNotices())
        tell(notice);
    refresh();
}

void SavedSearchBar::refresh(const QString &selected)
{
    m_names->clear();
    // Names come in the order the searches are kept; without a selected name the combo keeps its
    // first item current.
    m_names->addItems(m_searches.names());
    if (!selected.isEmpty())
        m_names->setCurrentText(selected);
    // Enregistrer stays enabled; the other three need at least one search.
    const bool any = m_names->count() > 0;
    for (QPushButton *button : {m_run, m_rename, m_remove})
        button->setEnabled(any);
}

void SavedSearchBar::tell(const QString &text)
{
    showMessage(window(), text);
}

void SavedSearchBar::saveCurrent()
{
    bool ok = false;
    // The current name is offered, so confirming it unchanged replaces that search with the
    // present criteria.
    const QString name = QInputDialog::getText(window(), u"Enregistrer la recherche"_s, u"Nom de la recherche :"_s,
                                               QLineEdit::Normal, m_names->currentText(), &ok);
    // Cancel leaves everything as it was.
    if (!ok)
        return;
    if (const QString error = m_searches.save(name, m_page->criteria()); !error.isEmpty())
        return tell(error);
    // The kept form is selected, so "  Gaz   neuf " as typed selects "Gaz neuf".
    refresh(searchName(name));
}

void SavedSearchBar::runSelected()
{
    const std::optional<SavedSearch> saved = m_searches.find(m_names->currentText());
    // A name no longer kept does nothing.
    if (!saved)
        return;
    m_page->setCriteria(saved->criteria);
    // The saved criteria replace the page's list before Button6Click is called on it.
    m_page->Button6Click();
}

void SavedSearchBar::renameSelected()
{
    const QString from = m_names->currentText();
    // An empty combo has no current text, so there is nothing to rename.
    if (from.isEmpty())
        return;
    bool ok = false;
    const QString to
        = QInputDialog::getText(window(), u"Renommer la recherche"_s, u"Nouveau nom :"_s, QLineEdit::Normal, from, &ok);
    if (!ok)
        return;
    if (const QString error = m_searches.rename(from, to); !error.isEmpty())
        return tell(error);
    refresh(searchName(to));
}

void SavedSearchBar::removeSelected()
{
    const QString name = m_names->currentText();
    if (name.isEmpty())
        return;
    if (const QString error = m_searches.remove(name); !error.isEmpty())
        return tell(error);
    // Without a selection the first remaining search becomes current.
    refresh();
}

} // namespace kelvane::library
