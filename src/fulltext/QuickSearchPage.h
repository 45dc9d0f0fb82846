// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/IndexUpdate.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/ResultFacets.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSplitter;

namespace kelvane {

class Connection;
class DataSource;
class Dataset;
class FacetBar;
class PdfPreview;
class QuickSearchBox;
class TPersoDBGrid;

namespace fulltext {
class IndexBuilder;
}

// The quick search's page: the documents found, best first, in a data
// grid (reference, title, page of the first match, extract), their number,
// the text index's state, and beside the list the page of the selected
// document's PDF where the words were found, a small reader (PdfPreview).
// A click, the space bar or "Aperçu" in the list's menu shows a document
// there; a double-click or Enter opens it. Above the list, the facets
// (nature, decade of edition) narrow it. While the index is being built the
// list is searched again at most once a second, the current document
// staying current.
class QuickSearchPage : public QWidget {
    Q_OBJECT
public:
    // Extracts are read for this many of the first results; the others have
    // their page only.
    static constexpr int kExtracts = 200;
    // The least time between two searches of the list while the index fills.
    static constexpr int kRefreshMs = 1000;

    explicit QuickSearchPage(QWidget *parent = nullptr);
    ~QuickSearchPage() override;

    // Reads the documents through the open connection; their PDFs lie under
    // referenceFolder. Searches on the documents' own fields work from here
    // on, on their text as the index fills. Throws DatabaseError.
    void setDocuments(const Connection &connection, const QString &referenceFolder);
    // The same with the documents' search and facets made already (on
    // another thread).
    void setSearch(const Connection &connection, const QString &referenceFolder,
                   std::unique_ptr<fulltext::QuickSearch> documentSearch, fulltext::ResultFacets facets);
    // Brings the text index up to date in the background (once).
    void startIndexing();
    // Reads again, in the background, the PDFs the index recorded as
    // unreadable: « Réessayer » beside the index's state.
    void retryUnreadable();
    // Stops the indexing and waits for it.
    void stopIndexing();
    bool isIndexing() const;

    // Shows the documents that match text; another text than the last
    // drops the facets' choices.
    void search(const QString &text);
    // The box whose Down key moves into the list, and to which Up from the
    // first row returns.
    void setSearchBox(QuickSearchBox *box);
    // Gives the list the keyboard on its current row (the first after a search).
    void focusResults();
    const QString &query() const { return m_query; }

    using DocumentOpener = std::function<void(const QString &link)>;
    void setDocumentOpener(DocumentOpener opener) { m_openDocument = std::move(opener); }

    TPersoDBGrid *grid() const { return m_grid; }
    Dataset *results() const { return m_results.get(); }
    PdfPreview *preview() const { return m_preview; }
    QLabel *countLabel() const { return m_count; }
    QLabel *indexLabel() const { return m_indexState; }
    QPushButton *retryButton() const { return m_retry; }
    QLabel *partialLabel() const { return m_partial; }
    FacetBar *facetBar() const { return m_facetBar; }
    const fulltext::ResultFacets &facets() const { return m_facets; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    // Files of the index done out of total; total 0 once the indexing ended.
    void indexProgress(int done, int total);

private:
    void showPreview();
    void previewCurrent();
    void openCurrent();
    void indexAdvanced(int done, int total);
    void startBuilder(bool retryDamaged);
    void indexFinished(const fulltext::IndexSummary &summary);
    void facetClicked(fulltext::ResultFacets::Facet facet, const QString &key);
    // Searches m_query again, the current document kept current.
    void refresh();
    // Shows the hits the facets keep; the current document stays when it
    // is among them.
    void showHits(int keptDocument);
    int currentDocument() const;

    QLabel *m_count;
    QLabel *m_indexState;
    QPushButton *m_retry;
    FacetBar *m_facetBar;
    QLabel *m_partial;
    QSplitter *m_splitter;
    TPersoDBGrid *m_grid;
    PdfPreview *m_preview;
    std::unique_ptr<Dataset> m_results;
    DataSource *m_source;
    QString m_referenceFolder;
    std::unique_ptr<fulltext::QuickSearch> m_search;
    std::unique_ptr<fulltext::IndexBuilder> m_builder;
    QString m_query;
    QList<fulltext::QuickHit> m_hits; // of m_query, before the facets narrow them
    fulltext::ResultFacets m_facets;
    QTimer m_refresh;
    QPointer<QuickSearchBox> m_box;
    DocumentOpener m_openDocument;
    bool m_splitterMoved = false;
    bool m_keepPreview = false; // moving to the kept row must not draw the page again
};

} // namespace kelvane
