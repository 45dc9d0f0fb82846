// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace kelvane::pdfpage {

// What drawing a page reads from the system once the PDF is in hand: the
// libraries and Qt's plugins (loaded on demand), the fonts a PDF may name
// without embedding them, fontconfig's settings and caches. The page
// drawer's sandbox lets it read these and nothing else; those absent on
// this system are left out when the sandbox is set.
std::vector<std::string> drawingReadablePaths();

} // namespace kelvane::pdfpage
