// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Jet4Format.h"

namespace jet4::detail {

// Page 0: file signature, Jet 4 version, code page 1252, database key 0
// (pages not encrypted) and the General sort order.
Page headerPage();

} // namespace jet4::detail
