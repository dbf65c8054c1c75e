// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system on Windows, through handles and UTF-16 names.
#include "LargeRoom.h"
#include "LocalFileSystem.h"
#include "Win32Files.h"

#include <limits>
#include <windows.h>

namespace ledora::storage {
namespace {

// A file written through a handle; a file written in place is cut off where the new text ends.
class HandleNewFile final : public FileSystem::NewFile
{
public:
    HandleNewFile(HANDLE handle, bool inPlace)
        : m_handle(handle)
        , m_inPlace(inPlace)
    { }
    ~HandleNewFile() override
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    HandleNewFile(const HandleNewFile &) = delete;
    HandleNewFile &operator=(const HandleNewFile &) = delete;

    bool reserve(std::uintmax_t size) override
    {
        LARGE_INTEGER current {};
        if (size > static_cast<std::uintmax_t>(std::numeric_limits<LONGLONG>::max())
            || !GetFileSizeEx(m_handle, &current))
            return false;
        if (static_cast<LONGLONG>(size) <= current.QuadPart)
            return true; // the clusters the old content holds take the new one
        // Clusters for the whole new size, taken beyond the old end without moving it; an allocation of less
        // than the file's size would cut it, which is never asked for here.
        FILE_ALLOCATION_INFO allocation {};
        allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
        return SetFileInformationByHandle(m_handle, FileAllocationInfo, &allocation, sizeof allocation);
    }

    bool write(std::string_view bytes) override { return win32::writeAll(m_handle, bytes); }

    bool flushAndClose() override
    {
        const bool cut = !m_inPlace || SetEndOfFile(m_handle);
        const bool flushed = FlushFileBuffers(m_handle);
        const bool closed = CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return cut && flushed && closed;
    }

private:
    HANDLE m_handle;
    bool m_inPlace;
};

HANDLE openExisting(const std::filesystem::path &path, DWORD access, DWORD flags = 0)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, flags, nullptr);
}

bool isDiskFile(HANDLE handle)
{
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

class Win32FileSystem final : public LocalFileSystem
{
public:
    bool readInto(const std::filesystem::path &path, Receiver &receiver) override
    {
        // Only a file on the disk is read, as the opened handle shows: never a pipe or a device, whatever the
        // name stood for a moment before.
        const HANDLE handle = openExisting(path, GENERIC_READ);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        struct Closer
        {
            HANDLE handle;
            ~Closer() { CloseHandle(handle); }
        } closer { handle };
        if (!isDiskFile(handle))
            return false;
        LARGE_INTEGER size {};
        receiver.expect(
            GetFileSizeEx(handle, &size) && size.QuadPart > 0 ? static_cast<std::uintmax_t>(size.QuadPart) : 0);
        // Pieces large enough that the calls cost nothing beside the copying, small enough to stay in the cache.
        std::string piece(std::size_t { 64 } * 1024, '\0');
        for (;;) {
            DWORD count = 0;
            if (!ReadFile(handle, piece.data(), static_cast<DWORD>(piece.size()), &count, nullptr))
                return false;
            if (count == 0)
                return true;
            receiver.take(std::string_view(piece.data(), count));
        }
    }

    Kind kind(const std::filesystem::path &path) override
    {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Kind::Missing : Kind::Special;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // Only a symbolic link is a link; other reparse points (a file of a cloud folder) are the file itself.
            WIN32_FIND_DATAW found {};
            const HANDLE search = FindFirstFileW(path.c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                FindClose(search);
                if (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK)
                    return Kind::Link;
            }
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return Kind::Special;
        // A device name ("NUL", "COM1") or a pipe reads as a file by its attributes; its handle tells.
        const HANDLE handle = openExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
        const bool disk = isDiskFile(handle);
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        return disk ? Kind::Regular : Kind::Special;
    }

    std::optional<std::filesystem::path> linkTarget(const std::filesystem::path &link) override
    {
        // The link's final target as the system resolves it; a link to nothing has none.
        const HANDLE handle = openExisting(link, 0, FILE_FLAG_BACKUP_SEMANTICS);
        if (handle == INVALID_HANDLE_VALUE)
            return std::nullopt;
        std::wstring name(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
        if (length >= name.size()) {
            name.resize(length + 1);
            length = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
        }
        CloseHandle(handle);
        if (length == 0 || length >= name.size())
            return std::nullopt;
        name.resize(length);
        return std::filesystem::path(name);
    }

    bool mayWrite(const std::filesystem::path &path) override
    {
        const HANDLE handle = openExisting(path, GENERIC_WRITE);
        const bool disk = isDiskFile(handle);
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        return disk;
    }

    std::unique_ptr<NewFile> createNew(
        const std::filesystem::path &path, const std::filesystem::path &, Refusal &refusal) override
    {
        refusal = Refusal::None;
        // The new file takes the folder's inherited rights; putting it in place with ReplaceFileW gives it
        // those of the file it replaces. CREATE_NEW fails on any name that exists, a link included.
        const HANDLE handle
            = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // A directory of that name is refused as access denied, not as existing.
            const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
                || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
            refusal = taken ? Refusal::Exists : error == ERROR_ACCESS_DENIED ? Refusal::FolderClosed : Refusal::Other;
            return nullptr;
        }
        return std::make_unique<HandleNewFile>(handle, false);
    }

    std::unique_ptr<NewFile> openInPlace(const std::filesystem::path &path) override
    {
        const HANDLE handle
            = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (!isDiskFile(handle)) {
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
            return nullptr;
        }
        return std::make_unique<HandleNewFile>(handle, true);
    }

    void remove(const std::filesystem::path &path) override
    {
        // DeleteFileW never removes a folder, and removes a link rather than what it points to.
        DeleteFileW(path.c_str());
    }

    bool replace(const std::filesystem::path &from, const std::filesystem::path &to) override
    {
        // ReplaceFileW keeps the replaced file's attributes and rights; where it cannot (a file system
        // without them), or where nothing is replaced, the rename does.
        if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES
            && ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return true;
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
};

} // namespace

FileSystem &realFileSystem()
{
    static Win32FileSystem fileSystem;
    return fileSystem;
}

std::string pathText(const std::filesystem::path &path)
{
    // Windows writes its paths with backslashes, and so do the messages.
    const std::wstring name = std::filesystem::path(path).make_preferred().native();
    if (name.empty())
        return {};
    const int size = static_cast<int>(name.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

bool populatePages(void *, std::size_t) noexcept
{
    // The writer takes the pages as it goes.
    return false;
}

} // namespace ledora::storage
