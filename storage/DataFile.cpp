// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFile.h"

#include "SafeWrite.h"
#include "TextFile.h"

#include "ledger/Failure.h"
#include "ledger/Integer.h"

namespace ledora::storage {

std::string dataFileText(const TaskClock &clock)
{
    const TaskList &list = clock.list();
    // The text is made in one piece of its final size: a large list is not copied as the text grows.
    std::size_t size = clock.stamp().size() + 16;
    for (const auto &line : list.lines())
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto &line : list.lines()) {
        text += line;
        text += "\r\n";
    }
    text += std::to_string(list.selection());
    text += "\r\n";
    text += clock.stamp();
    text += "\r\n";
    return text;
}

void takeDataFileLines(std::vector<std::string> lines, TaskClock &clock)
{
    if (lines.empty())
        throw indexOutOfBounds(-1);
    clock.setStamp(std::move(lines.back()));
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
    const auto content = fileSystem.readAll(path);
    if (!content)
        throw Failure("Cannot create file " + pathText(path));
    if (!known.differs(*content))
        return std::nullopt;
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
