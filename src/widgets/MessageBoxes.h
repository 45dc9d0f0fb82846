// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace kelvane {

// A foreseen failure told to the user: plain box, no icon, one OK button,
// the program's title as caption.
void showMessage(QWidget *owner, const QString &text);

// The application's general error box, for errors a handler does not
// foresee (a database error): the error's own text.
void showErrorBox(QWidget *owner, const QString &text);

} // namespace kelvane
