// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What assistive technology (a screen reader, through AT-SPI on Linux or UI Automation on
// Windows) learns of the program's own controls beyond what Qt tells of its widgets: the status
// panels as named texts whose changes are announced, the status bar as one, the About window's
// link labels as links, and the menu items with their commands' tooltips as descriptions.

#include <QString>

class QAction;
class QWidget;

namespace ledora::ui {

// Makes the interfaces above known to Qt; cheap and idempotent, called by the controls that
// need them before they are first asked for.
void installAccessibleInterfaces();

// A caption as a screen reader reads it: without the ampersand that marks the access key.
QString withoutAccessKey(const QString &caption);

// A field's name taken from the caption of the label before it: without the access key, the
// blanks around it and the colon at its end ("    Description: " names "Description").
QString nameFromLabel(const QString &caption);

// A menu item bound to `action` describes itself with this text (its command's tooltip).
void describeMenuItem(QAction *action, const QString &description);

// Tells assistive technology that the text a control shows changed from `before` to `after`.
void announceTextChange(QWidget *control, const QString &before, const QString &after);

} // namespace ledora::ui
