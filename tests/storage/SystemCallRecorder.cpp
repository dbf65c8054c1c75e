// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemCallRecorder.h"

#include <cerrno>
#include <cstdio>
#include <ostream>

#include <sys/types.h>
#include <unistd.h>

extern "C" {
// Stands between the program and the C library for five file calls. Each wrapped call resolves its
// names to paths, passes them to noted(), and then either returns -1 or goes on to the matching
// __real_ symbol, which the linker binds to the library's own function. A single pointer joins
// these free functions to the recorder object, so without a recorder the calls just pass through.
ssize_t __real_write(int descriptor, const void *bytes, size_t count);
int __real_fsync(int descriptor);
int __real_fdatasync(int descriptor);
int __real_ftruncate(int descriptor, off_t length);
int __real_rename(const char *from, const char *to);
}

namespace ledora::test {
namespace {

SystemCallRecorder *recording = nullptr;

// The link is read at the moment of the call, so a file written and later renamed is noted under
// its old name. An unreadable link gives an empty path.
std::filesystem::path pathOf(int descriptor)
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    return error ? std::filesystem::path() : path;
}

// A name as the descriptors' names read: its folder's links resolved, the name itself left as it is.
std::filesystem::path absolute(const char *name)
{
    const std::filesystem::path path(name);
    std::error_code error;
    // Only the folder is resolved: rename acts on a link itself, and the new name may not exist
    // yet, which would make canonical fail. A bare name is taken to be in the current folder.
    auto folder = std::filesystem::canonical(path.has_parent_path() ? path.parent_path() : ".", error);
    return error ? path : folder / path.filename();
}

// Notes the call; true when it is to fail.
bool noted(SystemCall::Kind kind, std::filesystem::path path, std::filesystem::path to = {})
{
    if (!recording)
        return false;
    // Noting may allocate and so change errno, which the caller must not see.
    const int error = errno;
    recording->note({ kind, std::move(path), std::move(to) });
    errno = error;
    // The check comes after the noting, so a call made to fail is listed too.
    if (!recording->fails(kind))
        return false;
    errno = EIO;
    return true;
}

bool within(const std::filesystem::path &path, const std::filesystem::path &folder)
{
    // Direct children only: /a/b/f is not within /a.
    return path == folder || path.parent_path() == folder;
}

} // namespace

SystemCallRecorder::SystemCallRecorder()
{
    recording = this;
}

SystemCallRecorder::~SystemCallRecorder()
{
    recording = nullptr;
}

std::vector<SystemCall> SystemCallRecorder::callsIn(const std::filesystem::path &folder) const
{
    // Noted paths have their folders' links resolved, so the folder must be too. It has to exist,
    // or canonical throws.
    const std::filesystem::path real = std::filesystem::canonical(folder);
    std::vector<SystemCall> calls;
    for (const SystemCall &call : m_calls) {
        if (!within(call.path, real) && !within(call.to, real))
            continue;
        // Compares with the last call kept, so calls elsewhere do not part two writes; write,
        // write, flush, write gives write, flush, write.
        if (call.kind == SystemCall::Kind::Write && !calls.empty() && calls.back() == call)
            continue;
        calls.push_back(call);
    }
    return calls;
}

std::ostream &operator<<(std::ostream &out, const SystemCall &call)
{
    // Indexed by Kind, so the order must be that of its enumerators.
    static constexpr const char *names[] = { "write", "flush", "truncate", "rename" };
    out << names[static_cast<int>(call.kind)] << ' ' << call.path;
    if (call.kind == SystemCall::Kind::Rename)
        out << " to " << call.to;
    return out;
}

} // namespace ledora::test

using ledora::test::SystemCall;

extern "C" {

ssize_t __wrap_write(int descriptor, const void *bytes, size_t count)
{
    if (ledora::test::noted(SystemCall::Kind::Write, ledora::test::pathOf(descriptor)))
        return -1;
    return __real_write(descriptor, bytes, count);
}

int __wrap_fsync(int descriptor)
{
    if (ledora::test::noted(SystemCall::Kind::Flush, ledora::test::pathOf(descriptor)))
        return -1;
    return __real_fsync(descriptor);
}

int __wrap_fdatasync(int descriptor)
{
    if (ledora::test::noted(SystemCall::Kind::Flush, ledora::test::pathOf(descriptor)))
        return -1;
    return __real_fdatasync(descriptor);
}

int __wrap_ftruncate(int descriptor, off_t length)
{
    if (ledora::test::noted(SystemCall::Kind::Truncate, ledora::test::pathOf(descriptor)))
        return -1;
    return __real_ftruncate(descriptor, length);
}

int __wrap_rename(const char *from, const char *to)
{
    if (ledora::test::noted(SystemCall::Kind::Rename, ledora::test::absolute(from), ledora::test::absolute(to)))
        return -1;
    return __real_rename(from, to);
}
}
