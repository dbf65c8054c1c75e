// SPDX-License-Identifier: GPL-3.0-or-later
#include "PosixFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ledora::storage::posix {

int openRegular(const std::filesystem::path &path, int flags)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO, and O_NOCTTY keeps a terminal from
    // becoming the process's controlling one.
    const int descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

bool writeAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since going on without progress could loop forever.
        if (written <= 0)
            return false;
        // After 10 of 16 bytes, the next round writes the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void syncFolder(const std::filesystem::path &folder)
{
    // A folder that cannot be opened or synced is passed over silently, so callers cannot learn
    // whether its entries reached the disk.
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace ledora::storage::posix
