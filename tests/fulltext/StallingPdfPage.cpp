// kelvane-test-stalling-pdfpage: stands in for kelvane-pdfpage (see
// PdfPageProtocol.h). The "PDF" it is handed starts with a line
// "WHAT PIDFILE", and the stand-in first writes to PIDFILE its process id,
// for the test to check that it was killed and reaped, and its arguments,
// one a line; then, for WHAT:
//   silent   reads the request and never answers;
//   unread   reads no further than that first line;
//   crashes  ends by SIGSEGV without a word.
// It ignores SIGTERM: only a kill stops it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGTERM, SIG_IGN);
    readNumber(); // page
    readNumber(); // width
    const long words = readNumber();
    char line[512];
    for (long i = 0; i < words; ++i) {
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
    }
    const long size = readNumber();
    if (size <= 0 || !std::fgets(line, sizeof line, stdin))
        return 2;
    const std::string first(line);
    const std::size_t space = first.find(' ');
    const std::string what = first.substr(0, space);
    // Whole or not at all, for a test that may look at any moment.
    const std::string pidFile = first.substr(space + 1, first.size() - space - 2);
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
    for (long left = size - long(first.size()); left > 0; --left) {
        if (std::fgetc(stdin) == EOF)
            return 2;
    }
    stallForever();
}
