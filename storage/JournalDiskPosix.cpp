// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's file on POSIX systems: a descriptor kept open, handed to the disk by fdatasync.
#include "JournalDisk.h"
#include "PosixFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ledora::storage {
namespace {

class DescriptorFile final : public JournalDisk::File
{
public:
    // `madeIn`: the folder of a file just made, whose name goes to the disk with the file's first sync.
    DescriptorFile(int descriptor, std::optional<std::filesystem::path> madeIn)
        : m_descriptor(descriptor)
        , m_madeIn(std::move(madeIn))
    { }
    ~DescriptorFile() override { ::close(m_descriptor); }
    DescriptorFile(const DescriptorFile &) = delete;
    DescriptorFile &operator=(const DescriptorFile &) = delete;

    bool write(std::string_view bytes) override { return posix::writeAll(m_descriptor, bytes); }

    bool sync() override
    {
        // The name first: the content is found after a power cut only through it.
        if (m_madeIn)
            posix::syncFolder(*std::exchange(m_madeIn, std::nullopt));
#if defined(__APPLE__)
        return ::fsync(m_descriptor) == 0;
#else
        return ::fdatasync(m_descriptor) == 0;
#endif
    }

private:
    int m_descriptor;
    std::optional<std::filesystem::path> m_madeIn;
};

class PosixJournalDisk final : public JournalDisk
{
public:
    std::unique_ptr<File> open(
        const std::filesystem::path &path, std::uintmax_t keep, const std::filesystem::path &permissionsOf) override
    {
        constexpr int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        bool made = false;
        int descriptor = ::open(path.c_str(), flags);
        if (descriptor < 0 && errno == ENOENT) {
            struct stat model
            {
            };
            const bool modelled = ::stat(permissionsOf.c_str(), &model) == 0 && S_ISREG(model.st_mode);
            // The journal holds what the data file holds: it is made no more open than that file.
            const mode_t mode = modelled ? (model.st_mode & 0777) : 0666;
            descriptor = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
            made = descriptor >= 0;
        }
        if (descriptor < 0)
            return nullptr;
        struct stat status
        {
        };
        if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(descriptor);
            return nullptr;
        }
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        const auto size = static_cast<std::uintmax_t>(status.st_size);
        if ((size > keep && ::ftruncate(descriptor, static_cast<off_t>(keep)) != 0)
            || ::lseek(descriptor, static_cast<off_t>(keep < size ? keep : size), SEEK_SET) < 0) {
            ::close(descriptor);
            return nullptr;
        }
        // The folder is synced with the file's first sync, which the journal's writing thread makes.
        return std::make_unique<DescriptorFile>(
            descriptor, made ? std::optional<std::filesystem::path>(path.parent_path()) : std::nullopt);
    }
};

} // namespace

JournalDisk &realJournalDisk()
{
    static PosixJournalDisk disk;
    return disk;
}

} // namespace ledora::storage
