// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child/ChildInput.h"

#include <cstdio>

namespace kelvane::platform {

bool readExactly(char *data, std::size_t size)
{
    while (size > 0) {
        const std::size_t got = std::fread(data, 1, size, stdin);
        if (got == 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

} // namespace kelvane::platform
