// Kelvane: the reference browser over Referentiel.mdb of the working directory.

#include "DatabaseError.h"
#include "Session.h"
#include "Translations.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Kelvane"_s);
    if (QApplication::organizationName().isEmpty())
        QApplication::setOrganizationName(u"Kelvane"_s);
    kelvane::installTranslations(app);

    kelvane::Session session;
    try {
        session.createDataModule();
    } catch (const kelvane::DatabaseError &error) {
        // No window has been shown: the program ends here.
        QMessageBox::critical(nullptr, u"Kelvane"_s, error.text());
        return 1;
    }
    session.showMainWindow();
    return app.exec();
}
