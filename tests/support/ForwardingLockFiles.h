// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/LockFiles.h"

namespace ledora::test {

// The real lock calls, every one handed on; a test double overrides the steps it changes. Its pauses only
// count, so that no test waits.
class ForwardingLockFiles : public storage::LockFiles
{
public:
    Creation create(const std::filesystem::path &path, std::string_view content) override
    {
        return real().create(path, content);
    }
    std::optional<Found> read(const std::filesystem::path &path) override { return real().read(path); }
    bool removeStale(const std::filesystem::path &path, std::string_view content) override
    {
        return real().removeStale(path, content);
    }
    Creation lockInPlace(const std::filesystem::path &dataFile) override { return real().lockInPlace(dataFile); }
    bool heldInPlace(const std::filesystem::path &dataFile) override { return real().heldInPlace(dataFile); }
    bool processRuns(std::uint64_t process) override { return real().processRuns(process); }
    std::optional<std::string> programOf(std::uint64_t process) override { return real().programOf(process); }
    Self self() override { return real().self(); }
    void pause() override { ++pauses; }

    int pauses = 0;

protected:
    static storage::LockFiles &real() { return storage::realLockFiles(); }
};

} // namespace ledora::test
