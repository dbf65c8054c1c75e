// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace ledora::storage {
namespace {

#ifdef _WIN32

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

    bool write(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(m_handle, bytes.data(), chunk, &written, nullptr) || written == 0)
                return false;
            bytes.remove_prefix(written);
        }
        return true;
    }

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

#else

// A file written through a descriptor; a file written in place is cut off where the new text ends.
class DescriptorNewFile final : public FileSystem::NewFile
{
public:
    DescriptorNewFile(int descriptor, bool inPlace)
        : m_descriptor(descriptor)
        , m_inPlace(inPlace)
    { }
    ~DescriptorNewFile() override
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    DescriptorNewFile(const DescriptorNewFile &) = delete;
    DescriptorNewFile &operator=(const DescriptorNewFile &) = delete;

    bool write(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
            m_size += written;
        }
        return true;
    }

    bool flushAndClose() override
    {
        const bool cut = !m_inPlace || ::ftruncate(m_descriptor, m_size) == 0;
        const bool flushed = ::fsync(m_descriptor) == 0;
        const bool closed = ::close(m_descriptor) == 0;
        m_descriptor = -1;
        return cut && flushed && closed;
    }

private:
    int m_descriptor;
    bool m_inPlace;
    off_t m_size = 0;
};

// Opens an existing regular file for writing: never follows a link, never waits for the other end of a
// FIFO or for a device, and gives back nothing for anything but a regular file.
int openRegularForWriting(const std::filesystem::path &path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

// After a rename the directory entry itself must reach the disk too.
void syncDirectory(const std::filesystem::path &directory)
{
    const int descriptor = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

#endif

std::FILE *openFile(const std::filesystem::path &path, const char *mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Collects the pieces of a file into one text of the file's size.
class WholeText final : public FileSystem::Receiver
{
public:
    void expect(std::uintmax_t size) override
    {
        if (size < text.max_size())
            text.reserve(static_cast<std::size_t>(size));
    }
    void take(std::string_view piece) override { text.append(piece); }

    std::string text;
};

class RealFileSystem final : public FileSystem
{
public:
    std::optional<std::string> readAll(const std::filesystem::path &path) override
    {
        WholeText whole;
        if (!readInto(path, whole))
            return std::nullopt;
        return std::move(whole.text);
    }

    bool readInto(const std::filesystem::path &path, Receiver &receiver) override
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return false;
        std::FILE *file = openFile(path, "rb");
        if (!file)
            return false;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        receiver.expect(error ? 0 : size);
        // Pieces large enough that the calls cost nothing beside the copying, small enough to stay in the cache.
        std::string piece(std::size_t { 64 } * 1024, '\0');
        bool failed = false;
        for (;;) {
            const std::size_t count = std::fread(piece.data(), 1, piece.size(), file);
            if (count > 0)
                receiver.take(std::string_view(piece.data(), count));
            if (count < piece.size()) {
                failed = std::ferror(file) != 0;
                break;
            }
        }
        std::fclose(file);
        return !failed;
    }

    bool exists(const std::filesystem::path &path) override
    {
        std::error_code error;
        return std::filesystem::exists(path, error);
    }

#ifndef _WIN32
    std::optional<Stamp> stamp(const std::filesystem::path &path) override
    {
        struct stat status
        {
        };
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return std::nullopt;
        const auto nanoseconds
            = [](const timespec &time) { return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; };
        return Stamp { static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uintmax_t>(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim) };
    }

    std::int64_t stampTimeNow() override
    {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
#endif

    Kind kind(const std::filesystem::path &path) override
    {
#ifdef _WIN32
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
#else
        struct stat status
        {
        };
        if (::lstat(path.c_str(), &status) != 0)
            return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Special;
        if (S_ISREG(status.st_mode))
            return Kind::Regular;
        if (S_ISLNK(status.st_mode))
            return Kind::Link;
        return Kind::Special;
#endif
    }

    std::optional<std::filesystem::path> linkTarget(const std::filesystem::path &link) override
    {
#ifdef _WIN32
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
#else
        std::error_code error;
        auto target = std::filesystem::read_symlink(link, error);
        if (error)
            return std::nullopt;
        return target;
#endif
    }

    bool mayWrite(const std::filesystem::path &path) override
    {
#ifdef _WIN32
        const HANDLE handle = openExisting(path, GENERIC_WRITE);
        const bool disk = isDiskFile(handle);
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        return disk;
#else
        const int descriptor = openRegularForWriting(path);
        if (descriptor < 0)
            return false;
        ::close(descriptor);
        return true;
#endif
    }

    std::unique_ptr<NewFile> createNew(
        const std::filesystem::path &path, const std::filesystem::path &permissionsOf, Refusal &refusal) override
    {
        refusal = Refusal::None;
#ifdef _WIN32
        // The new file takes the folder's inherited rights; putting it in place with ReplaceFileW gives it
        // those of the file it replaces. CREATE_NEW fails on any name that exists, a link included.
        (void)permissionsOf;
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
#else
        struct stat model
        {
        };
        const bool modelled = ::stat(permissionsOf.c_str(), &model) == 0 && S_ISREG(model.st_mode);
        const mode_t mode = modelled ? (model.st_mode & 0777) : 0666;
        // Made with no more rights than the model has (the umask may take some away), never through a
        // link of that name, and only when nothing had the name.
        const int descriptor
            = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (descriptor < 0) {
            refusal = errno == EEXIST                                 ? Refusal::Exists
                : errno == EACCES || errno == EPERM || errno == EROFS ? Refusal::FolderClosed
                                                                      : Refusal::Other;
            return nullptr;
        }
        if (modelled) {
            // What the umask took away, the model's own rights give back; the owner and group stay the
            // model's where this user may give them.
            ::fchmod(descriptor, mode);
            if ((model.st_uid != ::geteuid() || model.st_gid != ::getegid())
                && ::fchown(descriptor, model.st_uid, model.st_gid) != 0) {
                // Then the file stays this user's, as any file this user makes.
            }
        }
        return std::make_unique<DescriptorNewFile>(descriptor, false);
#endif
    }

    std::unique_ptr<NewFile> openInPlace(const std::filesystem::path &path) override
    {
#ifdef _WIN32
        const HANDLE handle
            = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (!isDiskFile(handle)) {
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
            return nullptr;
        }
        return std::make_unique<HandleNewFile>(handle, true);
#else
        const int descriptor = openRegularForWriting(path);
        if (descriptor < 0)
            return nullptr;
        return std::make_unique<DescriptorNewFile>(descriptor, true);
#endif
    }

    bool replace(const std::filesystem::path &from, const std::filesystem::path &to) override
    {
#ifdef _WIN32
        // ReplaceFileW keeps the replaced file's attributes and rights; where it cannot (a file system
        // without them), or where nothing is replaced, the rename does.
        if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES
            && ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return true;
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
        if (::rename(from.c_str(), to.c_str()) != 0)
            return false;
        syncDirectory(to.parent_path());
        return true;
#endif
    }

    void remove(const std::filesystem::path &path) override
    {
        std::error_code error;
        std::filesystem::remove(path, error);
    }

    std::vector<std::filesystem::path> list(const std::filesystem::path &folder) override
    {
        std::vector<std::filesystem::path> names;
        std::error_code error;
        std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
        for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
            names.push_back(entries->path().filename());
        return names;
    }
};

} // namespace

std::optional<FileSystem::Stamp> FileSystem::stamp(const std::filesystem::path &)
{
    return std::nullopt;
}

std::int64_t FileSystem::stampTimeNow()
{
    return 0;
}

bool FileSystem::readInto(const std::filesystem::path &path, Receiver &receiver)
{
    const auto content = readAll(path);
    if (!content)
        return false;
    receiver.expect(content->size());
    receiver.take(*content);
    return true;
}

FileSystem &realFileSystem()
{
    static RealFileSystem fileSystem;
    return fileSystem;
}

std::string pathText(const std::filesystem::path &path)
{
#ifdef _WIN32
    const std::wstring &name = path.native();
    if (name.empty())
        return {};
    const int size = static_cast<int>(name.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.data(), size, text.data(), length, nullptr, nullptr);
    return text;
#else
    return path.native();
#endif
}

} // namespace ledora::storage
