// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ledora::storage {

// The three export characters of the CSV export.
struct ExportCharacters
{
    std::string delimiter = ",";
    std::string decimal = ".";
    std::string quote = "\"";

    friend bool operator==(const ExportCharacters &, const ExportCharacters &) = default;
};

// The options file: the delimiter, the decimal and the quote on three lines, each followed by
// CR LF; with the defaults 9 bytes.
inline const std::filesystem::path optionsFileName = "ldoptions.txt";

// The first three lines, trimmed; nothing when the file cannot be read or has fewer lines.
std::optional<ExportCharacters> readOptionsFile(const std::filesystem::path &path, FileSystem &fileSystem);

// Writes the texts as they are, untrimmed, through a new file put in place.
void saveOptionsFile(const std::filesystem::path &path, const ExportCharacters &characters, FileSystem &fileSystem);

} // namespace ledora::storage
