// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsFile.h"

#include "TextFile.h"

#include "ledger/Characters.h"

namespace ledora::storage {

std::optional<ExportCharacters> readOptionsFile(const std::filesystem::path &path, FileSystem &fileSystem)
{
    const auto content = fileSystem.readAll(path);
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
    writeTextFile(path, joinLines({ characters.delimiter, characters.decimal, characters.quote }), fileSystem);
}

} // namespace ledora::storage
