// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/DataFileLock.h"
#include "storage/FileSystem.h"
#include "storage/LockFiles.h"

#include <QString>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

namespace ledora::ui {
class DialogsAndOpener;
}

namespace ledora::app {

/// The desktop this copy runs on, as a copy elsewhere names it: the X display, the Wayland display, the
/// Windows session.
std::string desktopName();

/// The data file's one writer: a copy holds the data file's lock from before its first load to after its last
/// save, so that no other copy of the system, on another desktop, in another session or on another host,
/// writes the file meanwhile, and the "changed by another program" check and the rename that replaces the file
/// are never interleaved with another copy's. The single-instance test of a desktop decides who hands over;
/// this lock decides who may write.
///
/// Create it after the desktop claim and before anything reads the data file; keep it until after the save
/// at the end of the run.
class DataFileClaim final
{
public:
    DataFileClaim(ui::DialogsAndOpener &dialogs, storage::FileSystem &fileSystem, storage::LockFiles &lockFiles,
        std::string desktop);
    ~DataFileClaim();
    DataFileClaim(const DataFileClaim &) = delete;
    DataFileClaim &operator=(const DataFileClaim &) = delete;

    /// Runs once. True: the run goes on, with the lock held, or without one where no save of the run can
    /// write the data file (the error box then said why). False: the run ends at once with exit code 0,
    /// having read and written nothing, after a box that names the copy that holds the file, or says what
    /// lock could not be made where one is needed.
    bool claim(const std::filesystem::path &dataFile);
    /// Gives the lock up, after the last save.
    void release();
    /// Whether the lock is held now.
    bool held() const { return m_held != nullptr; }

private:
    ui::DialogsAndOpener &m_dialogs;
    storage::FileSystem &m_fileSystem;
    storage::LockFiles &m_lockFiles;
    std::string m_desktop;
    std::unique_ptr<storage::LockFiles::Held> m_held;
    QTimer m_refresh;
};

/// The box of a start that finds the data file held by another copy.
QString heldElsewhereNotice(const storage::DataFileLock &lock);
/// The error box of a start whose lock could not be made: what, why, and whether the run goes on without it.
QString notCreatedMessage(const storage::DataFileLock &lock);

} // namespace ledora::app
