// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-pdftext [--max-memory=BYTES] [--max-seconds=SECONDS] [--max-pages=N]
//                 [--max-page-bytes=BYTES] [--max-file-bytes=BYTES]
//
// Extracts the text of PDFs, page by page, with poppler (see
// PdfTextProtocol.h). PDFs come from anywhere and poppler is not safe on
// every damaged file, so it runs only here, in a process of its own, under
// memory and time limits, with an empty environment, and, once poppler is
// set up, in a sandbox where it can only read stdin and write stdout
// (ChildLimits.h, Sandbox.h).

#include "fulltext/pdftext/PdfTextProtocol.h"
#include "platform/child/ChildInput.h"
#include "platform/child/ChildLimits.h"
#include "platform/child/ChildOptions.h"
#include "platform/child/Sandbox.h"
#ifdef KELVANE_PROBE_OPEN
#include "platform/child/ProbeOpen.h"
#endif

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iconv.h>
#include <memory>
#include <string>
#include <vector>

using namespace kelvane::pdftext;

namespace {

struct Options {
    std::int64_t maxMemory = std::int64_t(1) * 1024 * 1024 * 1024;
    unsigned maxSeconds = 60;
    int maxPages = 2000;
    std::int64_t maxPageBytes = 1024 * 1024;
    int maxFileBytes = 256 * 1024 * 1024; // poppler takes a PDF's size as an int
    std::string probeOpen;                // test builds only (ProbeOpen.h)
};

// A week: beyond any file, and within what alarm() takes.
constexpr unsigned kMaxSecondsAllowed = 7 * 24 * 3600;

// False, with the reason, for a command line not fully understood: a limit
// misread would let poppler run without one.
bool parseOptions(int argc, char **argv, Options *options, std::string *error)
{
    kelvane::platform::ChildOptions parser;
    // Less than a few megabytes could not even hold poppler.
    parser.addInteger(kMaxMemoryOption, &options->maxMemory, std::int64_t(16) << 20, INT64_MAX);
    parser.addInteger(kMaxSecondsOption, &options->maxSeconds, 1u, kMaxSecondsAllowed);
    parser.addInteger(kMaxPagesOption, &options->maxPages, 1, INT_MAX);
    parser.addInteger(kMaxPageBytesOption, &options->maxPageBytes, std::int64_t(1), INT64_MAX);
    parser.addInteger(kMaxFileBytesOption, &options->maxFileBytes, 1, INT_MAX);
#ifdef KELVANE_PROBE_OPEN
    parser.addText(kelvane::platform::kProbeOpenOption, &options->probeOpen);
#endif
    return parser.parse(argc, argv, error);
}

void quietPoppler()
{
    poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
}

// A one-page PDF without text (poppler rebuilds its missing cross-reference
// table).
constexpr char kBlankPdf[] = "%PDF-1.4\n"
                             "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
                             "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>> endobj\n"
                             "3 0 obj <</Type /Page /Parent 2 0 R /MediaBox [0 0 10 10]>> endobj\n"
                             "trailer <</Root 1 0 R>>\n%%EOF\n";

// What poppler opens files for, done while it still can and kept for the
// process's life: its global settings, made with the first document and
// dropped with the last one, list poppler's data folders; the text comes
// out through iconv, whose UTF-16 converter the C library loads from a
// file and keeps while one is open. Left out: the CMaps of poppler-data,
// opened on demand for some CJK fonts; the sandbox refuses them and such
// text is lost.
struct PopplerSetUp {
    std::unique_ptr<poppler::document> document{
        poppler::document::load_from_raw_data(kBlankPdf, int(sizeof kBlankPdf - 1))};
    iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
    bool ok() const { return document && converter != iconv_t(-1); }
};

void writeAll(const char *data, std::size_t size)
{
    if (size > 0 && std::fwrite(data, 1, size, stdout) != size)
        std::_Exit(3); // the parent went away
}

void writeText(const std::string &text)
{
    writeAll(text.data(), text.size());
}

void answerError(const char *code, const std::string &detail)
{
    writeText(std::string(kMagic) + ' ' + kErr + ' ' + code + ' ' + detail + '\n');
    std::fflush(stdout);
}

// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
std::size_t utf8Cut(const std::vector<char> &text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

void extract(const std::vector<char> &pdf, const Options &options)
{
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf.data(), int(pdf.size())));
    if (!document) {
        answerError(kDamaged, "structure PDF illisible");
        return;
    }
    if (document->is_locked()) {
        answerError(kLocked, "document protégé par un mot de passe");
        return;
    }
    const int documentPages = std::max(0, document->pages());
    const int pages = std::min(documentPages, options.maxPages);
    writeText(std::string(kMagic) + ' ' + kPages + ' ' + std::to_string(pages) + ' ' + std::to_string(documentPages)
              + '\n');
    for (int i = 0; i < pages; ++i) {
        std::vector<char> text;
        if (std::unique_ptr<poppler::page> page(document->create_page(i)); page)
            text = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        const std::size_t size = utf8Cut(text, std::size_t(options.maxPageBytes));
        writeText(std::to_string(size) + '\n');
        writeAll(text.data(), size);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    namespace platform = kelvane::platform;
    Options options;
    if (std::string error; !parseOptions(argc, argv, &options, &error)) {
        answerError(kInternal, error);
        return 2;
    }
    // The time limit is per file (below).
    platform::applyChildLimits({options.maxMemory, 0});
    quietPoppler();
    const PopplerSetUp popplerSetUp;
    tzset(); // the C library reads the time zone file on poppler's first date
    if (!popplerSetUp.ok()) {
        answerError(kInternal, "poppler n'a pas pu être préparé");
        return 1;
    }
    if (std::string error; !platform::enterSandbox({1, 2}, &error)) {
        answerError(kInternal, error);
        return 1;
    }
#ifdef KELVANE_PROBE_OPEN
    if (!options.probeOpen.empty()) {
        answerError(kInternal, platform::probeOpen(options.probeOpen.c_str()));
        return 0;
    }
#endif

    char line[32];
    std::vector<char> pdf;
    while (std::fgets(line, sizeof line, stdin)) {
        char *end = nullptr;
        const long long size = std::strtoll(line, &end, 10);
        if (end == line || *end != '\n' || size < 0)
            return 2; // not our protocol
        if (size > options.maxFileBytes) {
            // Read and drop the bytes so that the next file still lines up.
            std::vector<char> sink(64 * 1024);
            for (long long left = size; left > 0; left -= std::int64_t(sink.size()))
                if (!kelvane::platform::readExactly(sink.data(),
                                                    std::size_t(std::min<long long>(left, std::int64_t(sink.size())))))
                    return 2;
            answerError(kTooBig, "fichier trop gros");
            continue;
        }
        pdf.resize(std::size_t(size));
        if (!kelvane::platform::readExactly(pdf.data(), pdf.size()))
            return 2;
        // A backstop per file: the parent keeps its own deadline.
        platform::limitNextTask(options.maxSeconds);
        extract(pdf, options);
        platform::limitNextTask(0);
    }
    return 0;
}
