// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace ledora::storage {

// The one file operation the journal needs beyond those of FileSystem: a file kept open for appending, each
// piece handed to the disk when the journal says. Behind an interface so that tests can fail each step and
// tell what reached the disk.
class JournalDisk
{
public:
    class File
    {
    public:
        virtual ~File() = default;
        // Appends the bytes at the end of the file.
        virtual bool write(std::string_view bytes) = 0;
        // Hands what was written to the disk (the file's data; its size with it).
        virtual bool sync() = 0;
    };

    virtual ~JournalDisk() = default;

    // Opens the file for appending after its first `keep` bytes, cutting off whatever lies beyond them; makes it
    // (with the permissions of `permissionsOf` where that exists) when there is none, and hands its name in the
    // folder to the disk with the file's first sync. Never follows a link, and opens nothing but a regular file, nor
    // waits for one. Nothing when it cannot.
    virtual std::unique_ptr<File> open(
        const std::filesystem::path &path, std::uintmax_t keep, const std::filesystem::path &permissionsOf)
        = 0;
};

JournalDisk &realJournalDisk();

} // namespace ledora::storage
