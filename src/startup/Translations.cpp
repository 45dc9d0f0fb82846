// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace kelvane {

bool installTranslations(QCoreApplication &app)
{
    // The interface is French whatever the desktop's language.
    auto *translator = new QTranslator(&app);
    if (!translator->load(u"qtbase_fr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace kelvane
