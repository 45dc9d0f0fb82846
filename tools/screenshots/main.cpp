// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-screenshot quicksearch <query> <out.png>: in the reference folder
// (working directory), accepts the terms, types query into the quick-search
// box once the text index is up to date, clicks the first result found in
// the text of a PDF and saves the window.
// kelvane-screenshot screen <home|catalogues|assistant|search|terms> <out.png>:
// the whole screen with the window at that page, or with the terms dialog,
// to see the window on screens of every size.
#include "app/MainWindow.h"
#include "app/Session.h"
#include "app/TermsDialog.h"
#include "data/Dataset.h"
#include "fulltext/PdfPreview.h"
#include "fulltext/QuickSearchBox.h"
#include "fulltext/QuickSearchPage.h"
#include "grid/DBPersoGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

void clickFirstTextResult(const QString &out)
{
    QuickSearchPage *page = Arbre->quickSearchPage();
    Dataset *results = page->results();
    const int pageField = results->fieldIndex(u"Page"_s);
    int row = 0;
    while (row < results->recordCount() && results->plainStringAt(row, pageField).isEmpty())
        ++row;
    const auto save = [out] {
        const bool saved = Arbre->grab().save(out);
        if (!saved)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        QCoreApplication::exit(saved ? 0 : 1);
    };
    if (row == results->recordCount())
        return save();
    QObject::connect(page->preview(), &PdfPreview::shown, qApp, save);
    TPersoDBGrid *grid = page->grid();
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void saveScreen(const QString &out)
{
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(out);
    if (!saved)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    QCoreApplication::exit(saved ? 0 : 1);
}

int screenOf(const QString &page, const QString &out)
{
    const QStringList pages{u"home"_s, u"catalogues"_s, u"assistant"_s, u"search"_s};
    if (!pages.contains(page) && page != u"terms"_s) {
        std::fprintf(stderr, "unknown page %s\n", qPrintable(page));
        return 2;
    }
    Session session;
    session.createDataModule();
    QTimer::singleShot(1000, Splashs, [page, out] {
        if (page == u"terms"_s)
            return saveScreen(out);
        Splashs->CheckBox1->setChecked(true);
        Splashs->BitBtn1->click();
        QTimer::singleShot(0, Arbre, [page] {
            if (page == u"catalogues"_s)
                Arbre->Label7Click(nullptr);
            else if (page == u"assistant"_s)
                Arbre->Label3Click(nullptr);
            else if (page == u"search"_s)
                Arbre->Label2Click(nullptr);
        });
        QTimer::singleShot(1500, qApp, [out] { saveScreen(out); });
    });
    session.showMainWindow();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"screen"_s)
        return screenOf(arguments.at(2), arguments.at(3));
    if (arguments.size() != 4 || arguments.at(1) != u"quicksearch"_s) {
        std::fprintf(stderr, "usage: kelvane-screenshot quicksearch <query> <out.png>\n"
                             "       kelvane-screenshot screen <home|catalogues|assistant|search|terms> <out.png>\n");
        return 2;
    }
    const QString query = arguments.at(2);
    const QString out = arguments.at(3);

    Session session;
    session.createDataModule();
    QTimer::singleShot(0, Splashs, [] {
        Splashs->CheckBox1->setChecked(true);
        Splashs->BitBtn1->click();
    });
    QObject::connect(Arbre->quickSearchPage(), &QuickSearchPage::indexProgress, Arbre,
                     [query, out](int, int total) {
                         if (total != 0)
                             return;
                         QTest::keyClicks(Arbre->EditRechercheRapide, query);
                         QTimer::singleShot(2 * QuickSearchBox::kPauseMs, qApp,
                                            [out] { clickFirstTextResult(out); });
                     });
    session.showMainWindow();
    return app.exec();
}
