// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-screenshot quicksearch <query> <out.png>: in the reference folder
// (working directory), accepts the terms, types query into the quick-search
// box once the text index is up to date, clicks the first result found in
// the text of a PDF and saves the window.
// kelvane-screenshot screen <home|catalogues|assistant|search|terms> <out.png>:
// the whole screen with the window at that page, or with the terms dialog,
// to see the window on screens of every size.
// kelvane-screenshot screen <mydocuments|changes|preview> <out.png>: the same
// for « Mes documents », « Nouveautés » and the preview window, with the
// user's files made up beforehand in a temporary XDG_DATA_HOME (a few
// documents opened, one since withdrawn from the reference).
#include "app/LibraryWiring.h"
#include "app/MainWindow.h"
#include "app/Session.h"
#include "app/TermsDialog.h"
#include "data/Dataset.h"
#include "fulltext/PdfPreview.h"
#include "fulltext/QuickSearchBox.h"
#include "fulltext/QuickSearchPage.h"
#include "grid/DBPersoGrid.h"
#include "library/ChangeHistory.h"
#include "library/DocumentMemory.h"
#include "library/LibraryPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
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

// The user's files of the sample reference as after a few weeks: three
// documents opened, one of them since withdrawn, and an earlier version of
// the reference that still had it.
void makeUpLibrary()
{
    const QString store = library::referenceStore(QDir::currentPath());
    library::DocumentMemory memory(store);
    memory.load();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    memory.noteOpened(
        {u"DTU-OLD"_s, u"DTU 13.3 (1995)"_s, u"Dallages — conception, calcul et exécution"_s, now.addDays(-20)});
    memory.noteOpened({u"DOC0002"_s, {}, {}, now.addDays(-3)});
    memory.noteOpened({u"DOC0001"_s, {}, {}, now.addSecs(-3600)});
    memory.addFavourite({u"DOC0002"_s, {}, {}, now.addDays(-2)});
    library::recordOpening(store,
                           {{u"DTU-OLD"_s,
                             u"DTU 13.3 (1995)"_s,
                             u"Dallages — conception, calcul et exécution"_s,
                             u"1995"_s,
                             {},
                             u"DTU-13-3"_s,
                             {}}});
}

int screenOf(const QString &page, const QString &out)
{
    const QStringList pages{u"home"_s,        u"catalogues"_s, u"assistant"_s, u"search"_s,
                            u"mydocuments"_s, u"changes"_s,    u"preview"_s};
    if (!pages.contains(page) && page != u"terms"_s) {
        std::fprintf(stderr, "unknown page %s\n", qPrintable(page));
        return 2;
    }
    QTemporaryDir data;
    if (page == u"mydocuments"_s || page == u"changes"_s || page == u"preview"_s) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        makeUpLibrary();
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
            else if (page == u"mydocuments"_s)
                Arbre->library()->showMyDocuments();
            else if (page == u"changes"_s)
                Arbre->library()->showChanges();
            else if (page == u"preview"_s)
                Arbre->library()->previewLink(u"LOI-90-29"_s);
        });
        // Time for the library's comparison and the preview's first page.
        QTimer::singleShot(page == u"preview"_s ? 4000 : 2500, qApp, [out] { saveScreen(out); });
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
        std::fprintf(stderr,
                     "usage: kelvane-screenshot quicksearch <query> <out.png>\n"
                     "       kelvane-screenshot screen "
                     "<home|catalogues|assistant|search|terms|mydocuments|changes|preview> <out.png>\n");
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
    QObject::connect(Arbre->quickSearchPage(), &QuickSearchPage::indexProgress, Arbre, [query, out](int, int total) {
        if (total != 0)
            return;
        QTest::keyClicks(Arbre->EditRechercheRapide, query);
        QTimer::singleShot(2 * QuickSearchBox::kPauseMs, qApp, [out] { clickFirstTextResult(out); });
    });
    session.showMainWindow();
    return app.exec();
}
