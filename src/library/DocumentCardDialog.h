// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/DocumentCard.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace kelvane::library {

// The card of one document: every field, the building parts, phases and
// levels that list it, the catalogue paths that lead to it, and what can be
// done with it. The content is computed beforehand (documentCard()).
class DocumentCardDialog : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<void(const DocumentCard &)>;

    // open: "Ouvrir" and preview: "Aperçu" (each left out when null or the
    // document has no link); addFavourite: "Ajouter aux favoris" (left out
    // when null), disabled once done or when isFavourite.
    DocumentCardDialog(const DocumentCard &card, Action open, Action preview, Action addFavourite, bool isFavourite,
                       QWidget *parent = nullptr);

    QPushButton *openButton() const { return m_open; }
    QPushButton *previewButton() const { return m_preview; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *favouriteButton() const { return m_favourite; }

private:
    DocumentCard m_card;
    QPushButton *m_open = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_favourite = nullptr;
};

} // namespace kelvane::library
