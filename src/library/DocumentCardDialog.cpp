// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/DocumentCardDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane::library {
namespace {

QLabel *valueLabel(const QString &text)
{
    // An empty value is shown as a dash, so an empty row stays visible.
    auto *label = new QLabel(text.isEmpty() ? u"—"_s : text);
    label->setTextFormat(Qt::PlainText); // the reference's text is never markup
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString lines(const QStringList &items)
{
    // One item per line. An empty list gives an empty string, which valueLabel() shows as a dash.
    return items.join(u'\n');
}

} // namespace

DocumentCardDialog::DocumentCardDialog(const DocumentCard &card, Action open, Action preview, Action addFavourite,
                                       bool isFavourite, QWidget *parent)
    : QDialog(parent), m_card(card)
{
    setObjectName(u"FicheDocument"_s);
    // Named by its reference, or by its code when the reference is empty.
    setWindowTitle(u"Fiche du document %1"_s.arg(card.ref.isEmpty() ? card.code : card.ref));
    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    for (const CardField &field : card.fields)
        form->addRow(field.label + u" :"_s, valueLabel(field.value));
    form->addRow(u"Parties d'ouvrage :"_s, valueLabel(lines(card.buildingParts)));
    form->addRow(u"Phases :"_s, valueLabel(lines(card.phases)));
    form->addRow(u"Niveaux documentaires :"_s, valueLabel(lines(card.levels)));
    form->addRow(u"Dans les catalogues :"_s, valueLabel(lines(card.treePaths)));
    auto *scroll = new QScrollArea;
    // The scroll area takes the content widget. Being resizable, it keeps the content at the
    // viewport's width, so long values wrap rather than scroll sideways.
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Opening and previewing need a file, so without a link these buttons are not made and their
    // getters return null.
    if (open && !card.link.isEmpty()) {
        m_open = buttons->addButton(u"Ouvrir"_s, QDialogButtonBox::ActionRole);
        // The lambdas capture the action by value and read m_card, a copy the dialog owns. They do
        // not depend on the caller's card or action staying alive.
        connect(m_open, &QPushButton::clicked, this, [this, open] { open(m_card); });
    }
    if (preview && !card.link.isEmpty()) {
        m_preview = buttons->addButton(u"Aperçu"_s, QDialogButtonBox::ActionRole);
        connect(m_preview, &QPushButton::clicked, this, [this, preview] { preview(m_card); });
    }
    // Copying is always offered. It needs only the card's text.
    m_copy = buttons->addButton(u"Copier la référence"_s, QDialogButtonBox::ActionRole);
    connect(m_copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(referenceText(m_card)); });
    if (addFavourite) {
        m_favourite = buttons->addButton(u"Ajouter aux favoris"_s, QDialogButtonBox::ActionRole);
        // Disabled from the start when the document is already a favourite.
        m_favourite->setEnabled(!isFavourite);
        connect(m_favourite, &QPushButton::clicked, this, [this, addFavourite] {
            addFavourite(m_card);
            // Disabled after one click, so the same document is not added twice from this dialog.
            m_favourite->setEnabled(false);
        });
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    // Only the initial size; the user can still resize the dialog.
    resize(640, 560);
}

} // namespace kelvane::library
