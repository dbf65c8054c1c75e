// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include "ProductTitle.h"

#include <QMessageBox>

namespace ledora::ui {

void QtDialogs::information(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void QtDialogs::error(const QString &text)
{
    // Owned by the application, not by a window: it also shows before any window exists.
    QMessageBox box(QMessageBox::Critical, productTitle(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace ledora::ui
