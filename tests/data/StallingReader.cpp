// kelvane-test-stalling-reader: stands in for kelvane-mdbreader and never
// finishes, so that only the import's time limit can end it.
//
// It is called as the reader is (options, then the file) and takes what to
// do from the file's first word:
//   silent   says nothing;
//   partial  announces a database and sends only part of it;
//   lingers  gives a complete answer (an error) but does not exit.
// Before stalling it writes its process id to FILE.pid, for the test to
// check that it was killed and reaped.

#include "ReaderProtocol.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string file = argv[argc - 1];
    char word[16] = {};
    if (std::FILE *in = std::fopen(file.c_str(), "rb")) {
        if (std::fscanf(in, "%15s", word) != 1)
            word[0] = '\0';
        std::fclose(in);
    }
    if (std::FILE *pid = std::fopen((file + ".pid").c_str(), "w")) {
        std::fprintf(pid, "%ld\n", static_cast<long>(getpid()));
        std::fclose(pid);
    }
    // A polite stop is not enough: the import must kill.
    std::signal(SIGTERM, SIG_IGN);

    if (std::strcmp(word, "partial") == 0)
        std::printf("%s %s 100000\nSQLite format 3", kelvane::reader::kMagic, kelvane::reader::kOk);
    else if (std::strcmp(word, "lingers") == 0)
        std::printf("%s %s %s stand-in\n", kelvane::reader::kMagic, kelvane::reader::kErr,
                    kelvane::reader::kDamaged);
    std::fflush(stdout);
    for (;;)
        pause();
}
