// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace kelvane::platform {

// For the tests of the sandbox only: the builds of the helpers made for them
// (built with KELVANE_PROBE_OPEN, never installed) take this option and,
// once in the sandbox, try to open the file named after it and answer with
// the outcome of probeOpen() instead of doing their work. The installed
// helpers do not know the option.
inline constexpr char kProbeOpenOption[] = "--probe-open=";

// "ouverture permise", or "ouverture refusée : " and the system's reason.
std::string probeOpen(const char *path);

} // namespace kelvane::platform
