#pragma once

#include "fulltext/IndexUpdate.h"
#include "fulltext/QuickSearch.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QSplitter;

namespace kelvane {

class Connection;
class DataSource;
class Dataset;
class PdfPreview;
class TPersoDBGrid;

namespace fulltext {
class IndexBuilder;
}

// The quick search's page: the documents found, best first, in a data
// grid (reference, title, page of the first match, extract), their number,
// the text index's state, and beside the list the page of the selected
// document's PDF where the words were found, a small reader (PdfPreview).
// A click, the space bar or "Aperçu" in the list's menu shows a document
// there; a double-click or Enter opens it.
class QuickSearchPage : public QWidget {
    Q_OBJECT
public:
    // Extracts are read for this many of the first results; the others have
    // their page only.
    static constexpr int kExtracts = 200;

    explicit QuickSearchPage(QWidget *parent = nullptr);
    ~QuickSearchPage() override;

    // Reads the documents through the open connection; their PDFs lie under
    // referenceFolder. Searches on the documents' own fields work from here
    // on, on their text as the index fills. Throws DatabaseError.
    void setDocuments(const Connection &connection, const QString &referenceFolder);
    // Brings the text index up to date in the background (once).
    void startIndexing();
    // Stops the indexing and waits for it.
    void stopIndexing();
    bool isIndexing() const;

    // Shows the documents that match text.
    void search(const QString &text);
    const QString &query() const { return m_query; }

    using DocumentOpener = std::function<void(const QString &link)>;
    void setDocumentOpener(DocumentOpener opener) { m_openDocument = std::move(opener); }

    TPersoDBGrid *grid() const { return m_grid; }
    Dataset *results() const { return m_results.get(); }
    PdfPreview *preview() const { return m_preview; }
    QLabel *countLabel() const { return m_count; }
    QLabel *indexLabel() const { return m_indexState; }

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
    void indexFinished(const fulltext::IndexSummary &summary);
    int currentDocument() const;

    QLabel *m_count;
    QLabel *m_indexState;
    QSplitter *m_splitter;
    TPersoDBGrid *m_grid;
    PdfPreview *m_preview;
    std::unique_ptr<Dataset> m_results;
    DataSource *m_source;
    QString m_referenceFolder;
    std::unique_ptr<fulltext::QuickSearch> m_search;
    std::unique_ptr<fulltext::IndexBuilder> m_builder;
    QString m_query;
    DocumentOpener m_openDocument;
    bool m_splitterMoved = false;
};

} // namespace kelvane
