// SPDX-License-Identifier: GPL-3.0-or-later
// The export of the task list to a CSV file, and the options window whose characters shape it.
#include "Unit1.h"

#include "DialogsAndOpener.h"
#include "LDOptions.h"
#include "LocalText.h"

#include "storage/CsvExport.h"

#include <QDir>
#include <QFileInfo>

namespace ledora::ui {

void TMainForm::Action15Execute()
{
    if (m_optionsBox)
        m_services.dialogs.showModal(*m_optionsBox);
}

// The rows are taken before the dialog opens: a minute tick while it is open changes the list,
// not what is written.
void TMainForm::Action9Execute()
{
    const storage::ExportCharacters characters
        = m_optionsBox ? m_optionsBox->exportCharacters() : storage::ExportCharacters {};
    const std::vector<std::string> rows = storage::csvRows(m_ledger.list(), characters);
    const LocalDateTime today = m_services.clock.toLocal(m_services.clock.now());
    const SaveFileRequest request {
        tr("Quendral Ledora - Export to CSV"),
        tr("Comma Separated Variable|*.csv"),
        QStringLiteral("csv"),
        fromLocal8Bit(storage::defaultExportName(today)),
        m_exportFolder.isEmpty() ? QDir::currentPath() : m_exportFolder,
    };
    const std::optional<QString> chosen = m_services.dialogs.saveFile(this, request);
    if (!chosen)
        return;
    storage::writeCsvFile(toFilesystemPath(*chosen), rows, m_services.fileSystem);
    m_exportFolder = QFileInfo(*chosen).absolutePath();
}

} // namespace ledora::ui
