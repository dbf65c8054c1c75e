// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ledora::storage {

// The system's text files: 8-bit text without a byte-order mark, every line followed by CR LF.
// Readers take the whole file; a byte of value 0 ends the text; a line ends at CR LF, a lone
// CR or a lone LF; a last line without a line end counts.

std::vector<std::string> splitLines(std::string_view text);
std::string joinLines(const std::vector<std::string> &lines);

// Fails with "Cannot open file %s" (the path as given) when the file cannot be read.
std::vector<std::string> readTextLines(const std::filesystem::path &path, FileSystem &fileSystem);

// Writes the text whole to a new file beside the target, flushed to the disk, and then puts it
// in place of the target, so a failure at any step leaves the previous file whole. Fails with
// "Cannot create file %s" when the user may not write the target or the new file cannot be
// created or put in place, and with "Stream write error" when writing or flushing fails.
void writeTextFile(const std::filesystem::path &path, std::string_view text, FileSystem &fileSystem);

// The new file that a write of `path` goes through.
std::filesystem::path newFilePath(const std::filesystem::path &path);

} // namespace ledora::storage
