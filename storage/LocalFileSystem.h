// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"

namespace ledora::storage {

// What the real file systems of both platforms do alike, through the standard library: whole reads over
// the platform's piecewise read, existence and the listing of a folder. Each platform's back end
// (FileSystemPosix.cpp, FileSystemWin32.cpp) adds what only its system calls can do.
class LocalFileSystem : public FileSystem
{
public:
    bool readsWhileWriting() const override { return true; }
    std::optional<std::string> readAll(const std::filesystem::path &path) override;
    bool exists(const std::filesystem::path &path) override;
    std::vector<std::filesystem::path> list(const std::filesystem::path &folder) override;
};

} // namespace ledora::storage
