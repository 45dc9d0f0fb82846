// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child/ProbeAction.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvane::platform {

namespace {

std::string outcome(bool done)
{
    return done ? std::string("permis") : std::string("refusé : ") + std::strerror(errno);
}

bool openAndClose(const char *path, int flags)
{
    const int fd = ::open(path, flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool listFolder(const char *path)
{
    DIR *folder = ::opendir(path);
    if (!folder)
        return false;
    errno = 0;
    const bool listed = ::readdir(folder) != nullptr;
    const int reason = errno;
    ::closedir(folder);
    errno = reason;
    return listed;
}

bool connectLocal(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return connected;
}

bool forkAndReap()
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return true;
}

bool runThread()
{
    pthread_t thread{};
    const int failed = pthread_create(
        &thread, nullptr, [](void *) -> void * { return nullptr; }, nullptr);
    if (failed != 0) {
        errno = failed;
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

bool attach(pid_t pid)
{
    if (::ptrace(PTRACE_ATTACH, pid, nullptr, nullptr) != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    return true;
}

} // namespace

std::string probeAction(const std::string &request)
{
    const std::size_t colon = request.find(':');
    if (colon == std::string::npos)
        return "action inconnue";
    const std::string action = request.substr(0, colon);
    const std::string argument = request.substr(colon + 1);
    const char *path = argument.c_str();
    const int number = std::atoi(path);
    struct stat info { };

    if (action == "open")
        return outcome(openAndClose(path, O_RDONLY));
    if (action == "list")
        return outcome(listFolder(path));
    if (action == "create")
        return outcome(openAndClose(path, O_WRONLY | O_CREAT | O_EXCL));
    if (action == "write")
        return outcome(openAndClose(path, O_WRONLY));
    if (action == "mkdir")
        return outcome(::mkdir(path, 0700) == 0);
    if (action == "unlink")
        return outcome(::unlink(path) == 0);
    if (action == "rename")
        return outcome(::rename(path, (argument + ".renamed").c_str()) == 0);
    if (action == "chmod")
        return outcome(::chmod(path, 0666) == 0);
    if (action == "stat")
        return outcome(::stat(path, &info) == 0);
    if (action == "statat")
        return outcome(::fstatat(AT_FDCWD, path, &info, AT_EMPTY_PATH) == 0);
    if (action == "fstat")
        return outcome(::fstat(number, &info) == 0);
    if (action == "connect")
        return outcome(connectLocal(number));
    if (action == "exec") {
        char *const arguments[] = {const_cast<char *>(path), nullptr};
        ::execv(path, arguments);
        return outcome(false); // execv returns only when refused
    }
    if (action == "fork")
        return outcome(forkAndReap());
    if (action == "thread")
        return outcome(runThread());
    if (action == "ptrace")
        return outcome(attach(pid_t(number)));
    if (action == "kill")
        return outcome(::kill(pid_t(number), 0) == 0);
    return "action inconnue";
}

} // namespace kelvane::platform
