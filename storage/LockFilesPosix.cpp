// SPDX-License-Identifier: GPL-3.0-or-later
// The data file's lock on POSIX systems: the lock file is held with flock on its open descriptor, and the data
// file itself, where the folder takes no lock file, with an open file description lock (flock where the system
// has none). Either lock belongs to the open file, so no other descriptor of the process that closes gives it up.
#include "LockFiles.h"
#include "PosixFiles.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace ledora::storage {
namespace {

using Refusal = LockFiles::Refusal;

std::string reason(int error)
{
    return std::system_category().message(error);
}

Refusal refusalOf(int error)
{
    switch (error) {
    case EEXIST:
        return Refusal::Exists;
    case EACCES:
    case EPERM:
    case EROFS:
        return Refusal::FolderClosed;
    case ENOENT:
    case ENOTDIR:
        return Refusal::NoFolder;
    default:
        return Refusal::Other;
    }
}
bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the name still stands for the open file (and not for a file made since under that name).
bool nameStandsFor(const std::filesystem::path &path, int descriptor)
{
    struct stat named
    {
    };
    struct stat open
    {
    };
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(descriptor, &open) == 0 && sameFile(named, open);
}

std::optional<std::string> readDescriptor(int descriptor)
{
    std::string content;
    std::array<char, 4096> piece {};
    if (::lseek(descriptor, 0, SEEK_SET) != 0)
        return std::nullopt;
    for (;;) {
        const ssize_t count = ::read(descriptor, piece.data(), piece.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return content;
        content.append(piece.data(), static_cast<std::size_t>(count));
        if (content.size() > 64 * 1024)
            return std::nullopt; // no lock file of ours is that long
    }
}

std::string fileNameOf(std::string path)
{
    // A program rebuilt or updated while it runs is still the same program.
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    return std::filesystem::path(path).filename().string();
}

std::optional<std::string> linkText(const std::string &link)
{
    std::array<char, 4096> buffer {};
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string firstLineOf(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The lock file made by this process.
class HeldLockFile final : public LockFiles::Held
{
public:
    HeldLockFile(std::filesystem::path path, int descriptor)
        : m_path(std::move(path))
        , m_descriptor(descriptor)
    { }
    ~HeldLockFile() override { release(); }
    HeldLockFile(const HeldLockFile &) = delete;
    HeldLockFile &operator=(const HeldLockFile &) = delete;

    void refresh() override
    {
        if (m_descriptor >= 0)
            ::futimens(m_descriptor, nullptr);
    }

    void release() override
    {
        if (m_descriptor < 0)
            return;
        // Removed while still locked, so that no copy that judges it meanwhile takes the removal for its own.
        if (nameStandsFor(m_path, m_descriptor))
            ::unlink(m_path.c_str());
        ::close(m_descriptor);
        m_descriptor = -1;
    }

private:
    std::filesystem::path m_path;
    int m_descriptor;
};

// The data file itself, locked where its folder takes no lock file.
class HeldDataFile final : public LockFiles::Held
{
public:
    explicit HeldDataFile(int descriptor)
        : m_descriptor(descriptor)
    { }
    ~HeldDataFile() override { release(); }
    HeldDataFile(const HeldDataFile &) = delete;
    HeldDataFile &operator=(const HeldDataFile &) = delete;

    void refresh() override { }
    void release() override
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

private:
    int m_descriptor;
};

#ifdef F_OFD_SETLK
struct flock wholeFile(short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}
#endif

// Locks the data file exclusively without waiting; the errno of the failure, 0 once it is locked.
int lockWholeFile(int descriptor)
{
#ifdef F_OFD_SETLK
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0)
        return 0;
    return errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : errno;
#else
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
#endif
}

class PosixLockFiles final : public LockFiles
{
public:
    Creation create(const std::filesystem::path &path, std::string_view content) override
    {
        Creation creation;
        const int descriptor
            = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            const int error = errno;
            creation.refusal = refusalOf(error);
            creation.why = reason(error);
            return creation;
        }
        // Locked before it is written: a copy that finds it empty meanwhile sees it held.
        ::flock(descriptor, LOCK_EX | LOCK_NB);
        if (!posix::writeAll(descriptor, content) || ::fsync(descriptor) != 0) {
            const int error = errno;
            ::unlink(path.c_str());
            ::close(descriptor);
            creation.refusal = refusalOf(error) == Refusal::Exists ? Refusal::Other : refusalOf(error);
            creation.why = reason(error);
            return creation;
        }
        if (!nameStandsFor(path, descriptor)) {
            // Removed by a copy that took it for stale before it was written: made again in the next round.
            ::close(descriptor);
            creation.refusal = Refusal::Exists;
            return creation;
        }
        creation.held = std::make_unique<HeldLockFile>(path, descriptor);
        return creation;
    }

    std::optional<Found> read(const std::filesystem::path &path) override
    {
        const int descriptor = posix::openRegular(path, O_RDONLY | O_NOFOLLOW);
        if (descriptor < 0)
            return std::nullopt;
        auto content = readDescriptor(descriptor);
        struct stat status
        {
        };
        const bool looked = ::fstat(descriptor, &status) == 0;
        ::close(descriptor);
        if (!content || !looked)
            return std::nullopt;
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return Found { std::move(*content), static_cast<std::int64_t>(now.tv_sec - status.st_mtim.tv_sec) };
    }

    bool removeStale(const std::filesystem::path &path, std::string_view content) override
    {
        const int descriptor = posix::openRegular(path, O_RDONLY | O_NOFOLLOW);
        if (descriptor < 0)
            return false;
        bool removed = false;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && nameStandsFor(path, descriptor)) {
            const auto now = readDescriptor(descriptor);
            removed = now && *now == content && ::unlink(path.c_str()) == 0;
        }
        ::close(descriptor);
        return removed;
    }

    Creation lockInPlace(const std::filesystem::path &dataFile) override
    {
        Creation creation;
        const int descriptor = posix::openRegular(dataFile, O_RDWR | O_NOFOLLOW);
        if (descriptor < 0) {
            creation.refusal = Refusal::Other;
            creation.why = reason(errno);
            return creation;
        }
        if (const int error = lockWholeFile(descriptor); error != 0) {
            ::close(descriptor);
            creation.refusal = error == EWOULDBLOCK ? Refusal::Exists : Refusal::Other;
            creation.why = reason(error);
            return creation;
        }
        creation.held = std::make_unique<HeldDataFile>(descriptor);
        return creation;
    }

    bool heldInPlace(const std::filesystem::path &dataFile) override
    {
        const int descriptor = posix::openRegular(dataFile, O_RDONLY | O_NOFOLLOW);
        if (descriptor < 0)
            return false;
#ifdef F_OFD_GETLK
        struct flock lock = wholeFile(F_WRLCK);
        const bool held = ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
#else
        const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
#endif
        ::close(descriptor);
        return held;
    }

    bool processRuns(std::uint64_t process) override
    {
        const auto id = static_cast<pid_t>(process);
        if (id <= 0 || static_cast<std::uint64_t>(id) != process)
            return false;
        // A process of another user runs as well, although no signal may reach it.
        return ::kill(id, 0) == 0 || errno == EPERM;
    }

    std::optional<std::string> programOf(std::uint64_t process) override
    {
        const std::string folder = "/proc/" + std::to_string(process);
        if (const auto executable = linkText(folder + "/exe"))
            return fileNameOf(*executable);
        // Another user's process shows its name only, cut to 15 bytes: a name that long tells nothing.
        const std::string name = firstLineOf(folder + "/comm");
        if (name.empty() || name.size() >= 15)
            return std::nullopt;
        return name;
    }

    Self self() override
    {
        Self self;
        std::array<char, 256> host {};
        if (::gethostname(host.data(), host.size() - 1) == 0)
            self.host = host.data();
        self.process = static_cast<std::uint64_t>(::getpid());
        if (const auto executable = linkText("/proc/self/exe"))
            self.program = fileNameOf(*executable);
        self.boot = firstLineOf("/proc/sys/kernel/random/boot_id");
        self.machine = firstLineOf("/etc/machine-id");
        if (self.machine.empty())
            self.machine = firstLineOf("/var/lib/dbus/machine-id");
        return self;
    }

    void pause() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

} // namespace

LockFiles &realLockFiles()
{
    static PosixLockFiles lockFiles;
    return lockFiles;
}

} // namespace ledora::storage
