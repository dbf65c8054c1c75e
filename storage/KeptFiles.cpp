// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeptFiles.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ledora::storage {
namespace {

// A kept file's own name, or that name with "." and a number after it. Compared as UTF-8, which any name
// converts to, on Windows too.
bool isKeptName(const std::filesystem::path &path)
{
    const std::u8string name = path.u8string();
    for (const auto &kept : std::array { rescueFileName, unreadFileName, changedFileName, unmatchedJournalName }) {
        const std::u8string base = kept.u8string();
        if (name == base)
            return true;
        if (name.size() > base.size() + 1 && name.compare(0, base.size(), base) == 0 && name[base.size()] == u8'.'
            && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()) + 1, name.end(),
                [](char8_t c) { return c >= u8'0' && c <= u8'9'; }))
            return true;
    }
    return false;
}

} // namespace

std::vector<std::filesystem::path> findKeptFiles(
    const std::vector<std::filesystem::path> &folders, FileSystem &fileSystem)
{
    std::vector<std::filesystem::path> kept;
    std::vector<std::filesystem::path> seen;
    for (const auto &folder : folders) {
        std::error_code error;
        const auto identity = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, error);
        if (std::find(seen.begin(), seen.end(), identity) != seen.end())
            continue;
        seen.push_back(identity);
        std::vector<std::filesystem::path> names;
        for (const auto &name : fileSystem.list(folder)) {
            if (isKeptName(name))
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const auto &name : names)
            kept.push_back(folder / name);
    }
    return kept;
}

} // namespace ledora::storage
