// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QIODevice;
class QString;

namespace kelvane {

// kelvane-query find TEXT: the quick search without the window. Brings the
// text index of the working directory's documents up to date (progress on
// errors when showProgress), then writes one UTF-8 line per document found,
// best first: CodeDoc;Réfdoc;IntituléDoc;page;extract, page and extract
// empty when only the document's fields matched. Fields are written as the
// export writes them (";" becomes ".,", CR "|", LF a blank). Files that
// could not be read are reported on errors; they do not change the result.
// With facets, the results are followed by one line per facet value:
// "# nature<TAB>label<TAB>count" by count (ties by label), then
// "# decade<TAB>first year<TAB>count" the most recent first; the value is
// empty for documents without a nature or a year, listed last.
// With limit >= 0, only the first limit documents are written (the facets
// still count every one found); negative: all.
// The documents are read from the start-up cache when it is valid, as the
// window reads them, else from the file; a start that read the file leaves
// a start-up cache for the next (without the catalogue trees, which the
// window builds and adds).
// A failed write of output makes it 1, noted for endProcess(), which tells it.
// An index that could not be brought up to date makes it 1 too, the results
// (perhaps partial) written all the same. retryDamaged: the PDFs recorded
// as damaged are read again.
int findCommand(const QString &text, QIODevice &output, QIODevice &errors, bool showProgress, bool facets = false,
                int limit = -1, bool retryDamaged = false);

// The same on the process's standard streams, with progress when the
// standard error is a terminal.
int findCommand(const QString &text, bool facets = false, int limit = -1, bool retryDamaged = false);

} // namespace kelvane
