// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system on POSIX systems, through descriptors.
#include "LargeRoom.h"
#include "LocalFileSystem.h"
#include "PosixFiles.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace ledora::storage {
namespace {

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

    bool reserve(std::uintmax_t size) override
    {
        struct stat status
        {
        };
        if (size > static_cast<std::uintmax_t>(std::numeric_limits<off_t>::max())
            || ::fstat(m_descriptor, &status) != 0)
            return false;
        if (static_cast<off_t>(size) <= status.st_size)
            return true; // the blocks the old content holds take the new one
        // The room is taken beyond the old end only; where it cannot all be had, the file goes back to its old
        // size (the C library's stand-in for a file system without the call writes zeros there).
        if (::posix_fallocate(m_descriptor, 0, static_cast<off_t>(size)) == 0)
            return true;
        struct stat after
        {
        };
        if (::fstat(m_descriptor, &after) == 0 && after.st_size > status.st_size
            && ::ftruncate(m_descriptor, status.st_size) != 0) {
            // The zeros after the old content end its text for every reader.
        }
        return false;
    }

    bool write(std::string_view bytes) override
    {
        if (!posix::writeAll(m_descriptor, bytes))
            return false;
        m_size += static_cast<off_t>(bytes.size());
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

// For writing, a link of that name is never followed: the writers resolve links themselves.
int openRegularForWriting(const std::filesystem::path &path)
{
    return posix::openRegular(path, O_WRONLY | O_NOFOLLOW);
}

// From this size on, the blocks of a file that another takes the place of are given back on a thread of their own;
// for a smaller file, the thread costs more than it saves.
constexpr off_t releasedAlongsideFrom = 32 * 1024 * 1024;

// A descriptor of the file about to be replaced, for a large one; -1 for a small one or none.
int holdForRelease(const std::filesystem::path &path)
{
    const int descriptor = posix::openRegular(path, O_RDONLY | O_NOFOLLOW);
    if (descriptor < 0)
        return -1;
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || status.st_size < releasedAlongsideFrom) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// The file's last reference goes, and with it the blocks of a file no name leads to any more.
void releaseAlongside(int descriptor)
{
    if (descriptor < 0)
        return;
    try {
        std::thread([descriptor] { ::close(descriptor); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the blocks go here.
        ::close(descriptor);
    }
}

// A descriptor closed however the read ends, a failure of the receiver included.
class ReadDescriptor final
{
public:
    explicit ReadDescriptor(int descriptor)
        : m_descriptor(descriptor)
    { }
    ~ReadDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    ReadDescriptor(const ReadDescriptor &) = delete;
    ReadDescriptor &operator=(const ReadDescriptor &) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

class PosixFileSystem final : public LocalFileSystem
{
public:
    bool readInto(const std::filesystem::path &path, Receiver &receiver) override
    {
        // Through links, as every reader of the system's files goes.
        const ReadDescriptor file(posix::openRegular(path, O_RDONLY));
        if (file.get() < 0)
            return false;
        struct stat status
        {
        };
        receiver.expect(::fstat(file.get(), &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0);
        // Pieces large enough that the calls cost nothing beside the copying, small enough to stay in the cache.
        std::string piece(std::size_t { 64 } * 1024, '\0');
        for (;;) {
            const ssize_t count = ::read(file.get(), piece.data(), piece.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return false;
            if (count == 0)
                return true;
            receiver.take(std::string_view(piece.data(), static_cast<std::size_t>(count)));
        }
    }

    Kind kind(const std::filesystem::path &path) override
    {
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
    }

    std::optional<std::filesystem::path> linkTarget(const std::filesystem::path &link) override
    {
        std::error_code error;
        auto target = std::filesystem::read_symlink(link, error);
        if (error)
            return std::nullopt;
        return target;
    }

    bool mayWrite(const std::filesystem::path &path) override
    {
        const int descriptor = openRegularForWriting(path);
        if (descriptor < 0)
            return false;
        ::close(descriptor);
        return true;
    }

    std::unique_ptr<NewFile> createNew(
        const std::filesystem::path &path, const std::filesystem::path &permissionsOf, Refusal &refusal) override
    {
        refusal = Refusal::None;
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
    }

    std::unique_ptr<NewFile> openInPlace(const std::filesystem::path &path) override
    {
        const int descriptor = openRegularForWriting(path);
        if (descriptor < 0)
            return nullptr;
        return std::make_unique<DescriptorNewFile>(descriptor, true);
    }

    void remove(const std::filesystem::path &path) override
    {
        // unlink never removes a folder, not even one swapped in for the file a moment ago.
        ::unlink(path.c_str());
    }

    bool replace(const std::filesystem::path &from, const std::filesystem::path &to) override
    {
        // The rename gives the old file's blocks back to the file system, which for a large file takes a while:
        // with a descriptor of it held across the rename, that happens where the descriptor is closed, on a
        // thread of its own once the folder is flushed (whose flush would wait for it), beside whatever the writer
        // does next. It changes nothing on the disk before or after the rename: the file has no name from the
        // rename on.
        const int old = holdForRelease(to);
        if (::rename(from.c_str(), to.c_str()) != 0) {
            if (old >= 0)
                ::close(old);
            return false;
        }
        posix::syncFolder(to.parent_path());
        releaseAlongside(old);
        return true;
    }

    void forgetContent(const std::filesystem::path &path) override
    {
        // Pages that were written out are dropped, any others stay until they are: nothing changes on the disk.
        const ReadDescriptor file(posix::openRegular(path, O_RDONLY));
        if (file.get() >= 0)
            ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
    }
};

} // namespace

FileSystem &realFileSystem()
{
    static PosixFileSystem fileSystem;
    return fileSystem;
}

std::string pathText(const std::filesystem::path &path)
{
    return path.native();
}

bool populatePages(void *room, std::size_t size) noexcept
{
#ifdef MADV_POPULATE_WRITE
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t from = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t to = (start + size) & ~(pageSize - 1);
    // Only whole pages of the room: a page it shares with other allocations is theirs as well. A kernel
    // without the advice refuses it; one short of memory for the pages leaves the rest to the writer.
    return to <= from || ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

} // namespace ledora::storage
