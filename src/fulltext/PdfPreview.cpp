#include "fulltext/PdfPreview.h"

#include "fulltext/pdfpage/PdfPageProtocol.h"
#include "platform/HelperExecutable.h"
#include "platform/HelperProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace p = pdfpage;

namespace {

// Reads "<number>\n" at pos of answer; false when it is not there.
bool takeLine(const QByteArray &answer, qsizetype &pos, QByteArray &line)
{
    const qsizetype end = answer.indexOf('\n', pos);
    if (end < 0)
        return false;
    line = answer.mid(pos, end - pos);
    pos = end + 1;
    return true;
}

} // namespace

QString pdfPageExecutablePath()
{
    return helperExecutablePath(u"kelvane-pdfpage"_s);
}

PdfPreview::PdfPreview(QWidget *parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_area(new QScrollArea(this)), m_image(new QLabel),
      m_program(pdfPageExecutablePath())
{
    setObjectName(u"PdfPreview"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_caption->setObjectName(u"PdfPreviewCaption"_s);
    m_caption->setTextFormat(Qt::PlainText);
    m_image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_image->setWordWrap(true);
    m_image->setTextFormat(Qt::PlainText);
    m_area->setWidget(m_image);
    m_area->setObjectName(u"PdfPreviewPage"_s);
    m_area->setAccessibleName(u"Aperçu du document"_s);
    m_area->setWidgetResizable(true);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(m_caption);
    layout->addWidget(m_area, 1);
}

PdfPreview::~PdfPreview() = default; // a child still drawing is killed with its runner

void PdfPreview::setDrawer(const QString &program, int timeoutMs)
{
    m_program = program;
    m_timeoutMs = timeoutMs;
}

void PdfPreview::showPage(const QString &path, int page, const QStringList &words)
{
    m_path = path;
    m_page = qMax(1, page);
    m_words = words.mid(0, p::kMaxWords);
    m_caption->setText(u"%1 — page %2"_s.arg(QFileInfo(path).fileName()).arg(m_page));
    draw();
}

void PdfPreview::clear()
{
    stopDrawing();
    m_path.clear();
    m_page = 0;
    m_marks.clear();
    m_caption->clear();
    m_image->clear();
}

QString PdfPreview::message() const
{
    return m_image->pixmap().isNull() ? m_image->text() : QString();
}

int PdfPreview::targetWidth() const
{
    return qMax(100, m_area->viewport()->width() - 4);
}

void PdfPreview::stopDrawing()
{
    m_drawer.reset(); // kills and reaps a child still drawing
}

void PdfPreview::fail(const QString &reason)
{
    m_marks.clear();
    m_image->setPixmap({});
    m_image->setText(u"Aperçu impossible de %1 : %2."_s.arg(QFileInfo(m_path).fileName(), reason));
    Q_EMIT shown();
}

void PdfPreview::draw()
{
    stopDrawing();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"fichier introuvable ou illisible"_s);
    if (file.size() > p::kMaxFileBytes)
        return fail(u"fichier trop volumineux pour l’aperçu"_s);
    const QByteArray pdf = file.readAll();

    m_drawnWidth = targetWidth();
    QByteArray request = QByteArray::number(m_page) + '\n'
                         + QByteArray::number(qRound(m_drawnWidth * devicePixelRatioF())) + '\n'
                         + QByteArray::number(m_words.size()) + '\n';
    for (const QString &word : std::as_const(m_words))
        request += word.toUtf8().left(p::kMaxWordBytes).replace('\n', ' ') + '\n';
    request += QByteArray::number(pdf.size()) + '\n';

    m_drawer = std::make_unique<platform::HelperProcess>(
        m_program,
        QStringList{QLatin1StringView(p::kMaxMemoryOption) + QString::number(p::kMaxMemoryBytes),
                    QLatin1StringView(p::kMaxSecondsOption) + QString::number(m_timeoutMs / 1000 + 2)});
    connect(m_drawer.get(), &platform::HelperProcess::finished, this, &PdfPreview::drawn);
    m_drawer->run(request + pdf, m_timeoutMs);
}

void PdfPreview::drawn()
{
    // We are inside its signal: it goes once back in the event loop.
    platform::HelperProcess *drawer = m_drawer.release();
    drawer->deleteLater();
    const QString broken = u"le document est endommagé"_s;
    using Failure = platform::HelperProcess::Failure;
    switch (drawer->failure()) {
    case Failure::None:
        break;
    case Failure::NotStarted:
        return fail(
            u"le programme d’affichage « %1 » n’a pas pu être lancé (%2)"_s.arg(m_program, drawer->errorString()));
    case Failure::TimedOut:
        return fail(u"l’affichage de la page a pris trop de temps"_s);
    case Failure::Crashed:
        // Killed by a signal: its own limits, the sandbox, or the system.
        // The document may be sound; the drawer is what stopped.
        return fail(u"le programme d’aperçu s’est arrêté"_s);
    case Failure::Stopped:
    case Failure::ExitedWithError:
        return fail(broken);
    }
    const QByteArray answer = drawer->readAll();

    qsizetype pos = 0;
    QByteArray line;
    if (!takeLine(answer, pos, line) || !line.startsWith(QByteArray(p::kMagic) + ' '))
        return fail(broken);
    const QList<QByteArray> head = line.mid(qsizetype(sizeof p::kMagic)).split(' ');
    if (head.value(0) == p::kErr)
        return fail(QString::fromUtf8(line.mid(qsizetype(sizeof p::kMagic) + qsizetype(sizeof p::kErr))));
    bool ok = head.size() == 3 && head.at(0) == p::kOk;
    const int pages = ok ? head.at(1).toInt(&ok) : 0;
    const int count = ok ? head.at(2).toInt(&ok) : 0;
    if (!ok || pages <= 0 || count < 0 || count > 100000)
        return fail(broken);
    QList<QRectF> marks;
    for (int i = 0; i < count; ++i) {
        if (!takeLine(answer, pos, line))
            return fail(broken);
        const QList<QByteArray> numbers = line.split(' ');
        if (numbers.size() != 4)
            return fail(broken);
        double v[4];
        for (int j = 0; j < 4 && ok; ++j)
            v[j] = numbers.at(j).toDouble(&ok);
        if (!ok)
            return fail(broken);
        marks << QRectF(v[0], v[1], v[2], v[3]);
    }
    if (!takeLine(answer, pos, line))
        return fail(broken);
    const qsizetype size = line.toLongLong(&ok);
    if (!ok || size <= 0 || size != answer.size() - pos)
        return fail(broken);
    QImage image;
    // A PNG of our own child, read with Qt's decoder; its size is checked too.
    if (!image.loadFromData(QByteArrayView(answer).sliced(pos), "PNG") || image.width() > p::kMaxImageSide
        || image.height() > p::kMaxImageSide)
        return fail(broken);
    image.setDevicePixelRatio(devicePixelRatioF());
    m_marks = marks;
    m_caption->setText(u"%1 — page %2 / %3"_s.arg(QFileInfo(m_path).fileName()).arg(m_page).arg(pages));
    m_image->setText({});
    m_image->setPixmap(QPixmap::fromImage(image));
    m_area->verticalScrollBar()->setValue(0);
    Q_EMIT shown();
}

void PdfPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Drawn again only when the width changed enough to blur or crop the page.
    if (m_page > 0 && !m_drawer && !m_image->pixmap().isNull() && qAbs(targetWidth() - m_drawnWidth) > 24)
        draw();
}

} // namespace kelvane
