// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-test-stalling-reader: stands in for kelvane-mdbreader and never
// finishes, so that only the import's time limit can end it, or ends in one
// of the ways the import must tell apart from an answer.
//
// It is called as the reader is (options, the last one the descriptor of the
// file) and takes what to do from the file's first word:
//   silent   says nothing;
//   partial  announces a database and sends only part of it;
//   lingers  gives a complete answer (an error) but does not exit;
//   trickles announces a database and sends it a byte every tenth of a
//            second: each read gets something, only the limit of the
//            whole run ends it;
//   crashes  ends by SIGSEGV without a word;
//   quits    ends with status 3 without a word.
// First it writes its process id to FILE.pid, for the test to check that it
// was killed and reaped.

#include "data/reader/ReaderProtocol.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    // The file's own name, from its descriptor, says where to write the pid.
    const char *last = argv[argc - 1];
    const std::size_t prefix = std::strlen(kelvane::reader::kFdOption);
    if (std::strncmp(last, kelvane::reader::kFdOption, prefix) != 0)
        return 2;
    const std::string link = "/proc/self/fd/" + std::string(last + prefix);
    char target[4096] = {};
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return 2;
    const std::string file(target, std::size_t(length));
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
    if (std::strcmp(word, "crashes") == 0)
        std::raise(SIGSEGV);
    if (std::strcmp(word, "quits") == 0)
        return 3;
    // A polite stop is not enough: the import must kill.
    std::signal(SIGTERM, SIG_IGN);

    if (std::strcmp(word, "partial") == 0)
        std::printf("%s %s 100000 0\nSQLite format 3", kelvane::reader::kMagic, kelvane::reader::kOk);
    else if (std::strcmp(word, "lingers") == 0)
        std::printf("%s %s %s stand-in\n", kelvane::reader::kMagic, kelvane::reader::kErr,
                    kelvane::reader::kDamaged);
    else if (std::strcmp(word, "trickles") == 0) {
        std::printf("%s %s 100000 0\n", kelvane::reader::kMagic, kelvane::reader::kOk);
        std::fflush(stdout);
        for (;;) {
            std::fputc('S', stdout);
            std::fflush(stdout);
            usleep(100 * 1000);
        }
    }
    std::fflush(stdout);
    for (;;)
        pause();
}
