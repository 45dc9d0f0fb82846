// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for kelvane-mdbreader beside a test program: holds the reading
// back until the test lets it go, then becomes the real reader with the same
// options and descriptors. The test lets it go by creating FILE.go beside
// the database file; it gives up after 30 s (and reads all the same), so
// that a failed test does not leave it behind.

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    // The database's own name, from the descriptor the last option gives.
    const char *last = argv[argc - 1];
    const char *option = "--fd=";
    if (std::strncmp(last, option, std::strlen(option)) != 0)
        return 2;
    const std::string link = "/proc/self/fd/" + std::string(last + std::strlen(option));
    char target[4096] = {};
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return 2;
    const std::string released = std::string(target, std::size_t(length)) + ".go";
    for (int waited = 0; waited < 3000; ++waited) {
        struct stat info { };
        if (stat(released.c_str(), &info) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    argv[0] = const_cast<char *>(KELVANE_REAL_READER);
    execv(KELVANE_REAL_READER, argv);
    return 127;
}
