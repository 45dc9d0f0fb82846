// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindBench.h"

#include "Generated.h"
#include "GeneratedPdf.h"
#include "ProcessTiming.h"
#include "ReferentielSchema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace kelvane::bench {

namespace {

// The words a selective search asks for: one found in a single PDF, one in
// every kRareEvery-th PDF.
const QString kRarestWord = u"quetzalcoatl"_s;
const QString kRareWord = u"zorglub"_s;
// With the default of 2000 PDFs, written indices 0, 200, …, 1800 fall on kRareEvery, but index
// 1000 is pdfs / 2 and takes kRarestWord instead, so kRareWord ends up in nine PDFs.
constexpr int kRareEvery = 200;

// Reads the whole file, or returns an empty array when it cannot be opened, so a run that left no
// output counts as zero result lines.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a folder's files, its subfolders' included.
qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    // QDir::Hidden counts dot-files too, and with QDir::Files only files add to the total while
    // subfolders are still walked.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += it.nextFileInfo().size();
    return total;
}

// The result lines of an output (a find's facet lines left out).
int resultLines(const QByteArray &output)
{
    // Splitting "a\nb\n" gives "a", "b" and a trailing empty piece, and the empty piece is
    // skipped, so that output counts 2 lines.
    int lines = 0;
    for (const QByteArray &line : output.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            ++lines;
    return lines;
}

// recoll's own configuration in the work folder: the PDFs of the reference
// folder, French stems as ours, its index beside the configuration.
QString recollConfig(const QString &folder, const QString &work)
{
    // An empty return means recoll.conf could not be written, and benchSize then leaves recollq
    // out of the comparison.
    const QString config = work + u"/recoll"_s;
    QDir().mkpath(config);
    QFile conf(config + u"/recoll.conf"_s);
    if (!conf.open(QIODevice::WriteOnly))
        return {};
    conf.write("topdirs = " + QFile::encodeName(folder + u"/doc"_s) + "\n");
    conf.write("dbdir = " + QFile::encodeName(config + u"/xapiandb"_s) + "\n");
    conf.write("indexstemminglanguages = french\n");
    return config;
}

// One compared program. command is the fixed part of every call, and cacheHome is handed to
// runProcess for each of its runs. Each build has its own cache home, so the builds never share an
// index. recoll selects recollq's argument form. series holds the timings of the current query
// only, and lastOutput holds the output of its latest run.
struct Program {
    QString name;
    QStringList command; // the query's own arguments are appended
    QString cacheHome;
    bool recoll = false;
    Series series;
    QByteArray lastOutput;
};

struct Query {
    QString label;
    QStringList find;  // kelvane-query find's arguments
    QString recoll;    // recollq's query
};

// The ratio divides this program's median wall time by referenceMs, which is the compared
// program's median, so the compared program itself shows 1.00x; peakKb is turned into MB.
void printFigures(const char *what, const Series &series, double referenceMs)
{
    const double ms = median(series.ms);
    const double cpu = median(series.cpuMs);
    std::printf("  %-44s %8.0f ms %8.0f ms cpu %7.2fx %8.1f MB\n", what, ms, cpu, ms / referenceMs,
                double(series.peakKb) / 1024.0);
}

// Returns false at the first child process that fails; otherwise it returns false only when the
// two builds' outputs differed for some query.
bool benchSize(int size, int pdfs, int runs, const QString &bin, const QString &baseline)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"ref"_s);
    QDir().mkpath(folder);
    // The reference folder is written by this same program in a child started with --setup-find,
    // because writing PDFs needs a QGuiApplication and the --find path runs under a
    // QCoreApplication.
    const QString self = QFileInfo(u"/proc/self/exe"_s).symLinkTarget();
    if (!runProcess({self, u"--setup-find"_s, QString::number(size), QString::number(pdfs), folder}, folder,
                    u"/dev/null"_s, dir.path())
             .ok) {
        std::fprintf(stderr, "cannot write the reference folder of %d documents\n", size);
        return false;
    }
    std::printf("== %d documents, %d PDFs (%.1f MB database), %d interleaved runs\n", size, pdfs,
                double(QFileInfo(folder + u"/Referentiel.mdb"_s).size()) / 1048576.0, runs);

    // The order matters later: front() is always this build, programs[1] is the baseline when one
    // is given, and back() is recollq whenever it was added.
    std::vector<Program> programs;
    programs.push_back({u"kelvane-query find (this build)"_s, {bin + u"/kelvane-query"_s, u"find"_s},
                        dir.filePath(u"cache-now"_s), false, {}, {}});
    if (!baseline.isEmpty())
        programs.push_back({u"kelvane-query find (baseline)"_s, {baseline + u"/kelvane-query"_s, u"find"_s},
                            dir.filePath(u"cache-baseline"_s), false, {}, {}});
    const QString recollindex = findTool(u"recollindex"_s);
    const QString recollq = findTool(u"recollq"_s);
    // recollConfig is only called when both recoll tools were found; otherwise config stays empty.
    const QString config = recollindex.isEmpty() || recollq.isEmpty() ? QString() : recollConfig(folder, dir.path());
    if (!config.isEmpty())
        programs.push_back({u"recollq"_s, {recollq, u"-c"_s, config, u"-b"_s}, dir.path(), true, {}, {}});
    else
        std::printf("recollq is not installed: compared with the baseline build only\n");

    // Indexing, once each, before any query: the first call of each build
    // reads every PDF into its index and leaves what a later call finds
    // ready (the start-up cache, when that build writes one); recollindex
    // makes recoll's index.
    std::printf("  indexing %-35s %8s %11s %16s\n", "", "time", "cpu", "peak");
    for (const Program &program : programs) {
        const QStringList command = program.recoll ? QStringList{recollindex, u"-c"_s, config}
                                                   : program.command + QStringList{u"béton"_s};
        const Measure m = runProcess(command, folder, u"/dev/null"_s, program.cacheHome);
        if (!m.ok) {
            std::fprintf(stderr, "%s failed\n", qPrintable(command.first()));
            return false;
        }
        std::printf("  %-44s %8.0f ms %8.0f ms cpu %17.1f MB\n",
                    program.recoll ? "recollindex" : qPrintable(program.name), m.ms, m.cpuMs,
                    double(m.peakKb) / 1024.0);
    }

    // Sizes: each index against the text pdftotext writes of the same PDFs.
    const QString texts = dir.filePath(u"texts"_s);
    QDir().mkpath(texts);
    // If the pdftotext child fails, the size lines are skipped and the benchmark goes on.
    if (runProcess({self, u"--run-pdftotext"_s, folder, u"2"_s, texts}, folder, u"/dev/null"_s, dir.path()).ok) {
        const qint64 textBytes = folderBytes(texts);
        std::printf("  text (pdftotext): %.1f MB\n", double(textBytes) / 1e6);
        for (const Program &program : programs) {
            // recoll's index sits where recollConfig set dbdir; each build's index is looked for
            // under its own cache home.
            const qint64 bytes = folderBytes(program.recoll ? config + u"/xapiandb"_s
                                                            : program.cacheHome + u"/kelvane/fulltext"_s);
            std::printf("  index of %-35s %8.1f MB %6.2f x the text\n",
                        program.recoll ? "recollindex" : qPrintable(program.name), double(bytes) / 1e6,
                        double(bytes) / double(textBytes));
        }
    }

    // Selective searches: recollq is asked for as many results as our find writes.
    const QList<Query> queries = {
        {u"a rare word"_s, {kRarestWord}, kRarestWord},
        {u"two words"_s, {kRareWord, u"béton"_s}, kRareWord + u" béton"_s},
        {u"a 10-line result"_s, {u"--limit"_s, u"10"_s, u"béton"_s}, u"béton"_s},
    };
    // same stays true when there is no baseline, because only the build-against-baseline
    // comparison can clear it.
    bool same = true;
    for (const Query &query : queries) {
        // Timings are reset per query, so each median covers a single query.
        for (Program &program : programs)
            program.series = {};
        // count is -1 until this build's first run of the query sets it.
        int count = -1;
        for (int run = 0; run < runs; ++run) {
            for (std::size_t step = 0; step < programs.size(); ++step) {
                // The starting program rotates with each run to spread order effects: with three
                // programs, run 0 goes 0,1,2 and run 1 goes 1,2,0. This build is index 0, so in
                // run 0 it always precedes recollq and count is set first.
                Program &program = programs[(std::size_t(run) + step) % programs.size()];
                if (program.recoll && count < 0)
                    continue; // its count comes from our find's first run
                const QStringList arguments =
                    program.recoll ? QStringList{u"-n"_s, u"0-%1"_s.arg(count), query.recoll} : query.find;
                const QString out = dir.filePath(u"out.txt"_s);
                // Removed before each run, so contents never reads back an earlier program's
                // output.
                QFile::remove(out);
                const Measure m = runProcess(program.command + arguments, folder, out, program.cacheHome);
                if (!m.ok) {
                    std::fprintf(stderr, "%s failed\n", qPrintable(program.name));
                    return false;
                }
                program.series.add(m);
                program.lastOutput = contents(out);
                if (!program.recoll && count < 0)
                    count = resultLines(program.lastOutput);
            }
        }
        // The reference for ratios is recollq when present, otherwise the baseline, otherwise this
        // build itself.
        const Program &compared = programs.back().recoll ? programs.back()
            : baseline.isEmpty()                         ? programs.front()
                                                         : programs[1];
        const double reference = median(compared.series.ms);
        std::printf("  %s, « %s »: %d results%s\n", qPrintable(query.label), qPrintable(query.find.join(u' ')),
                    resultLines(programs.front().lastOutput),
                    programs.back().recoll
                        ? qPrintable(u" (recollq: %1)"_s.arg(resultLines(programs.back().lastOutput)))
                        : "");
        std::printf("  %-44s %11s %11s %8s %11s\n", "(medians)", "time", "cpu", "ratio", "peak");
        for (const Program &program : programs)
            printFigures(qPrintable(program.name), program.series, reference);
        if (!baseline.isEmpty()) {
            // Only the last run's output of each build is compared, byte for byte.
            const bool identical = programs[0].lastOutput == programs[1].lastOutput;
            std::printf("  outputs of this build and of the baseline: %s\n", identical ? "identical" : "DIFFER");
            same = same && identical;
        }
    }
    std::fflush(stdout);
    return same;
}

} // namespace

