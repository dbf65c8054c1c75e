// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFile.h"

#include "SafeWrite.h"
#include "TextFile.h"

#include "ledger/Failure.h"
#include "ledger/Integer.h"

namespace ledora::storage {

std::string dataFileText(const TaskClock &clock)
{
    // The task lines, then the index line and the stamp, each ended by CR LF; the room for all of it is taken
    // at once, so that the text of a long list is never moved while it grows.
    const TaskList &list = clock.list();
    const std::string index = std::to_string(list.selection());
    const std::string &stamp = clock.stamp();
    std::size_t size = index.size() + stamp.size() + 4;
    for (const std::string_view line : list.lines())
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string_view line : list.lines()) {
        text += line;
        text += "\r\n";
    }
    text += index;
    text += "\r\n";
    text += stamp;
    text += "\r\n";
    return text;
}

void takeDataFileLines(TextLines lines, TaskClock &clock)
{
    if (lines.empty())
        throw indexOutOfBounds(-1);
    clock.setStamp(std::string(lines.back()));
    lines.pop_back();

    if (lines.empty())
        throw indexOutOfBounds(-1);
    const auto index = parseIndexLine(lines.back());
    if (!index)
        throw invalidInteger(lines.back());
    lines.pop_back();

    clock.list().replaceAll(std::move(lines), *index);
}

void saveDataFile(const std::filesystem::path &path, const TaskClock &clock, FileSystem &fileSystem)
{
    writeTextFile(path, dataFileText(clock), fileSystem);
}

std::optional<std::filesystem::path> keepUnloadedFile(const std::filesystem::path &path, FileSystem &fileSystem)
{
    if (!fileSystem.exists(path))
        return std::nullopt;
    const auto content = fileSystem.readAll(path);
    if (!content)
        throw Failure("Cannot create file " + pathText(path));
    if (content->empty())
        return std::nullopt;
    return writeFreshFile(path.parent_path() / unreadFileName, *content, path, fileSystem);
}

std::optional<std::filesystem::path> keepChangedDataFile(
    const std::filesystem::path &path, DiskVersion &known, FileSystem &fileSystem)
{
    if (!fileSystem.exists(path))
        return std::nullopt;
    // The file is compared piece by piece; only a file that changed is read whole, to be kept.
    const auto changed = known.differsOnDisk(path, fileSystem);
    if (!changed)
        throw Failure("Cannot create file " + pathText(path));
    if (!*changed)
        return std::nullopt;
    const auto content = fileSystem.readAll(path);
    if (!content)
        throw Failure("Cannot create file " + pathText(path));
    auto kept = writeFreshFile(path.parent_path() / changedFileName, *content, path, fileSystem);
    known.note(*content);
    return kept;
}

std::optional<std::filesystem::path> saveRescueFile(
    const TaskClock &clock, const std::vector<std::filesystem::path> &folders, FileSystem &fileSystem)
{
    const std::string text = dataFileText(clock);
    for (const auto &folder : folders) {
        try {
            // The rescue is as private as the data file it stands in for.
            return writeFreshFile(folder / rescueFileName, text, dataFileName, fileSystem);
        } catch (const Failure &) {
            // Try the next folder.
        }
    }
    return std::nullopt;
}

} // namespace ledora::storage
