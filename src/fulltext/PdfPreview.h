#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QProcess;
class QScrollArea;

namespace kelvane {

// One page of a PDF, drawn to the pane's width at the screen's pixel
// density, with the given words marked wherever the page holds them.
//
// PDFs are untrusted: the page is drawn by kelvane-pdfpage, a child process
// under memory and time limits that gets the file's bytes on its input and
// gives back a PNG; a file it cannot draw leaves a French message instead.
class PdfPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;

    explicit PdfPreview(QWidget *parent = nullptr);
    ~PdfPreview() override;

    // Shows page (from 1) of the PDF at path with every occurrence of
    // words marked, accents and case ignored. The page comes once the
    // child has drawn it (shown() then).
    void showPage(const QString &path, int page, const QStringList &words);
    void clear();

    const QString &file() const { return m_path; }
    int page() const { return m_page; }                   // 0 when nothing is asked for
    bool isDrawing() const { return m_process != nullptr; }
    const QList<QRectF> &marks() const { return m_marks; } // in points on the page
    QString message() const;                              // why the page is not shown

Q_SIGNALS:
    // The page asked for is shown, or its message.
    void shown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();
    void drawn();
    void fail(const QString &reason);
    void stopDrawing();
    int targetWidth() const;

    QLabel *m_caption;
    QScrollArea *m_area;
    QLabel *m_image;
    QString m_path;
    int m_page = 0;
    QStringList m_words;
    QList<QRectF> m_marks;
    int m_drawnWidth = 0;
    std::unique_ptr<QProcess> m_process;
    QTimer m_deadline;
};

// Path of the page drawer (beside the running program).
QString pdfPageExecutablePath();

} // namespace kelvane
