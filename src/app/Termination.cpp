// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Termination.h"

#include <QCoreApplication>
#include <QTimer>

namespace kelvane {

namespace {
bool pending = false;
}

void requestTermination()
{
    pending = true;
}

bool terminationPending()
{
    return pending;
}

void clearTermination()
{
    pending = false;
}

void scheduleTerminationCheck()
{
    // A quit made before exec() is lost, hence the flag and this check.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (pending)
            QCoreApplication::exit(0);
    });
}

} // namespace kelvane
