// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace ledora::ui {

// What the export's save dialog is asked for.
struct SaveFileRequest
{
    QString title;
    QString fileType; // "Comma Separated Variable|*.csv": shown name and pattern
    QString defaultExtension;
    QString proposedName;
    QString startFolder;
};

// Everything that would stop a test in a modal loop, or reach outside the program, goes
// through here; tests replace it.
class DialogsAndOpener
{
public:
    virtual ~DialogsAndOpener() = default;
    // The information box: caption "Information", information icon, one OK button.
    virtual void information(QWidget *owner, const QString &text) = 0;
    // The standard error box: caption "Quendral Ledora", error icon, one OK button.
    virtual void error(const QString &text) = 0;
    // Shows one of the program's windows modally and returns when it is closed.
    virtual void showModal(QDialog &window) = 0;
    // The save dialog; the chosen file, or nothing when the user cancelled.
    virtual std::optional<QString> saveFile(QWidget *owner, const SaveFileRequest &request) = 0;
    // Hands a document (a name relative to the working directory), a web address or an e-mail
    // link to the desktop's opener; what the desktop makes of it is the desktop's affair.
    virtual void open(QWidget *owner, const QString &target) = 0;
};

// Opens a document of the program's docs/ folder (a file name such as "Help.htm") when that file
// exists; returns false, having opened nothing, when it does not.
bool openHelpDocument(DialogsAndOpener &dialogs, QWidget *owner, const QString &fileName);

// The real, modal boxes and dialogs and the desktop's opener.
class QtDialogsAndOpener final : public DialogsAndOpener
{
public:
    void information(QWidget *owner, const QString &text) override;
    void error(const QString &text) override;
    void showModal(QDialog &window) override;
    std::optional<QString> saveFile(QWidget *owner, const SaveFileRequest &request) override;
    void open(QWidget *owner, const QString &target) override;
};

} // namespace ledora::ui
