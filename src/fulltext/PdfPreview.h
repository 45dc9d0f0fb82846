// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QScrollArea;

namespace kelvane {

class DocumentReader;

// The preview pane: a small reader of one document's PDF, opened at the
// page of the first match and scrolled to it, with the words looked for
// marked. A tool bar moves from page to page and from match to match (F3,
// Shift+F3) and zooms (Ctrl+wheel too). What is read, and how, is the
// DocumentReader's; this shows it.
class PdfPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;

    explicit PdfPreview(QWidget *parent = nullptr);
    ~PdfPreview() override;

    // The page drawer and its time limit (tests put stand-ins in its place).
    void setDrawer(const QString &program, int timeoutMs = kTimeoutMs);
    // Documents are shown only from its folder doc.
    void setReferenceFolder(const QString &folder);

    // Shows page (from 1; 0 for the page of the first match) of the PDF at
    // path with every occurrence of words marked, accents and case ignored.
    // The page comes once the child has drawn it (shown() then).
    void showPage(const QString &path, int page, const QStringList &words);
    void clear();

    const QString &file() const;
    int page() const;             // 0 when nothing is asked for
    bool isDrawing() const;
    QList<QRectF> marks() const;  // of the page shown, in points on the page
    QString message() const;      // why the page is not shown
    DocumentReader *reader() const { return m_reader; }
    // The current match in the page area's visible part, empty without one.
    QRect matchOnScreen() const;

    // The words a query looks for in a PDF: its folded words and, as typed,
    // the others (the PDF's own search folds letters its way).
    static QStringList wordsOf(const QString &query);

public Q_SLOTS:
    // Shows the PDF at path (absolute, or relative to the reference folder)
    // at its first match of query's words.
    void showDocument(const QString &path, const QString &query, int page = 0);

Q_SIGNALS:
    // The page asked for is shown, or its message.
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAction *addTool(const QString &text, const QString &tip, const QKeySequence &keys, void (DocumentReader::*step)());
    void pageShown();
    void refresh();
    void placeView(bool samePlace);
    int viewportPixels() const;

    DocumentReader *m_reader;
    QLabel *m_caption;
    QLabel *m_message;
    QScrollArea *m_area;
    QLabel *m_image;
    QList<QAction *> m_tools;
    int m_shownPage = 0;
    int m_shownMatch = -1;
    QString m_shownPath;
};

} // namespace kelvane
