// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFile.h"

#include "TextFile.h"

#include "ledger/Failure.h"
#include "ledger/Integer.h"

namespace ledora::storage {

std::string dataFileText(const TaskClock &clock)
{
    // The task lines, then the index line and the stamp.
    const TaskList &list = clock.list();
    std::string text = joinLines(list.lines());
    text += joinLines({ std::to_string(list.selection()), clock.stamp() });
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

void keepUnloadedFile(const std::filesystem::path &path, FileSystem &fileSystem)
{
    if (!fileSystem.exists(path))
        return;
    const auto content = fileSystem.readAll(path);
    if (!content)
        throw Failure("Cannot create file " + pathText(path));
    writeTextFile(path.parent_path() / unreadFileName, *content, fileSystem);
}

std::optional<std::filesystem::path> saveRescueFile(
    const TaskClock &clock, const std::vector<std::filesystem::path> &folders, FileSystem &fileSystem)
{
    const std::string text = dataFileText(clock);
    for (const auto &folder : folders) {
        const std::filesystem::path path = folder / rescueFileName;
        try {
            writeTextFile(path, text, fileSystem);
            return path;
        } catch (const Failure &) {
            // Try the next folder.
        }
    }
    return std::nullopt;
}

} // namespace ledora::storage
