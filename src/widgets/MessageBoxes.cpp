// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MessageBoxes.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace kelvane {

void showMessage(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, u"Kelvane"_s, text, QMessageBox::Ok, owner);
    box.exec();
}

void showErrorBox(QWidget *owner, const QString &text)
{
    QMessageBox::critical(owner, u"Kelvane"_s, text);
}

} // namespace kelvane
