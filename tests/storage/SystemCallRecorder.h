// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace ledora::test {

// The system calls by which the real file system makes a write last, as the program made them. The test
// executable is linked with these calls wrapped (the linker's --wrap), so the program's own calls pass
// through here, are noted while a recorder exists, and may be made to fail.
struct SystemCall
{
    enum class Kind {
        Write,
        Flush, // fsync or fdatasync
        Truncate,
        Rename,
    };
    Kind kind;
    std::filesystem::path path; // the file of the descriptor, or the renamed file's old name
    std::filesystem::path to; // a renamed file's new name

    friend bool operator==(const SystemCall &, const SystemCall &) = default;
};

std::ostream &operator<<(std::ostream &out, const SystemCall &call);

// Notes every wrapped call made while it exists; only one exists at a time.
class SystemCallRecorder final
{
public:
    SystemCallRecorder();
    ~SystemCallRecorder();
    SystemCallRecorder(const SystemCallRecorder &) = delete;
    SystemCallRecorder &operator=(const SystemCallRecorder &) = delete;

    // Every later call of this kind fails with EIO, as on a disk that gives up.
    void fail(SystemCall::Kind kind) { m_failing.insert(kind); }
    bool fails(SystemCall::Kind kind) const { return m_failing.contains(kind); }

    void note(SystemCall call) { m_calls.push_back(std::move(call)); }
    // The calls that concern files in `folder` or the folder itself, successive writes to one file as one.
    std::vector<SystemCall> callsIn(const std::filesystem::path &folder) const;

private:
    std::vector<SystemCall> m_calls;
    std::set<SystemCall::Kind> m_failing;
};

} // namespace ledora::test
