// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QKeyEvent;
class QWidget;

namespace kelvane {

// What a picture or label that acts on a click needs to act from the
// keyboard too: it takes the focus with Tab, shows it, and takes Return,
// Enter and Space as a click.

// Makes the control a tab stop (the mouse does not give it the focus, so a
// click leaves no frame behind).
void makeKeyboardEntry(QWidget *control);

// Return, Enter or Space, without modifiers other than the keypad's.
bool isActivationKey(const QKeyEvent *event);

// Draws the focus frame inside the control's rectangle when it has the
// focus; called at the end of its paint event.
void paintFocusFrame(QWidget *control);

} // namespace kelvane
