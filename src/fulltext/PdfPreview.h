#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;

namespace kelvane {

namespace platform {
class HelperProcess;
}

// Path of the page drawer (see helperExecutablePath()).
QString pdfPageExecutablePath();

// One page of a PDF, drawn to the pane's width at the screen's pixel
// density, with the given words marked wherever the page holds them.
//
// PDFs are untrusted: the page is drawn by kelvane-pdfpage, a child process
// under memory and time limits that gets the file's bytes on its input and
// gives back a PNG; a file it cannot draw leaves a French message instead.
// A child that takes longer than the time limit is killed, as is one still
// drawing when another page is asked for.
class PdfPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;

    explicit PdfPreview(QWidget *parent = nullptr);
    ~PdfPreview() override;

    // The page drawer and its time limit (tests put stand-ins in its place).
    void setDrawer(const QString &program, int timeoutMs = kTimeoutMs);

    // Shows page (from 1) of the PDF at path with every occurrence of
    // words marked, accents and case ignored. The page comes once the
    // child has drawn it (shown() then).
    void showPage(const QString &path, int page, const QStringList &words);
    void clear();

    const QString &file() const { return m_path; }
    int page() const { return m_page; }                   // 0 when nothing is asked for
    bool isDrawing() const { return m_drawer != nullptr; }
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
    QString m_program;
    int m_timeoutMs = kTimeoutMs;
    std::unique_ptr<platform::HelperProcess> m_drawer;
};

} // namespace kelvane
