// SPDX-License-Identifier: GPL-3.0-or-later
// The quick search's text index against pdftotext, and its latency.
//
//   kelvane-bench-fulltext [--pdfs N] [--pages P] [--rounds R] [--documents D] [--latency-only]
//   kelvane-bench-fulltext --find [--runs N] [--pdfs P] [--baseline DIR] [--sizes 20000,100000]
//
// With --find, only kelvane-query find, whole processes (FindBench.h).
//
// 1. Indexing throughput: N generated PDFs of P pages each, indexed from an
//    empty cache by updateIndex (two extractor processes), against
//    pdftotext run on every file one after the other, and two at a time.
//    Each measure is a child process of its own (this program with --run-*),
//    timed from start to exit; rounds interleave the three, medians shown.
// 2. The index's size against the size of the text pdftotext writes.
// 3. Quick-search latency per keystroke at D documents (generated fields;
//    one page of text per document written straight into an index),
//    with and without the text index, asking for 200 extracts as the
//    window does: median and worst keystroke, and the first keystroke after
//    the search object is made (nothing read from the index yet). The
//    index's size and the time it took to write are shown with it.
#include "FindBench.h"
#include "fulltext/IndexUpdate.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/TextIndex.h"
#include "Generated.h"
#include "GeneratedPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;
using kelvane::bench::paragraph;
using kelvane::bench::writePdf;

namespace {

double peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double childrenPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QStringList pdfFiles(const QString &folder)
{
    QStringList files;
    for (const QString &name : QDir(folder + u"/doc"_s).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name))
        files.append(folder + u"/doc/"_s + name);
    return files;
}

// --run-index FOLDER: indexes every PDF of FOLDER/doc into the cache the
// environment names. Prints the peak memory of this process and of its
// extractors.
int runIndex(const QString &folder)
{
    QStringList links;
    for (const QString &file : pdfFiles(folder))
        links.append(QFileInfo(file).completeBaseName());
    const IndexSummary summary = updateIndex(folder, links, TextIndex::pathFor(folder));
    if (!summary.error.isEmpty() || summary.damaged > 0 || summary.read != links.size()) {
        std::fprintf(stderr, "index: %s (%d read, %d damaged)\n", qPrintable(summary.error), summary.read,
                     summary.damaged);
        return 1;
    }
    std::printf("%.1f %.1f\n", peakMegabytes(), childrenPeakMegabytes());
    return 0;
}

// --run-pdftotext FOLDER PARALLEL: pdftotext on every PDF of FOLDER/doc,
// PARALLEL processes at a time. Prints the peak memory of one pdftotext.
int runPdftotext(const QString &folder, int parallel, const QString &textFolder)
{
    const QStringList files = pdfFiles(folder);
    std::vector<std::unique_ptr<QProcess>> running;
    qsizetype next = 0;
    while (next < files.size() || !running.empty()) {
        while (next < files.size() && int(running.size()) < parallel) {
            auto process = std::make_unique<QProcess>();
            const QString out = textFolder.isEmpty()
                ? u"/dev/null"_s
                : textFolder + u'/' + QFileInfo(files.at(next)).completeBaseName() + u".txt"_s;
            process->start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, files.at(next), out});
            if (!process->waitForStarted()) {
                std::fprintf(stderr, "pdftotext cannot be started\n");
                return 1;
            }
            running.push_back(std::move(process));
            ++next;
        }
        running.front()->waitForFinished(-1);
        running.erase(running.begin());
    }
    std::printf("0 %.1f\n", childrenPeakMegabytes());
    return 0;
}

struct Measure {
    double ms = 0;
    double peakSelf = 0;
    double peakChildren = 0;
};

Measure measure(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(-1);
    Measure m;
    m.ms = double(timer.nsecsElapsed()) / 1e6;
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(arguments.join(u' ')),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    const QList<QByteArray> peaks = process.readAllStandardOutput().trimmed().split(' ');
    m.peakSelf = peaks.value(0).toDouble();
    m.peakChildren = peaks.value(1).toDouble();
    return m;
}

// The time this thread used the processor, in milliseconds: on a machine
// shared with other work, the part of the latency that is the search's own.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

qint64 folderBytes(const QString &folder, const QString &pattern)
{
    qint64 total = 0;
    for (const QFileInfo &info : QDir(folder).entryInfoList({pattern}, QDir::Files))
        total += info.size();
    return total;
}

