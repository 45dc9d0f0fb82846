// SPDX-License-Identifier: GPL-3.0-or-later
// Creating the data module and building the catalogue trees on generated
// databases of 2,000, 20,000 and 100,000 documents, against the time
// mdb-export takes to export the same file.
//
//   kelvane-bench-datamodule [sizes...]
//   kelvane-bench-datamodule --write SIZE FILE   (only writes a generated database)
//
// Each measure runs in a child process of its own (this program with
// --measure DIR), so its peak memory is the data module's alone.
#include "catalogues/CatalogueBuilder.h"
#include "catalogues/CatalogueTreeModel.h"
#include "data/DataModule.h"
#include "data/MdbImport.h"
#include "Generated.h"
#include "ReferentielSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Peak resident memory since this program started (VmHWM: unlike
// ru_maxrss, not inherited from the process this one was forked from).
double peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    // A missing /proc/self/status reports 0 rather than failing the measure.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double childrenPeakMegabytes()
{
    rusage usage{};
    // RUSAGE_CHILDREN reports the largest ru_maxrss among reaped children, in kilobytes; it is
    // printed as the reader process's peak.
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

int measure(const QString &folder)
{
    QDir::setCurrent(folder);
    QElapsedTimer timer;
    timer.start();
    {
        const ImportResult imported = importJet4File(u"Referentiel.mdb"_s);
        if (!imported.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(imported.error));
            return 1;
        }
    }
    const double importMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    TdmR module;
    module.create();
    const double createMs = double(timer.nsecsElapsed()) / 1e6;

    // The three trees are built one after another, each timed alone, and the order Phasage,
    // Niveau, Fiches is kept in the printout.
    CatalogueTreeModel niveau, phasage, fiches;
    CatalogueBuilder builder(module, &niveau, &phasage, &fiches);
    timer.restart();
    builder.cataloguePhasage1niv();
    const double phasageMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    builder.CatalogueNiveau1niv();
    const double niveauMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    builder.CatalogueFiches1niv();
    const double fichesMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("import %.0f ms | data module (36 datasets, import included) %.0f ms\n", importMs, createMs);
    std::printf("trees: Phasage %.0f ms (%d nodes), Niveau %.0f ms (%d nodes), Fiches %.0f ms (%d nodes), "
                "together %.0f ms, %d nodes\n",
                phasageMs, phasage.nodeCount(), niveauMs, niveau.nodeCount(), fichesMs, fiches.nodeCount(),
                phasageMs + niveauMs + fichesMs, phasage.nodeCount() + niveau.nodeCount() + fiches.nodeCount());
    // Called last so that both peaks cover every step above.
    std::printf("peak memory: program %.0f MB, reader process %.0f MB\n", peakMegabytes(), childrenPeakMegabytes());
    return 0;
}

double mdbExportMs(const QString &file, const QStringList &tables, double *documentTableMs)
{
    double total = 0;
    for (const QString &table : tables) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(u"mdb-export"_s, {file, table});
        // The exit status is not read; only the elapsed time until the process ends counts.
        process.waitForFinished(-1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // `documentTableMs` is left untouched when no table has this name; the caller sets it to 0
        // beforehand.
        if (table == u"RTableprincip"_s)
            *documentTableMs = ms;
        total += ms;
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Child mode: the parent below starts this same program with `--measure DIR` for each size.
    if (args.size() == 2 && args[0] == u"--measure"_s)
        return measure(args[1]);
    if (args.size() == 3 && args[0] == u"--write"_s) { // keep a generated database to look at
        QString error;
        if (fixtures::writeReferentiel(args[2], fixtures::generated(args[1].toInt(), 42), &error))
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    QList<int> sizes = {2000, 20000, 100000};
    // Any argument replaces all three default sizes; a non-numeric one becomes 0 through toInt.
    if (!args.isEmpty()) {
        sizes.clear();
        for (const QString &a : args)
            sizes << a.toInt();
    }
    for (int size : sizes) {
        // The temporary folder, and the database in it, are removed at the end of each iteration,
        // after the child has finished with it.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Referentiel.mdb"_s);
        QString error;
        if (!fixtures::writeReferentiel(file, fixtures::generated(size, 42), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("== %d documents, file %.1f MB\n", size, double(QFileInfo(file).size()) / 1048576.0);
        double documentTableMs = 0;
        const double exportMs = mdbExportMs(file, fixtures::tableNames(), &documentTableMs);
        std::printf("mdb-export of the five tables %.0f ms (RTableprincip alone %.0f ms)\n", exportMs,
                    documentTableMs);
        // Flushed before starting the child, whose output is forwarded to the same terminal, so
        // the lines keep their order.
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"--measure"_s, dir.path()});
        child.waitForFinished(-1);
        // A failing measure stops the remaining sizes.
        if (child.exitCode() != 0)
            return 1;
    }
    return 0;
}
