#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace kelvane {

// One page of a PDF, drawn to the pane's width at the screen's pixel
// density, with the given words marked wherever the page holds them.
//
// The file is read in this process: it is checked against size and page
// caps first, and only the one page asked for is drawn.
class PdfPreview : public QWidget {
    Q_OBJECT
public:
    // Caps on what is drawn; a file or page beyond them is not shown.
    static constexpr qint64 kMaxFileBytes = qint64(64) * 1024 * 1024;
    static constexpr int kMaxPages = 5000;
    static constexpr double kMaxPagePoints = 14400.0; // 200 inches a side
    static constexpr int kMaxImageSide = 6000;        // device pixels

    explicit PdfPreview(QWidget *parent = nullptr);
    ~PdfPreview() override;

    // Shows page (from 1) of the PDF at path with every occurrence of words
    // marked, accents and case ignored. A file that cannot be shown leaves
    // a French message in place of the page.
    void showPage(const QString &path, int page, const QStringList &words);
    void clear();

    const QString &file() const { return m_path; }
    int page() const { return m_page; }                 // 0 when nothing is shown
    const QList<QRectF> &marks() const { return m_marks; } // in points on the page
    QString message() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void fail(const QString &text);

    QLabel *m_caption;
    QScrollArea *m_area;
    QLabel *m_image;
    QString m_path;
    int m_page = 0;
    QStringList m_words;
    QList<QRectF> m_marks;
    int m_renderedWidth = 0;
};

} // namespace kelvane
