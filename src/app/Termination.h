// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kelvane {

// A request to end the program made before the event loop runs (the terms
// refused during the first show of the main window). It stays pending and
// is honoured at the loop's first pass; the program then exits with code 0.
void requestTermination();
bool terminationPending();
void clearTermination();

// Queues, for the event loop's first pass, the check that ends the loop
// when a termination is pending. Call after the main window was shown.
void scheduleTerminationCheck();

} // namespace kelvane
