// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HelperExecutable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kelvane {

QString helperExecutablePath(const QString &name)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = programDir + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(programDir + u"/../libexec/kelvane/"_s + name);
}

} // namespace kelvane
