// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeptFiles.h"

#include "SafeWrite.h"

#include <algorithm>
#include <utility>

namespace ledora::storage {
namespace {

// The kind of file a kept name stands for, if it is one: a kept file's own name, or that name with "." and a
// number after it.
std::optional<KeptKind> keptKind(const std::filesystem::path &name)
{
    for (const auto &[base, kind] : { std::pair { rescueFileName, KeptKind::Unsaved },
             std::pair { unreadFileName, KeptKind::Unread }, std::pair { changedFileName, KeptKind::Changed },
             std::pair { unmatchedJournalName, KeptKind::UnmatchedJournal } }) {
        if (isFreshName(name, base))
            return kind;
    }
    return std::nullopt;
}

} // namespace

std::vector<KeptFile> findKeptFiles(const std::vector<std::filesystem::path> &folders, FileSystem &fileSystem)
{
    std::vector<KeptFile> kept;
    std::vector<std::filesystem::path> seen;
    for (const auto &folder : folders) {
        std::error_code error;
        const auto identity = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, error);
        if (std::find(seen.begin(), seen.end(), identity) != seen.end())
            continue;
        seen.push_back(identity);
        std::vector<KeptFile> found;
        for (const auto &name : fileSystem.list(folder)) {
            const auto kind = keptKind(name);
            if (kind && fileSystem.kind(folder / name) == FileSystem::Kind::Regular)
                found.push_back({ folder / name, *kind });
        }
        std::sort(found.begin(), found.end(), [](const KeptFile &a, const KeptFile &b) { return a.path < b.path; });
        kept.insert(kept.end(), found.begin(), found.end());
    }
    return kept;
}

} // namespace ledora::storage
