// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-test-sandbox-probe REQUEST: enters the sandbox that the database
// reader and the text extractor enter (enterSandbox(), Sandbox.h), the
// same way, then does what REQUEST asks (ProbeAction.h) and writes the
// outcome on a line. The filter is the real one; only the work after it
// is left out.
#include "platform/child/ProbeAction.h"
#include "platform/child/Sandbox.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    if (std::string error; !kelvane::platform::enterSandbox({1, 2}, &error)) {
        std::printf("pas de bac à sable : %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", kelvane::platform::probeAction(argv[1]).c_str());
    return 0;
}
