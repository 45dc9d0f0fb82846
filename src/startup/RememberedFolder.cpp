// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/RememberedFolder.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

const QString Key = u"referentiel/dossier"_s;

} // namespace

QString rememberedReferenceFolder()
{
    return QSettings().value(Key).toString();
}

void rememberReferenceFolder(const QString &folder)
{
    QSettings().setValue(Key, folder);
}

} // namespace kelvane
