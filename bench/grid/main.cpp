// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV export of a result list and the grid's sort on a generated
// database: export speed (rows per second), the longest stall of the
// user-interface thread while the worker writes (a 1 ms timer measures the
// gaps between its ticks; target below 20 ms), and the time of a sort on a
// text column with the grid attached (target below 100 ms).
//
//   kelvane-bench-grid [documents] [seed]     (default 100000 42)
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "data/DocumentSql.h"
#include "Generated.h"
#include "grid/CsvFormat.h"
#include "grid/DatasetThreads.h"
#include "grid/DBPersoGrid.h"
#include "ReferentielSchema.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Elapsed time in milliseconds at nanosecond resolution, so short sorts and sub-millisecond gaps
// keep their fraction.
double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count the upper middle is taken: of 6 sorted values, index 3, the fourth; an
    // empty list gives 0.
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// One export's figures: wall time from the command to the end seen by the poll timer, the widest
// gap between ticker timeouts, and how many ticks ran.
struct ExportFigures {
    double seconds = 0;
    double longestGapMs = 0;
    int ticks = 0;
};

// One export through the grid's command, the event loop running as in the
// program; the export's end shows as the even-row colour changing.
// The same ticker with nothing else to do: what the machine's load alone
// costs the user-interface thread.
double idleLongestGapMs(int durationMs)
{
    double longest = 0;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticker;
    // A 1 ms precise timer: each timeout records the gap since the previous one, so any stretch
    // where the event loop is blocked shows as one long gap.
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - lastTick) / 1e6);
        lastTick = now;
        // Nanoseconds divided by 1,000,000 give whole milliseconds; the loop ends at the first
        // tick past durationMs, e.g. 3000.
        if (now / 1000000 >= durationMs)
            loop.quit();
    });
    clock.start();
    ticker.start();
    loop.exec();
    return longest;
}

ExportFigures exportOnce(TPersoDBGrid &grid, const QString &path)
{
    ExportFigures figures;
    // The colour before the export; the poll below takes a change of it as the sign the export has
    // ended.
    const QColor before = grid.Row2BackColor();
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &grid, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.longestGapMs = std::max(figures.longestGapMs, double(now - lastTick) / 1e6);
        lastTick = now;
        ++figures.ticks;
    });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The loop ends only when the colour has changed and no dataset thread is left running, so
        // the time covers the worker's whole write.
        if (grid.Row2BackColor() != before && TDataSetThread::runningCount() == 0)
            loop.quit();
    });
    clock.start();
    ticker.start();
    poll.start();
    grid.exportToFile(path);
    // Restarts the gap measure once exportToFile returns, so the time the command itself takes on
    // this thread, before the loop runs, is not counted as a stall.
    lastTick = clock.nsecsElapsed();
    loop.exec();
    // The seconds include the synchronous part of exportToFile as well as the wait in the loop.
    figures.seconds = ms(clock) / 1000.0;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    // With no platform chosen, offscreen is used so the bench runs without a screen; an explicit
    // QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Positional arguments: a missing one takes its default, a non-numeric one becomes 0 through
    // toInt.
    const int documents = args.value(0, u"100000"_s).toInt();
    const quint32 seed = args.value(1, u"42"_s).toUInt();

    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    QString error;
    // isValid short-circuits, so writeReferentiel runs only with a usable folder; error then stays
    // empty in the message.
    if (!dir.isValid()
        || !fixtures::writeReferentiel(dir.filePath(u"Referentiel.mdb"_s), fixtures::generated(documents, seed),
                                       &error)) {
        std::fprintf(stderr, "cannot write the database: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("generated database: %d documents, %.0f ms\n", documents, ms(timer));
    // The data module created below opens Referentiel.mdb from this working directory.
    QDir::setCurrent(dir.path());

    TdmR module;
    try {
        timer.restart();
        module.create();
        std::printf("data module: %.0f ms\n", ms(timer));
        module.SQuery->close();
        // The result list with no criteria: every document, in the result order.
        module.SQuery->setSql(DocumentSql::resultQuery({}) + DocumentSql::resultOrder());
        timer.restart();
        module.SQuery->open();
        std::printf("result list: %d rows, opened in %.0f ms\n", module.SQuery->recordCount(), ms(timer));
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }

    TPersoDBGrid grid;
    grid.setDataSource(module.DsSQuery);
    grid.setColumns({{u"NatureDoc"_s}, {u"TypeDoc"_s}, {u"TypeDocDétail"_s}, {u"Réfdoc"_s},
                     {u"IntituléDoc"_s, {}, 300}, {u"AnnéeEdition"_s}, {u"LienDoc"_s}});
    grid.resize(1000, 600);
    grid.show();
    // Handles the pending show and layout events so the grid is painted before any timing starts.
    QCoreApplication::processEvents();

    const int rows = module.SQuery->recordCount();
    {
        QBuffer memory;
        memory.open(QIODevice::WriteOnly);
        timer.restart();
        // The CSV formatter alone on the same rows into memory: a baseline without disk, threads
        // or grid for the export rates below.
        csv::write(module.SQuery->rows(), memory);
        // Rows per second: 100000 rows in 500 ms give 100000 / 0.5 = 200000.
        std::printf("format alone, into memory: %.0f rows/s\n", rows / (ms(timer) / 1000.0));
    }
    std::printf("UI thread idle for 3 s (machine load only): longest stall %.1f ms\n", idleLongestGapMs(3000));
    for (int run = 1; run <= 3; ++run) {
        // Each run writes its own file, export1.csv to export3.csv, whose size then gives the KB
        // figure.
        const QString path = dir.filePath(u"export%1.csv"_s.arg(run));
        const ExportFigures f = exportOnce(grid, path);
        std::printf("export %d: %d rows, %.0f KB in %.2f s = %.0f rows/s; UI thread: longest stall %.1f ms "
                    "(%d timer ticks)\n",
                    run, rows, double(QFileInfo(path).size()) / 1024.0, f.seconds, rows / f.seconds,
                    f.longestGapMs, f.ticks);
    }

    QList<double> datasetOnly, withGrid;
    for (int run = 0; run < 6; ++run) {
        // Even runs sort ascending, odd ones descending: three of each over six runs.
        const QString sort = run % 2 == 0 ? u"IntituléDoc ASC"_s : u"IntituléDoc DESC"_s;
        // Detaching the grid first times the dataset's sort alone, with nothing attached to react
        // to it.
        grid.setDataSource(nullptr);
        timer.restart();
        module.SQuery->setSort(sort);
        datasetOnly << ms(timer);
        // Back to no sort, so the next timed setSort really reorders instead of keeping the order
        // it already has.
        module.SQuery->setSort({});
        grid.setDataSource(module.DsSQuery);
        // Lets the grid take in the attachment before the timer starts, so only the sort and its
        // repaint are timed.
        QCoreApplication::processEvents();
        timer.restart();
        module.SQuery->setSort(sort);
        // repaint draws at once rather than scheduling an update, so the grid's redraw falls
        // inside the timing.
        grid.viewport()->repaint();
        withGrid << ms(timer);
        module.SQuery->setSort({});
    }
    std::printf("sort on IntituléDoc (%d rows), median of 6: dataset alone %.1f ms, with the grid "
                "(rows reset and repaint) %.1f ms\n",
                rows, median(datasetOnly), median(withGrid));
    return 0;
}
