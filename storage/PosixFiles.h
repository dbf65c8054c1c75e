// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The descriptor steps that the POSIX back ends of the file system, the journal's file and the lock files share.

#include <filesystem>
#include <string_view>

namespace ledora::storage::posix {

// Opens an existing regular file with the given flags (O_NOFOLLOW among them where a link must not be followed):
// never waits for the other end of a FIFO or for a device, and gives back -1 for anything but a regular file, as
// the opened file shows, whatever the name stood for a moment before. The descriptor then blocks as usual (a
// regular file never makes it wait).
int openRegular(const std::filesystem::path &path, int flags);

// Writes every byte, going on after an interrupted or partial write; false when the system refuses.
bool writeAll(int descriptor, std::string_view bytes);

// Hands a folder's entries to the disk, as after a rename or a new file in it; the empty path is the working folder.
void syncFolder(const std::filesystem::path &folder);

} // namespace ledora::storage::posix
