// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's file on Windows: a handle kept open, handed to the disk by FlushFileBuffers.
#include "JournalDisk.h"
#include "Win32Files.h"

#include <algorithm>
#include <windows.h>

namespace ledora::storage {
namespace {

class HandleFile final : public JournalDisk::File
{
public:
    explicit HandleFile(HANDLE handle)
        : m_handle(handle)
    { }
    ~HandleFile() override { CloseHandle(m_handle); }
    HandleFile(const HandleFile &) = delete;
    HandleFile &operator=(const HandleFile &) = delete;

    bool write(std::string_view bytes) override { return win32::writeAll(m_handle, bytes); }

    bool sync() override { return FlushFileBuffers(m_handle); }

private:
    HANDLE m_handle;
};

class Win32JournalDisk final : public JournalDisk
{
public:
    // The new file takes the folder's inherited rights, as the data file's new versions do.
    std::unique_ptr<File> open(
        const std::filesystem::path &path, std::uintmax_t keep, const std::filesystem::path &) override
    {
        // A link is opened as itself, and then refused: only a plain disk file is written.
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return nullptr;
        BY_HANDLE_FILE_INFORMATION information {};
        LARGE_INTEGER size {};
        const bool plain = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information)
            && (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
            && GetFileSizeEx(handle, &size);
        LARGE_INTEGER at {};
        at.QuadPart = static_cast<LONGLONG>(std::min<std::uintmax_t>(keep, static_cast<std::uintmax_t>(size.QuadPart)));
        if (!plain || !SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
            CloseHandle(handle);
            return nullptr;
        }
        return std::make_unique<HandleFile>(handle);
    }
};

} // namespace

JournalDisk &realJournalDisk()
{
    static Win32JournalDisk disk;
    return disk;
}

} // namespace ledora::storage
