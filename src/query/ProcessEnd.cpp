// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/ProcessEnd.h"

#include "grid/FileError.h"
#include "startup/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

std::optional<int> outputError; // the first failure's error number

} // namespace

void noteOutputError(int errorNumber)
{
    if (!outputError)
        outputError = errorNumber;
}

void endProcess(int code)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        noteOutputError(errno);
    if (outputError) {
        printError(u"Écriture impossible sur la sortie standard (%1)."_s.arg(fileErrorText(*outputError)));
        if (code == 0)
            code = 1;
    }
    std::fflush(stderr);
    _exit(code);
}

} // namespace kelvane
