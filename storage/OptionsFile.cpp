// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsFile.h"

#include "TextFile.h"

#include "ledger/Characters.h"

#include <new>

namespace ledora::storage {

std::optional<ExportCharacters> readOptionsFile(const std::filesystem::path &path, FileSystem &fileSystem)
{
    std::optional<std::string> content;
    try {
        content = fileSystem.readAll(path);
    } catch (const std::bad_alloc &) {
        // A file far larger than three values fails like any other that cannot be read.
    }
    if (!content)
        return std::nullopt;
    const TextLines lines = splitLines(*content);
    if (lines.size() < 3)
        return std::nullopt;
    return ExportCharacters { std::string(trimmed(lines[0])), std::string(trimmed(lines[1])),
        std::string(trimmed(lines[2])) };
}

void saveOptionsFile(const std::filesystem::path &path, const ExportCharacters &characters, FileSystem &fileSystem)
{
    // A reader drops a byte-order mark at the start of the file (one that an editor wrote), and the system
    // never writes one: a delimiter that itself begins with those bytes (typed or pasted into the field) is
    // written after a blank, which the reading trims, so that the value reads back whole.
    std::string delimiter = characters.delimiter;
    if (delimiter.starts_with(byteOrderMark))
        delimiter.insert(0, 1, ' ');
    writeTextFile(path, joinLines({ delimiter, characters.decimal, characters.quote }), fileSystem);
}

} // namespace ledora::storage
