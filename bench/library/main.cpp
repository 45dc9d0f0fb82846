// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison that tells what changed, at 100,000 documents: the two
// snapshots read from their files and compared, as an opening of a changed
// reference does off the window's thread. Goal: 50 ms for the comparison.
#include "library/SnapshotComparison.h"
#include "library/SnapshotFormat.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

using namespace Qt::StringLiterals;
using namespace kelvane::library;

namespace {

DocumentStates generate(int count, quint32 seed)
{
    std::mt19937 random(seed);
    DocumentStates documents;
    documents.reserve(count);
    for (int n = 0; n < count; ++n) {
        const QString code = u"DOC%1"_s.arg(n, 6, 10, QChar(u'0'));
        documents.append({code, u"NF P %1-%2"_s.arg(random() % 100).arg(random() % 1000),
                          u"Règles de calcul et de conception des ouvrages, partie %1 : béton armé"_s.arg(n),
                          QString::number(1950 + random() % 70), u"2016-03-%1T00:00:00"_s.arg(1 + random() % 28),
                          code.toLower(), QString::number(random(), 16)});
    }
    return documents;
}

// The processor time of this thread: the machine may be shared, and the
// wall-clock figure then says more about the neighbours than about us.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Count = 100'000;
    const DocumentStates before = generate(Count, 1);
    // The next version: one document in a hundred new, withdrawn, revised
    // or given another PDF.
    DocumentStates after = before;
    std::mt19937 random(2);
    for (int n = 0; n < Count / 100; ++n) {
        after[random() % after.size()].year = u"2026"_s;
        after[random() % after.size()].pdf = u"autre"_s;
        after.removeAt(random() % after.size());
        after.append({u"NEW%1"_s.arg(n), {}, u"Nouveau"_s, u"2026"_s, {}, {}, {}});
    }
    const QByteArray beforeFile = encodeSnapshot(before), afterFile = encodeSnapshot(after);

    std::vector<double> compare, compareCpu, read;
    qsizetype changes = 0;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        DocumentStates a, b;
        QString error;
        if (!decodeSnapshot(beforeFile, &a, &error) || !decodeSnapshot(afterFile, &b, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        read.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const double cpu = threadMs();
        changes = compareSnapshots(a, b).size();
        compareCpu.push_back(threadMs() - cpu);
        compare.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("documents            %d\n", Count);
    std::printf("snapshot file        %.1f MB\n", double(afterFile.size()) / 1e6);
    std::printf("changes found        %lld\n", qint64(changes));
    std::printf("read both snapshots  %.1f ms (median of 9)\n", median(read));
    std::printf("comparison           %.1f ms (median of 9, goal 50 ms)\n", median(compare));
    std::printf("comparison, CPU      %.1f ms (median of 9)\n", median(compareCpu));
    return 0;
}
