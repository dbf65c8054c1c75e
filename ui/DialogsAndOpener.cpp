// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogsAndOpener.h"

#include "ProductTitle.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace ledora::ui {
namespace {

bool isAddress(const QString &target)
{
    return target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"))
        || target.startsWith(QLatin1String("mailto:"));
}

} // namespace

bool openHelpDocument(DialogsAndOpener &dialogs, QWidget *owner, const QString &fileName)
{
    const QString document = QDir::toNativeSeparators(QStringLiteral("docs/") + fileName);
    if (!QFileInfo(document).isFile())
        return false;
    dialogs.open(owner, document);
    return true;
}

void QtDialogsAndOpener::information(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void QtDialogsAndOpener::error(const QString &text)
{
    // Owned by the application, not by a window: it also shows before any window exists.
    QMessageBox box(QMessageBox::Critical, productTitle(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void QtDialogsAndOpener::showModal(QDialog &window)
{
    window.exec();
}

std::optional<QString> QtDialogsAndOpener::saveFile(QWidget *owner, const SaveFileRequest &request)
{
    const auto bar = request.fileType.indexOf(QLatin1Char('|'));
    const QString filter
        = request.fileType.left(bar) + QStringLiteral(" (") + request.fileType.mid(bar + 1) + QLatin1Char(')');
    QFileDialog dialog(owner, request.title, request.startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setSizeGripEnabled(true);
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The desktop's opener, never a command line: no name or address can become a command.
void QtDialogsAndOpener::open(QWidget *, const QString &target)
{
    const QUrl url = isAddress(target) ? QUrl(target, QUrl::TolerantMode)
                                       : QUrl::fromLocalFile(QDir::current().absoluteFilePath(target));
    QDesktopServices::openUrl(url);
}

} // namespace ledora::ui
