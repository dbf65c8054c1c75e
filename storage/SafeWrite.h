// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "TextFile.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace ledora::storage {

// The file that a name finally stands for: the name itself, or the end of the chain of symbolic
// links it names (which need not exist yet). Nothing when the chain cannot be followed: a loop,
// a link that cannot be read, more links than any system follows.
std::optional<std::filesystem::path> finalTarget(const std::filesystem::path &path, FileSystem &fileSystem);

// The name tried at the given attempt (counting from 1) for a file that must not replace any other:
// the wanted name itself, then the wanted name followed by ".2", ".3", and so on.
std::filesystem::path freshName(const std::filesystem::path &wanted, int attempt);
// Whether a file name (without its folder) is one of those names for the wanted one (without its
// folder): the name itself, or it followed by "." and any number. Compared as UTF-8, which any name
// converts to, on Windows too.
bool isFreshName(const std::filesystem::path &name, const std::filesystem::path &wanted);

// Writes the text whole, flushed to the disk, as a file under a name that nothing had: the wanted
// name, or the first free name after it (see freshName). It never replaces or follows anything, and
// takes the permissions of `permissionsOf` when that file exists. Returns the name written. Fails
// with "Cannot create file %s" (%s the wanted name) or "Stream write error", leaving nothing behind.
std::filesystem::path writeFreshFile(const std::filesystem::path &wanted, std::string_view text,
    const std::filesystem::path &permissionsOf, FileSystem &fileSystem);
std::filesystem::path writeFreshFile(const std::filesystem::path &wanted, const TextPieces &text,
    const std::filesystem::path &permissionsOf, FileSystem &fileSystem);

} // namespace ledora::storage
