// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindBench.h"

#include "Generated.h"
#include "GeneratedPdf.h"
#include "ProcessTiming.h"
#include "ReferentielSchema.h"

#include <QDir>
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

// Found in a few PDFs only: what a selective search asks for.
const QString kRareWord = u"zorglub"_s;
constexpr int kRareEvery = 200;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString inPath(const QString &program)
{
    for (const QString &dir : QString::fromLocal8Bit(qgetenv("PATH")).split(u':')) {
        const QString path = dir + u'/' + program;
        if (!dir.isEmpty() && QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

// recollq's own index of the folder's PDFs, made once: its configuration
// folder, or empty when recoll is not installed or failed.
QString recollIndex(const QString &folder, const QString &work)
{
    const QString recollindex = inPath(u"recollindex"_s);
    if (recollindex.isEmpty() || inPath(u"recollq"_s).isEmpty())
        return {};
    const QString config = work + u"/recoll"_s;
    QDir().mkpath(config);
    QFile conf(config + u"/recoll.conf"_s);
    if (!conf.open(QIODevice::WriteOnly))
        return {};
    conf.write("topdirs = " + QFile::encodeName(folder + u"/doc"_s) + "\n");
    conf.close();
    QProcess index;
    index.start(recollindex, {u"-c"_s, config});
    if (!index.waitForFinished(-1) || index.exitCode() != 0)
        return {};
    return config;
}

struct Program {
    QString name;
    QStringList command; // the word is appended
    QString cacheHome;
    Series series;
    QByteArray lastOutput;
};

bool benchSize(int size, int pdfs, int runs, const QString &bin, const QString &baseline)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"ref"_s);
    QDir().mkpath(folder);
    const QString self = QFileInfo(u"/proc/self/exe"_s).symLinkTarget();
    if (!runProcess({self, u"--setup-find"_s, QString::number(size), QString::number(pdfs), folder}, folder,
                    u"/dev/null"_s, dir.path())
             .ok) {
        std::fprintf(stderr, "cannot write the reference folder of %d documents\n", size);
        return false;
    }
    std::printf("== %d documents, %d PDFs (%.1f MB database), %d interleaved runs\n", size, pdfs,
                double(QFileInfo(folder + u"/Referentiel.mdb"_s).size()) / 1048576.0, runs);

    std::vector<Program> programs;
    programs.push_back({u"kelvane-query find (this build)"_s, {bin + u"/kelvane-query"_s, u"find"_s},
                        dir.filePath(u"cache-now"_s), {}, {}});
    if (!baseline.isEmpty())
        programs.push_back({u"kelvane-query find (baseline)"_s, {baseline + u"/kelvane-query"_s, u"find"_s},
                            dir.filePath(u"cache-baseline"_s), {}, {}});
    programs.push_back({u"kelvane-query find --limit 20 (this build)"_s,
                        {bin + u"/kelvane-query"_s, u"find"_s, u"--limit"_s, u"20"_s}, dir.filePath(u"cache-now"_s),
                        {}, {}});
    if (const QString config = recollIndex(folder, dir.path()); !config.isEmpty())
        programs.push_back({u"recollq"_s, {inPath(u"recollq"_s), u"-c"_s, config, u"-b"_s}, dir.path(), {}, {}});
    else
        std::printf("recollq is not installed: compared with the baseline build only\n");

    // The first call of each build reads every PDF into its index and
    // leaves what a later call finds ready (the start-up cache, when that
    // build writes one).
    for (const Program &program : programs) {
        const double started = now();
        if (!runProcess(program.command + QStringList{u"béton"_s}, folder, u"/dev/null"_s, program.cacheHome).ok) {
            std::fprintf(stderr, "%s failed\n", qPrintable(program.name));
            return false;
        }
        std::printf("  first call, %-44s %8.0f ms\n", qPrintable(program.name), now() - started);
    }

    bool same = true;
    const QStringList words = {kRareWord, u"charpente métallique"_s, u"béton"_s};
    for (const QString &word : words) {
        for (Program &program : programs)
            program.series = {};
        for (int run = 0; run < runs; ++run) {
            for (std::size_t step = 0; step < programs.size(); ++step) {
                Program &program = programs[(std::size_t(run) + step) % programs.size()];
                const QString out = dir.filePath(u"out.txt"_s);
                QFile::remove(out);
                const Measure m = runProcess(program.command + QStringList{word}, folder, out, program.cacheHome);
                if (!m.ok) {
                    std::fprintf(stderr, "%s failed\n", qPrintable(program.name));
                    return false;
                }
                program.series.add(m);
                program.lastOutput = contents(out);
            }
        }
        // Against recollq when there is one, else the baseline.
        const Program &compared = programs.back().name == u"recollq"_s ? programs.back()
            : baseline.isEmpty()                                      ? programs.front()
                                                                      : programs[1];
        const double reference = median(compared.series.ms);
        std::printf("  « %s »: %lld lines\n", qPrintable(word),
                    static_cast<long long>(programs.front().lastOutput.count('\n')));
        constexpr int Width = 46;
        printHeading(Width);
        for (const Program &program : programs)
            printLine(Width, qPrintable(u"  "_s + program.name), program.series, reference);
        if (!baseline.isEmpty()) {
            const bool identical = programs[0].lastOutput == programs[1].lastOutput;
            std::printf("  outputs of this build and of the baseline: %s\n", identical ? "identical" : "DIFFER");
            same = same && identical;
        }
    }
    std::fflush(stdout);
    return same;
}

} // namespace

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
        if (written >= pdfs)
            break;
        if (link.isEmpty())
            continue;
        const QString extra = written % kRareEvery == 0 ? kRareWord : QString();
        if (!writePdf(folder + u"/doc/"_s + link + u".pdf"_s, 2, random, extra))
            return 1;
        ++written;
    }
    return 0;
}

int findBench(const QStringList &args, const QString &binFolder)
{
    const auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    };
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
