// kelvane-bench-startup [--runs N] [--screenshots DIR] [DATABASE_DIR]
// Times the program's start-up up to the first paint of the visible main
// window, the terms being accepted as soon as the dialog shows. Runs in the
// database folder (default: the sample database of the build). Each run is
// a fresh session in the same process; the first run is the one a user
// sees (cold caches of the process), later ones show the spread.
// With --screenshots, saves the terms dialog and every section as PNG.

#include "CatalogueTabs.h"
#include "CatalogueTreeModel.h"
#include "CatalogueTreeView.h"
#include "DatabaseError.h"
#include "dmref.h"
#include "Session.h"
#include "Splash.h"
#include "PictureBox.h"
#include "Termination.h"
#include "SearchPage.h"
#include "Tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Ends a wait at the first paint of the watched widget.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QEventLoop *loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
};

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void save(QWidget *widget, const QString &dir, const QString &name)
{
    settle(300);
    const QString path = QDir(dir).filePath(name);
    if (!widget->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void expandSome(QTreeView *tree, int levels)
{
    auto *model = tree->model();
    QModelIndex index = model->index(0, 0);
    for (int level = 0; level < levels && index.isValid(); ++level) {
        tree->expand(index);
        index = model->index(0, 0, index);
    }
    tree->expand(model->index(1, 0));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    QString shots;
    QString dir = QStringLiteral(KELVANE_SAMPLE_DIR);
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == u"--runs" && !args.isEmpty())
            runs = args.takeFirst().toInt();
        else if (arg == u"--screenshots" && !args.isEmpty())
            shots = QDir(args.takeFirst()).absolutePath();
        else
            dir = arg;
    }
    if (!QDir::setCurrent(dir)) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(dir));
        return 2;
    }
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        runs = 1;
    }

    std::printf("start-up to the visible main window, database in %s\n", qPrintable(dir));
    std::printf("%4s %10s %10s %10s %12s %12s %10s\n", "run", "windows", "dmR", "terms up", "FormShow", "visible",
                "nodes");
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        Session session;
        const qint64 windows = clock.elapsed();
        try {
            session.createDataModule();
        } catch (const DatabaseError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.text()));
            return 1;
        }
        const qint64 module = clock.elapsed();

        qint64 dialogClosed = 0;
        qint64 dialogUp = 0;
        QTimer::singleShot(0, Splashs, [&] {
            dialogUp = clock.elapsed();
            if (!shots.isEmpty())
                save(Splashs, shots, u"terms.png"_s);
            Splashs->CheckBox1->setChecked(true);
            Splashs->BitBtn1->click();
            dialogClosed = clock.elapsed();
        });
        QEventLoop painted;
        FirstPaint watch(&painted);
        Arbre->installEventFilter(&watch);
        session.showMainWindow();
        const qint64 shown = clock.elapsed();
        painted.exec();
        const qint64 visible = clock.elapsed();
        Arbre->removeEventFilter(&watch);
        const int nodes = Arbre->niveauModel()->nodeCount() + Arbre->phasageModel()->nodeCount()
                          + Arbre->fichesModel()->nodeCount();
        // terms up: the dialog shown and its events running; FormShow: from
        // the dialog's close to the show handler's end (the trees); visible:
        // the whole start-up, the dialog accepted at once.
        std::printf("%4d %8lldms %8lldms %8lldms %10lldms %10lldms %10d\n", run, qint64(windows),
                    qint64(module - windows), qint64(dialogUp), qint64(shown - dialogClosed), qint64(visible), nodes);

        if (!shots.isEmpty()) {
            save(Arbre, shots, u"home.png"_s);
            Arbre->Label7Click(Arbre->Image10);
            expandSome(Arbre->TreeViewNiveau, 3);
            save(Arbre, shots, u"catalogues.png"_s);
            Arbre->PageControl3->setCurrentIndex(TArbre::PhasagePage);
            expandSome(Arbre->TreeViewECRL, 4);
            save(Arbre, shots, u"catalogues-phasage.png"_s);
            Arbre->PageControl3->setCurrentIndex(TArbre::FichesPage);
            expandSome(Arbre->TreeViewFiches, 2);
            save(Arbre, shots, u"catalogues-fiches.png"_s);
            Arbre->Label3Click(Arbre->Image11);
            save(Arbre, shots, u"assistant.png"_s);
            Arbre->Label2Click(Arbre->Image9);
            // Two criteria, as a user would compose them, then the search.
            SearchPage *search = Arbre->searchPage();
            auto chooseField = [](const QString &name) {
                for (dmR->Snomchamps->first(); !dmR->Snomchamps->eof(); dmR->Snomchamps->next()) {
                    if (dmR->Snomchamps->asString(u"nomchamp"_s) == name)
                        return;
                }
            };
            chooseField(u"IntituléDoc"_s);
            search->Edit1->setText(u"béton"_s);
            search->Button1Click();
            chooseField(u"AnnéeEdition"_s);
            search->Button1Click();
            save(Arbre, shots, u"search.png"_s);
            search->Button6Click();
            save(Arbre, shots, u"search-results.png"_s);
        }
        clearTermination();
    }
    std::printf("peak resident memory %ld kB\n", peakRssKb());
    return 0;
}
