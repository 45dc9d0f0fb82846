// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-test-stalling-pdftext: stands in for kelvane-pdftext (see
// PdfTextProtocol.h), taking the same options and serving file after file.
// Each "PDF" it is handed starts with a line "WHAT PIDFILE", and the stand-in
// first writes its process id to PIDFILE, for the test to check that it was
// killed and reaped; then, for WHAT:
//   silent    reads the file and never answers;
//   trickles  announces one page of text and sends it a byte every tenth
//             of a second: each read gets something, only the file's own
//             time limit ends it;
//   unread    reads no further than that first line (the parent's write
//             then fills the pipe and blocks);
//   slow=MS   answers after MS milliseconds with one page holding its
//             process id, and waits for the next file;
//   dies      kills itself (SIGKILL) once the file is read;
//   floods=N:BYTES:TOTAL
//             announces N pages of a document of TOTAL pages and sends N
//             pages of BYTES bytes each ("flood " over and over), as fast
//             as the parent takes them.
// It ignores SIGTERM: only a kill stops it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Whole or not at all, for a test that may look at any moment.
void writePid(const std::string &path)
{
    const std::string partial = path + ".part";
    if (std::FILE *out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%ld\n", static_cast<long>(getpid()));
        if (std::fclose(out) == 0)
            std::rename(partial.c_str(), path.c_str());
    }
}

[[noreturn]] void stallForever()
{
    for (;;)
        pause();
}

} // namespace

int main()
{
    std::signal(SIGTERM, SIG_IGN);
    char sizeLine[32];
    while (std::fgets(sizeLine, sizeof sizeLine, stdin)) {
        const long size = std::atol(sizeLine);
        char first[512] = {};
        if (size <= 0 || !std::fgets(first, sizeof first, stdin))
            return 2;
        const std::string line(first);
        const std::size_t space = line.find(' ');
        const std::string what = line.substr(0, space);
        writePid(line.substr(space + 1, line.size() - space - 2));
        if (what == "unread")
            stallForever();
        std::vector<char> rest(std::size_t(size) - line.size());
        if (!rest.empty() && std::fread(rest.data(), 1, rest.size(), stdin) != rest.size())
            return 2;
        if (what == "silent")
            stallForever();
        if (what == "dies")
            raise(SIGKILL);
        if (what.rfind("floods=", 0) == 0) {
            long pages = 0, bytes = 0, total = 0;
            if (std::sscanf(what.c_str() + 7, "%ld:%ld:%ld", &pages, &bytes, &total) != 3 || pages < 0 || bytes < 0)
                return 2;
            std::printf("KELVANE-PDF 1 PAGES %ld %ld\n", pages, total);
            std::string page;
            while (long(page.size()) < bytes)
                page += "flood ";
            page.resize(std::size_t(bytes));
            for (long i = 0; i < pages; ++i) {
                std::printf("%ld\n", bytes);
                if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size())
                    return 3; // the parent had enough
            }
            std::fflush(stdout);
            continue;
        }
        if (what == "trickles") {
            std::printf("KELVANE-PDF 1 PAGES 1\n1000\n");
            std::fflush(stdout);
            for (;;) {
                std::fputc('x', stdout);
                std::fflush(stdout);
                usleep(100 * 1000);
            }
        }
        if (what.rfind("slow=", 0) != 0)
            return 2;
        usleep(useconds_t(std::atoi(what.c_str() + 5)) * 1000);
        const std::string pid = std::to_string(getpid());
        std::printf("KELVANE-PDF 1 PAGES 1\n%zu\n%s", pid.size(), pid.c_str());
        std::fflush(stdout);
    }
    return 0;
}
