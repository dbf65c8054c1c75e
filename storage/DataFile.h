// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskVersion.h"
#include "FileSystem.h"
#include "KeptFiles.h"
#include "TextFile.h"

#include "ledger/Failure.h"
#include "ledger/TaskClock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ledora::storage {

// The data file carries the whole working state between runs:
//   the task lines in list order, then the index line (the active line's index, -1 for none),
//   then the stamp line (the last-update stamp, empty when the clock is stopped),
// each followed by CR LF. A file with no tasks and the clock stopped is "-1\r\n\r\n".
inline const std::filesystem::path dataFileName = "lddata.txt";

// The data file's text, handed to a write in pieces of about 64 KiB, so that a long list is never held a
// second time as one text: of the clock's state as it stands when the text is written, or of a state given in
// its parts (the lines in list order, the selection index and the stamp).
class DataFileText final : public TextPieces
{
public:
    // How the pieces of a long list are made: on a thread of their own while the write takes them, so that a save
    // formats and writes at once; or one after the other as they are taken, where what takes them only reads them
    // (the print of a state), and a thread would cost more than it saves.
    enum class Making { Alongside, AsTaken };

    explicit DataFileText(const TaskClock &clock, Making making = Making::Alongside)
        : m_clock(&clock)
        , m_making(making)
    { }
    DataFileText(
        const TextLines &lines, std::int64_t selection, std::string_view stamp, Making making = Making::Alongside)
        : m_lines(&lines)
        , m_selection(selection)
        , m_stamp(stamp)
        , m_making(making)
    { }
    bool writeTo(const std::function<bool(std::string_view)> &put) const override;

    struct State
    {
        const TextLines &lines;
        std::int64_t selection;
        std::string_view stamp;
    };

private:
    State state() const;

    const TaskClock *m_clock = nullptr;
    const TextLines *m_lines = nullptr;
    std::int64_t m_selection = -1;
    std::string_view m_stamp;
    Making m_making = Making::Alongside;
};

// The same text whole.
std::string dataFileText(const TaskClock &clock);

// Takes the lines read from a data file into the clock: the last line becomes the stamp,
// the one before it the selection index, and the rest the task list, sorted in one step,
// with the selection following the indexed line. Fails like the load of the file does:
// "List index out of bounds (-1)" for a file of fewer than two lines (after taking the stamp
// when there is one), "'%s' is not a valid integer value" for an index line that is not one;
// whatever was taken before the failure stays taken.
void takeDataFileLines(TextLines lines, TaskClock &clock);

// What a load finds in the data file, read and put in order apart from the clock that takes it, so that
// the start can read it on another thread while the window is being made.
struct DataFileContent
{
    DiskVersion onDisk; // the bytes read, or that the file could not be read
    std::optional<std::string> stamp; // taken even where the rest fails, as the load takes it
    std::optional<Failure> failure; // why the load fails, once the stamp is taken
    TaskList::OrderedLines lines;
    // Where the load does not fail: the print of the state that taking the content leaves (statePrint), made on the
    // reading thread so that a journal's base costs the taking thread nothing.
    std::string statePrint;
};

// Reads the data file once, for its lines and the print of its bytes, and parses and orders them as
// takeDataFileLines does. A failure of the load ("Cannot open file %s" among them, and tooLargeToLoad for a
// file whose lines do not fit in memory) is carried, not thrown.
DataFileContent readDataFile(const std::filesystem::path &path, FileSystem &fileSystem, const Collation &collation);

// The failure of a load that ran out of memory (a damaged file of many gigabytes, a large file under a
// memory limit): "Not enough memory to load file %s".
Failure tooLargeToLoad(const std::filesystem::path &path);

// Takes what was read into the clock as takeDataFileLines takes the lines, with the same failures.
void takeDataFile(DataFileContent content, TaskClock &clock);

void saveDataFile(const std::filesystem::path &path, const TaskClock &clock, FileSystem &fileSystem);

// A data file that exists but could not be loaded still holds the user's tasks: before anything
// replaces it, its bytes are kept beside it as lddata.txt.unread (or the next free name, see
// writeFreshFile), whose name is returned. An empty file holds nothing to keep, and nothing is
// returned for it; a file that cannot even be read cannot be kept ("Cannot create file %s", the data
// file's name), nor may it be replaced.
std::optional<std::filesystem::path> keepUnloadedFile(const std::filesystem::path &path, FileSystem &fileSystem);

// Before a save replaces the data file: when the file on disk is not what this run last read or wrote
// (another program changed it, or made it where there was none), its bytes are kept beside it as
// lddata.txt.changed (or the next free name), whose name is returned, and `known` takes them as the
// version on disk. A file that exists but cannot be read fails with "Cannot create file %s", since
// replacing it could lose what it holds.
std::optional<std::filesystem::path> keepChangedDataFile(
    const std::filesystem::path &path, DiskVersion &known, FileSystem &fileSystem);

// A save over the data file that keeps first, as keepChangedDataFile does, a version that another program
// wrote: writes the text as writeTextFile does, while the file on disk is compared with `known` alongside
// (on a thread of its own where the file system allows); a version that changed is kept before the new file
// takes its place, and its name is left in `kept`, also where the write then fails. The failures are those of
// keepChangedDataFile followed by writeTextFile, the first of them passed on. `beforeReplace`, where given, runs
// after that comparison and before the old file goes, as writeTextFile's step does.
void writeDataFileKeepingChanged(const std::filesystem::path &path, const TextPieces &text, DiskVersion &known,
    FileSystem &fileSystem, std::optional<std::filesystem::path> &kept,
    const std::function<void()> &beforeReplace = {});

// Keeps the state of a run whose save failed: writes it as lddata.txt.unsaved into the first
// folder that takes it, under a name that no earlier rescue file has. Returns the file written,
// or nothing when no folder took it.
std::optional<std::filesystem::path> saveRescueFile(
    const TaskClock &clock, const std::vector<std::filesystem::path> &folders, FileSystem &fileSystem);

} // namespace ledora::storage
