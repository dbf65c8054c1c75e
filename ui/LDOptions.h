// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/OptionsFile.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ledora {
namespace storage {
class FileSystem;
}

namespace ui {

class DialogsAndOpener;

// The options window: the three export characters live in its edit fields, and the options
// file carries them from one run to the next. OK saves and closes, Cancel reads the file again
// and closes; the close box does neither.
class TOptionsBox final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOptionsBox)

public:
    // Builds the window and runs FormCreate, which reads the options file.
    TOptionsBox(DialogsAndOpener &dialogs, storage::FileSystem &fileSystem);

    // The export characters as the fields hold them now.
    storage::ExportCharacters exportCharacters() const;

    void FormCreate();
    void ReadOptions();
    void SaveOptions();
    void ResetDefaults();
    void tbOKClick();
    void tbCancelClick();
    void tbResetClick();
    void tbHelpClick();

    QLineEdit *DelimiterChar = nullptr;
    QLineEdit *DecimalChar = nullptr;
    QLineEdit *QuoteChar = nullptr;
    QPushButton *tbReset = nullptr;
    QPushButton *tbOK = nullptr;
    QPushButton *tbCancel = nullptr;
    QPushButton *tbHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setFields(const storage::ExportCharacters &characters);

    DialogsAndOpener &m_dialogs;
    storage::FileSystem &m_fileSystem;
    QGroupBox *m_group = nullptr;
};

} // namespace ui
} // namespace ledora