void indexing(int pdfs, int pages, int rounds)
{
    QTemporaryDir work;
    const QString folder = work.filePath(u"ref"_s);
    QDir().mkpath(folder + u"/doc"_s);
    QRandomGenerator random(2026);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < pdfs; ++i)
        if (!writePdf(u"%1/doc/P%2.pdf"_s.arg(folder).arg(i, 5, 10, QChar(u'0')), pages, random))
            std::exit(1);
    const qint64 pdfBytes = folderBytes(folder + u"/doc"_s, u"*.pdf"_s);
    std::printf("Indexing %d PDFs of %d pages (%.1f MB of PDF, written in %.1f s), %d rounds, medians\n", pdfs,
                pages, double(pdfBytes) / 1e6, double(timer.elapsed()) / 1000, rounds);

    std::vector<double> ours, single, twice;
    Measure oursLast, singleLast;
    for (int round = 0; round < rounds; ++round) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString cache = work.filePath(u"cache%1"_s.arg(round));
        environment.insert(u"XDG_CACHE_HOME"_s, cache);
        oursLast = measure({u"--run-index"_s, folder}, environment);
        ours.push_back(oursLast.ms);
        singleLast = measure({u"--run-pdftotext"_s, folder, u"1"_s}, environment);
        single.push_back(singleLast.ms);
        twice.push_back(measure({u"--run-pdftotext"_s, folder, u"2"_s}, environment).ms);
    }
    const double pagesTotal = double(pdfs) * pages;
    auto line = [&](const char *name, double ms, const QString &peak) {
        std::printf("  %-36s %8.0f ms  %7.0f pages/s  %s\n", name, ms, pagesTotal / (ms / 1000), qPrintable(peak));
    };
    line("kelvane index (2 extractors)", median(ours),
         u"peak %1 MB + %2 MB per extractor"_s.arg(oursLast.peakSelf, 0, 'f', 1).arg(oursLast.peakChildren, 0, 'f', 1));
    line("pdftotext, one file after another", median(single),
         u"peak %1 MB per pdftotext"_s.arg(singleLast.peakChildren, 0, 'f', 1));
    line("pdftotext, two at a time", median(twice), QString());
    std::printf("  ratio pdftotext (one at a time) / kelvane: %.2f; pdftotext (two at a time) / kelvane: %.2f\n",
                median(single) / median(ours), median(twice) / median(ours));

    // Sizes: the text pdftotext writes, against the index of the last round.
    const QString texts = work.filePath(u"texts"_s);
    QDir().mkpath(texts);
    measure({u"--run-pdftotext"_s, folder, u"2"_s, texts}, QProcessEnvironment::systemEnvironment());
    const qint64 textBytes = folderBytes(texts, u"*.txt"_s);
    qputenv("XDG_CACHE_HOME", work.filePath(u"cache%1"_s.arg(rounds - 1)).toUtf8());
    const qint64 indexBytes = QFileInfo(TextIndex::pathFor(folder)).size();
    std::printf("Index size: %.2f MB for %.2f MB of text (pdftotext): %.2f x the text, %.2f x the PDFs\n",
                double(indexBytes) / 1e6, double(textBytes) / 1e6, double(indexBytes) / double(textBytes),
                double(indexBytes) / double(pdfBytes));
}

