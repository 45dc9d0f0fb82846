#include "ApplicationIdentity.h"
#include "Translations.h"

#include <QCoreApplication>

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

} // namespace kelvane