// The generator and the PDF text both use fixed seeds, so the same size and pdfs always give the
// same folder.
int setUpFindFolder(int size, int pdfs, const QString &folder)
{
    const fixtures::Referentiel referentiel = fixtures::generated(size, 42);
    QString error;
    if (!fixtures::writeReferentiel(folder + u"/Referentiel.mdb"_s, referentiel, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QDir().mkpath(folder + u"/doc"_s);
    QRandomGenerator random(2026);
    int written = 0;
    for (const QVariantMap &document : referentiel.documents) {
        const QString link = document.value(u"LienDoc"_s).toString();
        // The limit is checked before the link, and documents with an empty LienDoc are skipped
        // without counting toward pdfs.
        if (written >= pdfs)
            break;
        if (link.isEmpty())
            continue;
        // pdfs / 2 is tested first, so that PDF carries only kRarestWord, even when it also falls
        // on kRareEvery.
        const QString extra = written == pdfs / 2 ? kRarestWord
            : written % kRareEvery == 0          ? kRareWord
                                                 : QString();
        // Each PDF has two pages and is named after its link, inside doc/, as recollConfig's
        // topdirs expects.
        if (!writePdf(folder + u"/doc/"_s + link + u".pdf"_s, 2, random, extra))
            return 1;
        ++written;
    }
    return 0;
}

int findBench(const QStringList &args, const QString &binFolder)
{
    // Returns the value after the flag, or the fallback when the flag is missing or is the last
    // argument.
    const auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    };
    // A missing or non-numeric value gives 0, which std::max raises to 1.
    const int runs = std::max(1, option(u"--runs"_s, u"5"_s).toInt());
    const int pdfs = std::max(1, option(u"--pdfs"_s, u"2000"_s).toInt());
    const QString baseline = option(u"--baseline"_s, {});
    if (!baseline.isEmpty() && !QFileInfo(baseline + u"/kelvane-query"_s).isExecutable()) {
        std::fprintf(stderr, "no kelvane-query in %s\n", qPrintable(baseline));
        return 1;
    }
    bool ok = true;
    for (const QString &size : option(u"--sizes"_s, u"20000,100000"_s).split(u','))
        ok = benchSize(size.toInt(), pdfs, runs, binFolder, baseline) && ok;
    return ok ? 0 : 1;
}

} // namespace kelvane::bench
