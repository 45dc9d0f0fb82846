// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/ChangeHistory.h"
#include "library/CurrentDocuments.h"
#include "library/DocumentState.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QAbstractItemView;
class QLabel;

namespace kelvane {

class ClickLabel;
class DocumentPreviewWindow;
class PdfPreview;
class TArbre;
class TPersoDBGrid;

namespace library {
class ChangeWatch;
class DocumentMemory;
class RowsPage;
class SavedSearchBar;
} // namespace library

// The user's memory in the main window: the pages "Mes documents" (Ctrl+4)
// and "Nouveautés de la base", their entries on the home page, the
// document card behind « Fiche du document » in every list and tree,
// « Aperçu » (and the space bar) where a list or tree has no preview pane,
// and the recent list fed by every document opened or previewed.
class LibraryWiring : public QObject {
    Q_OBJECT
public:
    explicit LibraryWiring(TArbre *window);
    ~LibraryWiring() override;

    // Once the data module is open and the window painted: reads the
    // memory, and compares the reference with the last one seen off the
    // window's thread.
    void start();
    // Stops reading the reference off the window's thread: before the data
    // module goes.
    void stopWatching();

    void showMyDocuments();
    void showChanges();
    // The card of a document, from its CodeDoc.
    void showCard(const QString &code);
    // The document of a link in the preview window, at page 1 or at the
    // first match of query.
    void previewLink(const QString &link, const QString &query = {});

    library::RowsPage *myDocumentsPage() const { return m_mine; }
    library::RowsPage *changesPage() const { return m_changes; }
    ClickLabel *newsLabel() const { return m_news; }

private:
    void addCardCommand(TPersoDBGrid *grid);
    void addPreviewCommand(TPersoDBGrid *grid);
    void addDocumentCommands(QAbstractItemView *tree);
    void changesKnown(const library::ChangeReport &report, std::shared_ptr<const library::CurrentReference> current);
    void documentOpened(const QString &path);
    void watchPreview(PdfPreview *preview);
    void previewShown(PdfPreview *preview);
    void refreshMyDocuments();
    void showPage(QWidget *page, const QString &caption);
    void tell(const QStringList &notices);

    TArbre *m_window;
    library::RowsPage *m_mine;
    library::RowsPage *m_changes;
    ClickLabel *m_mineEntry;
    ClickLabel *m_news;
    QLabel *m_notices;
    library::ChangeWatch *m_watch;
    library::SavedSearchBar *m_searches = nullptr;
    std::unique_ptr<library::DocumentMemory> m_memory;
    std::shared_ptr<const library::CurrentReference> m_current; // the reference's documents, once read
    QHash<PdfPreview *, QString> m_previewed;                   // the document each preview last counted as recent
    QPointer<DocumentPreviewWindow> m_previewWindow;
    bool m_started = false;
};

} // namespace kelvane
