// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/ApplicationIdentity.h"
#include "startup/Translations.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kelvane {

void setApplicationIdentity(const QString &applicationName)
{
    QCoreApplication::setOrganizationName(u"Kelvane"_s);
    QCoreApplication::setOrganizationDomain(u"kelvane.fr"_s);
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));

    installTranslations(*QCoreApplication::instance());
}

QString versionCaption()
{
    QStringList parts = QStringLiteral(KELVANE_VERSION).split(u'.');
    while (parts.size() < 4)
        parts.append(u"0"_s);
    return u"Version "_s + parts.join(u'.');
}

} // namespace kelvane
