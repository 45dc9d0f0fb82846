// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/PageAnswer.h"
#include "fulltext/PreviewFile.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

namespace kelvane {

namespace platform {
class HelperProcess;
}

// Path of the page drawer (see helperExecutablePath()).
QString pdfPageExecutablePath();

// The reading of one document's PDF in the preview, without widgets: the
// page shown, the places that hold the words looked for (the matches, over
// the whole file), the zoom, and the last pages drawn.
//
// The file is checked and opened as the indexer would take it (PreviewFile)
// and its descriptor handed to kelvane-pdfpage, which draws one page per
// run under memory and time limits; nothing here reads the PDF. A child
// still drawing is killed when another page is asked for. The first run
// also finds every match of the file, so that moving from match to match
// needs no search of its own.
class DocumentReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;
    static constexpr int kCachedPages = 4;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 4.0;
    static constexpr double kZoomStep = 1.25;

    explicit DocumentReader(QObject *parent = nullptr);
    ~DocumentReader() override;

    // The page drawer and its time limit (tests put stand-ins in its place).
    void setDrawer(const QString &program, int timeoutMs = kTimeoutMs);
    // Documents are read only inside its folder doc.
    void setReferenceFolder(const QString &folder) { m_referenceFolder = folder; }
    const QString &referenceFolder() const { return m_referenceFolder; }
    // The width, in device pixels, that a zoom of 1 fills; a page is drawn
    // again only when it changes enough to blur or crop it.
    void setViewportWidth(int pixels);
    int viewportWidth() const { return m_viewportWidth; }

    // Opens the PDF at path (absolute or relative to the reference folder)
    // and looks in it for words, accents and case ignored: shows page, or
    // with 0 the page of the first match, its first match current. A file
    // refused leaves message() at once, without a child started.
    void open(const QString &path, const QStringList &words, int page = 0);
    void close();

    void goToPage(int page);
    void nextPage() { goToPage(m_page + 1); }
    void previousPage() { goToPage(m_page - 1); }
    // From match to match over the whole file, around from the last to the
    // first; from a page without one, to the next (previous) page's.
    void nextMatch();
    void previousMatch();
    void zoomIn() { setZoom(m_zoom * kZoomStep); }
    void zoomOut() { setZoom(m_zoom / kZoomStep); }
    void fitWidth() { setZoom(1.0); }
    void setZoom(double zoom); // 1: the page as wide as the viewport

    const QString &path() const { return m_path; }
    const QStringList &words() const { return m_words; }
    int page() const { return m_page; }           // 0 before the first page is known
    int pageCount() const { return m_pageCount; } // 0 until the first page is drawn
    const QList<PageMark> &matches() const { return m_matches; }
    int currentMatch() const { return m_match; } // index in matches(), -1 for none
    double zoom() const { return m_zoom; }
    bool isDrawing() const { return m_drawer != nullptr; }
    const QString &message() const { return m_message; } // why no page is shown
    // The page shown, drawn with its matches marked; null while it is drawn.
    const QImage &image() const { return m_image; }
    QList<QRectF> pageMarks() const; // the matches of the page shown, in points
    // The current match in the image's pixels; empty when it is not on the page shown.
    QRectF matchInImage() const;
    int drawings() const { return m_drawings; } // children started since construction

Q_SIGNALS:
    // The page, the match, the zoom, the page count or the message changed.
    void changed();
    // The current page is drawn (image()), or message() says why not.
    void pageShown();

private:
    struct Drawn {
        int page = 0;
        int width = 0;
        QImage image;
        QSizeF points;
    };

    int targetWidth() const;
    void show();
    void draw(int page, int width, bool everyPage);
    void drawn();
    void fail(const QString &reason);
    void display(const Drawn &drawn);
    int firstMatchFrom(int page) const;

    QString m_program;
    int m_timeoutMs = kTimeoutMs;
    QString m_referenceFolder;
    int m_viewportWidth = 600;
    QString m_path;
    QStringList m_words;
    fulltext::PreviewFile m_file;
    int m_page = 0;
    int m_pageCount = 0;
    QList<PageMark> m_matches;
    int m_match = -1;
    double m_zoom = 1.0;
    QString m_message;
    QImage m_image;
    QSizeF m_points;
    QList<Drawn> m_cache; // the latest first
    std::unique_ptr<platform::HelperProcess> m_drawer;
    struct {
        int page = 0;
        int width = 0;
        bool everyPage = false;
    } m_request;
    int m_drawings = 0;
};

} // namespace kelvane
