// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-test-helper-standin BEHAVIOUR: a child for the tests of
// HelperProcess. It first writes its process id on a line, for the test to
// check that it was reaped, then:
//   exit=N    ends with status N;
//   segv      ends by SIGSEGV;  abort  by abort();
//   stall     never ends;
//   closed    closes its output and never ends;
//   trickle   writes a byte every tenth of a second, without end;
//   unread    never reads its input and never ends;
//   echo      writes back the line it reads and ends;
//   describe  writes its open descriptors ("fds: 0 1 2 ..."), where its
//             standard error goes ("stderr: PATH") and the size of its
//             environment ("env: N"), and ends.
// Whatever never ends also ignores SIGTERM: only a kill stops it.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <unistd.h>

extern char **environ;

namespace {

[[noreturn]] void stallForever()
{
    for (;;)
        pause();
}

void describe()
{
    std::string fds = "fds:";
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(dir))
                fds += std::string(" ") + entry->d_name;
        }
        closedir(dir);
    }
    char target[4096] = {};
    const ssize_t length = readlink("/proc/self/fd/2", target, sizeof target - 1);
    int variables = 0;
    for (char **variable = environ; variable && *variable; ++variable)
        ++variables;
    std::printf("%s\nstderr: %s\nenv: %d\n", fds.c_str(), length > 0 ? target : "?", variables);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 100;
    const std::string behaviour = argv[1];
    std::printf("%ld\n", static_cast<long>(getpid()));
    std::fflush(stdout);
    if (behaviour.rfind("exit=", 0) == 0)
        return std::atoi(behaviour.c_str() + 5);
    if (behaviour == "segv")
        std::raise(SIGSEGV);
    if (behaviour == "abort")
        std::abort();
    if (behaviour == "echo") {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin))
            return 101;
        std::fputs(line, stdout);
        return 0;
    }
    if (behaviour == "describe") {
        describe();
        return 0;
    }

    std::signal(SIGTERM, SIG_IGN);
    if (behaviour == "closed")
        close(1);
    if (behaviour == "trickle") {
        for (;;) {
            if (write(1, "x", 1) < 0 && errno != EINTR)
                return 102;
            usleep(100 * 1000);
        }
    }
    if (behaviour == "stall" || behaviour == "closed" || behaviour == "unread")
        stallForever();
    return 103;
}