void latency(int documentCount)
{
    QTemporaryDir work;
    const fixtures::Referentiel referentiel = fixtures::generated(documentCount, 7);
    QList<Document> documents;
    for (const QVariantMap &row : referentiel.documents) {
        auto text = [&](const char16_t *name) { return row.value(QString::fromUtf16(name)).toString(); };
        documents.append({text(u"CodeDoc"), text(u"Réfdoc"), text(u"IntituléDoc"), text(u"ComplIntituleDoc"),
                          text(u"MotCles1"), text(u"MotCles2"), text(u"LienDoc")});
    }
    // One page of text per linked document, written straight into an index:
    // the latency depends on what the index holds, not on how it was read.
    const QString indexPath = work.filePath(u"index.sqlite"_s);
    QElapsedTimer timer;
    timer.start();
    const double buildCpuStart = threadCpuMs();
    qint64 textBytes = 0;
    {
        TextIndex index;
        if (!index.openForWriting(indexPath).ok || !index.beginBatch())
            std::exit(1);
        QRandomGenerator random(99);
        for (const Document &document : std::as_const(documents)) {
            if (document.link.isEmpty())
                continue;
            const QString page = paragraph(random, 150);
            textBytes += page.toUtf8().size();
            index.putFile(u"doc/"_s + document.link + u".pdf"_s, 1, 1, FileStatus::Indexed, {page});
        }
        index.commitBatch();
        index.checkpoint();
    }
    const double buildCpuMs = threadCpuMs() - buildCpuStart;
    const qint64 indexBytes = QFileInfo(indexPath).size();
    std::printf("\nQuick search at %lld documents (text index of one 150-word page each, %.1f MB for %.1f MB of text: "
                "%.2f x, built in %.1f s, %.1f s of processor)\n",
                qlonglong(documents.size()), double(indexBytes) / 1e6, double(textBytes) / 1e6,
                double(indexBytes) / double(textBytes), double(timer.elapsed()) / 1000, buildCpuMs / 1000);

    // Typed letter by letter, as in the window: the words before the last
    // one were asked for at earlier keystrokes. Each round starts from a new
    // search object, so nothing is reused from an earlier round; the first
    // keystroke of a round is the first search of that object.
    const QStringList phrases = {u"beton arme"_s, u"nf en 1992"_s, u"isolation thermique"_s, u"charpente"_s,
                                 u"fondations superficielles"_s, u"\"beton arme\" -acier"_s, u"zzz"_s};
    constexpr int kRounds = 5;
    constexpr int kExtracts = 200; // as QuickSearchPage asks
    for (const bool withText : {false, true}) {
        std::vector<std::vector<std::vector<double>>> times(std::size_t(phrases.size()));
        std::vector<qsizetype> found(std::size_t(phrases.size()));
        std::vector<double> firsts;
        std::vector<double> cpu;
        double buildMs = 0;
        for (int round = 0; round < kRounds; ++round) {
            timer.restart();
            QuickSearch search(documents, withText ? indexPath : work.filePath(u"none.sqlite"_s));
            buildMs = double(timer.nsecsElapsed()) / 1e6;
            for (qsizetype p = 0; p < phrases.size(); ++p) {
                const QString &phrase = phrases.at(p);
                times[std::size_t(p)].resize(std::size_t(phrase.size()));
                for (qsizetype length = 1; length <= phrase.size(); ++length) {
                    const QString typed = phrase.left(length);
                    const double cpuStart = threadCpuMs();
                    timer.restart();
                    found[std::size_t(p)] = search.find(typed, kExtracts).size();
                    const double ms = double(timer.nsecsElapsed()) / 1e6;
                    cpu.push_back(threadCpuMs() - cpuStart);
                    times[std::size_t(p)][std::size_t(length - 1)].push_back(ms);
                    if (p == 0 && length == 1)
                        firsts.push_back(ms);
                }
            }
        }
        std::printf("  %s (fields indexed in memory in %.0f ms); per keystroke, first %d extracts, median of %d:\n",
                    withText ? "fields and text" : "fields only", buildMs, kExtracts, kRounds);
        std::vector<double> all;
        for (qsizetype p = 0; p < phrases.size(); ++p) {
            QString timings;
            double worst = 0;
            for (const std::vector<double> &runs : times[std::size_t(p)]) {
                const double ms = median(runs);
                all.push_back(ms);
                worst = std::max(worst, ms);
                timings += QString::number(ms, 'f', 1) + u' ';
            }
            std::printf("    %-30s max %6.1f ms  (%s) %lld found\n", qPrintable(u'«' + phrases.at(p) + u'»'), worst,
                        qPrintable(timings.trimmed()), qlonglong(found[std::size_t(p)]));
        }
        std::printf("    all keystrokes: median %.1f ms, max %.1f ms; first keystroke after opening: median %.1f ms, "
                    "max %.1f ms\n",
                    median(all), *std::max_element(all.begin(), all.end()), median(firsts),
                    *std::max_element(firsts.begin(), firsts.end()));
        std::printf("    processor time of the search's thread per keystroke (all rounds): median %.1f ms, max %.1f ms\n",
                    median(cpu), *std::max_element(cpu.begin(), cpu.end()));
    }
}

int intOption(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    if (args.value(0) == u"--run-index"_s) {
        QCoreApplication app(argc, argv);
        return runIndex(args.value(1));
    }
    if (args.value(0) == u"--run-pdftotext"_s) {
        QCoreApplication app(argc, argv);
        return runPdftotext(args.value(1), args.value(2).toInt(), args.value(3));
    }
    if (args.value(0) == u"--find"_s) {
        QCoreApplication app(argc, argv);
        return kelvane::bench::findBench(args, QCoreApplication::applicationDirPath());
    }
    QGuiApplication app(argc, argv);
    if (args.value(0) == u"--setup-find"_s)
        return kelvane::bench::setUpFindFolder(args.value(1).toInt(), args.value(2).toInt(), args.value(3));
    if (!args.contains(u"--latency-only"_s))
        indexing(intOption(args, u"--pdfs"_s, 200), intOption(args, u"--pages"_s, 10),
                 intOption(args, u"--rounds"_s, 5));
    latency(intOption(args, u"--documents"_s, 100000));
    return 0;
}
