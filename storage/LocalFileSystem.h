// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"

#include <cstddef>
#include <span>
#include <string>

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

// Where a platform's read puts each piece of a file: the receiver's own room where it offers some, so that what
// it keeps is not copied again, or else a buffer of the read's own, made at the first piece that needs it.
// Pieces are large enough that the calls cost nothing beside the copying, small enough to stay in the cache.
class PieceRoom final
{
public:
    explicit PieceRoom(FileSystem::Receiver &receiver)
        : m_receiver(receiver)
    { }
    std::span<char> next()
    {
        const std::span<char> offered = m_receiver.roomFor(pieceSize);
        if (!offered.empty())
            return offered;
        if (m_buffer.empty())
            m_buffer.resize(pieceSize);
        return m_buffer;
    }

private:
    static constexpr std::size_t pieceSize = 64 * 1024;
    FileSystem::Receiver &m_receiver;
    std::string m_buffer;
};

} // namespace ledora::storage
