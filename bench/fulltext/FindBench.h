// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// kelvane-query find as a user's script runs it: whole processes, timed
// from start to exit, on generated reference folders.
namespace kelvane::bench {

// --find [--runs N] [--pdfs P] [--baseline DIR] [--sizes 20000,100000]
// For each size: a generated database of that many documents and P PDFs
// that its first links name (the other links name no file, as in a real
// folder). First the indexing, timed once each: the text index and the
// start-up cache made by a first call of each build, and recollindex with
// a configuration of its own in the work folder. Then, interleaved run
// after run, each selective query (a rare word, two words, a 10-line
// result) searched by this build's kelvane-query, by the one in DIR (an
// earlier build, its helpers beside it) and by recollq when it is
// installed, asked for as many results as find writes. Medians of time and
// processor time, peak memory; the outputs of the two builds compared byte
// for byte.
int findBench(const QStringList &args, const QString &binFolder);

// The child that writes a reference folder (--setup-find SIZE PDFS FOLDER);
// needs a QGuiApplication.
int setUpFindFolder(int size, int pdfs, const QString &folder);

} // namespace kelvane::bench
