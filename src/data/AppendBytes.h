// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

namespace kelvane {

// Appends bytes to a buffer that grows by doubling. Qt's own append takes
// the general insert path (aliasing checks, a call per piece), which costs
// several times the copy for the short captions the trees gather by the
// hundred thousand. The bytes must not lie in out.
inline void appendBytes(QByteArray &out, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    const qsizetype at = out.size();
    out.resize(at + bytes.size());
    std::memcpy(out.data() + at, bytes.data(), std::size_t(bytes.size()));
}

} // namespace kelvane
