#include "ApplicationIdentity.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace kelvane {

void setApplicationIdentity(const QString &applicationName)
{
    QCoreApplication::setOrganizationName(u"Kelvane"_s);
    QCoreApplication::setOrganizationDomain(u"kelvane.fr"_s);
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));

    // The interface is French whatever the user's locale, Qt's own texts too.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(u"qtbase_fr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace kelvane
