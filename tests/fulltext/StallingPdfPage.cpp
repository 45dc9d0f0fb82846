// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-test-stalling-pdfpage: stands in for kelvane-pdfpage (see
// PdfPageProtocol.h). The "PDF" whose descriptor it is handed (--fd=N)
// starts with a line "WHAT PIDFILE", and the stand-in first writes to
// PIDFILE its process id, for the test to check that it was killed and
// reaped, and its arguments, one a line; then, for WHAT:
//   silent   reads the request and never answers;
//   unread   never reads its request;
//   crashes  ends by SIGSEGV without a word.
// It ignores SIGTERM: only a kill stops it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

[[noreturn]] void stallForever()
{
    for (;;)
        pause();
}

long readNumber()
{
    char line[32];
    return std::fgets(line, sizeof line, stdin) ? std::atol(line) : -1;
}

// The first line of the file behind fd, read from its start.
std::string firstLine(int fd)
{
    char bytes[4096] = {};
    const ssize_t got = ::pread(fd, bytes, sizeof bytes - 1, 0);
    if (got <= 0)
        return {};
    const char *end = std::strchr(bytes, '\n');
    return end ? std::string(bytes, std::size_t(end - bytes)) : std::string();
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGTERM, SIG_IGN);
    int fd = -1;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--fd=", 5) == 0)
            fd = std::atoi(argv[i] + 5);
    const std::string first = fd >= 0 ? firstLine(fd) : std::string();
    const std::size_t space = first.find(' ');
    if (space == std::string::npos)
        return 2;
    const std::string what = first.substr(0, space);
    // Whole or not at all, for a test that may look at any moment.
    const std::string pidFile = first.substr(space + 1);
    const std::string partial = pidFile + ".part";
    if (std::FILE *out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%ld\n", static_cast<long>(getpid()));
        for (int i = 1; i < argc; ++i)
            std::fprintf(out, "%s\n", argv[i]);
        if (std::fclose(out) == 0)
            std::rename(partial.c_str(), pidFile.c_str());
    }
    if (what == "crashes")
        std::raise(SIGSEGV);
    if (what == "unread")
        stallForever();
    readNumber(); // page
    readNumber(); // width
    readNumber(); // every page
    const long words = readNumber();
    char line[512];
    for (long i = 0; i < words; ++i) {
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
    }
    stallForever();
}
