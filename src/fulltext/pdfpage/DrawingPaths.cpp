// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/pdfpage/DrawingPaths.h"

#include <cstdlib>

namespace kelvane::pdfpage {

std::vector<std::string> drawingReadablePaths()
{
    // /usr holds the libraries, Qt's plugins and the system's fonts;
    // /etc/localtime is read by Qt's first date.
    std::vector<std::string> paths{"/usr",
                                   "/lib",
                                   "/lib64",
                                   "/lib32",
                                   "/libx32",
                                   "/etc/fonts",
                                   "/etc/ld.so.cache",
                                   "/etc/localtime",
                                   "/var/cache/fontconfig",
                                   "/usr/local/share/fonts"};
    // The user's fonts and fontconfig cache, for an environment that names
    // a home. The preview starts the drawer with none, and fontconfig then
    // reads only the system's folders.
    if (const char *home = std::getenv("HOME"); home && *home == '/') {
        const std::string base(home);
        for (const char *below : {"/.local/share/fonts", "/.fonts", "/.cache/fontconfig"})
            paths.push_back(base + below);
    }
    return paths;
}

} // namespace kelvane::pdfpage
