// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-bench-startup [--runs N] [--screenshots DIR] [DATABASE_DIR]
// Times the program's start-up up to the first paint of the visible main
// window, the terms being accepted as soon as the dialog shows. Runs in the
// database folder (default: the sample database of the build). Each run is
// a fresh session in the same process; the first run is the one a user
// sees (cold caches of the process), later ones show the spread.
// With --screenshots, saves the terms dialog, every section, the assistant's
// pictures and results and the export's save dialog as PNG (run it with
// QT_SCALE_FACTOR=2 for the pictures at 200 %).

#include "app/MainWindow.h"
#include "app/Session.h"
#include "app/Termination.h"
#include "app/TermsDialog.h"
#include "assistant/AssistantPage.h"
#include "catalogues/CatalogueTabs.h"
#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/CatalogueTreeView.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "grid/DBPersoGrid.h"
#include "search/SearchPage.h"
#include "startup/Translations.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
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
        // As the program shows them: the toolkit's dialogs in French.
        installTranslations(app);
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
            // The export's save dialog, answered by a cancel once seen.
            QTimer::singleShot(0, Arbre, [&] {
                if (auto *dialog = Arbre->findChild<QFileDialog *>()) {
                    save(dialog, shots, u"export-dialog.png"_s);
                    dialog->reject();
                }
            });
            search->PersoDBGrid2->findChild<QMenu *>()->actions().first()->trigger();

            AssistantPage *assistant = Arbre->assistantPage();
            Arbre->Label3Click(Arbre->Image11);
            const std::pair<void (AssistantPage::*)(), QString> pictures[] = {
                {&AssistantPage::Image7Click, u"assistant-general.png"_s},
                {&AssistantPage::Image12Click, u"assistant-realisation.png"_s},
                {&AssistantPage::Image13Click, u"assistant-etancheite.png"_s},
                {&AssistantPage::Image8Click, u"assistant-ces.png"_s},
                {&AssistantPage::Image17Click, u"assistant-cet.png"_s},
                {&AssistantPage::Image6Click, u"assistant-materiaux.png"_s},
            };
            for (const auto &[show, name] : pictures) {
                (assistant->*show)();
                save(Arbre, shots, name);
            }
            assistant->Puce1Click();
            save(Arbre, shots, u"assistant-results.png"_s);

            // The smallest window the program allows, on its busiest page.
            Arbre->showNormal();
            Arbre->resize(Arbre->minimumSize());
            Arbre->Label2Click(Arbre->Image9);
            search->PageControl2->setCurrentIndex(SearchPage::CriteriaPage);
            save(Arbre, shots, u"smallest.png"_s);
        }
        clearTermination();
    }
    std::printf("peak resident memory %ld kB\n", peakRssKb());
    return 0;
}
