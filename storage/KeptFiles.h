// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "TextFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledora::storage {

// The files beside the data file that hold what a save must not lose. Each is written under a name
// of its own (the name below, or that name followed by ".2", ".3", ...), never over an earlier one:
//   lddata.txt.unsaved  the state of a run whose save at its end failed;
//   lddata.txt.unread   a data file that failed to load, kept before anything replaces it;
//   lddata.txt.changed  a data file that another program changed while the system ran, kept
//                       before the save replaced it;
//   lddata.txt.journal.unmatched
//                       the journal of a run that did not end, which the data file on disk no longer
//                       matches (it was changed or replaced since), kept instead of being replayed.
inline const std::filesystem::path rescueFileName = "lddata.txt.unsaved";
inline const std::filesystem::path unreadFileName = "lddata.txt.unread";
inline const std::filesystem::path changedFileName = "lddata.txt.changed";
inline const std::filesystem::path unmatchedJournalName = "lddata.txt.journal.unmatched";

// What a kept file holds, told by its name.
enum class KeptKind {
    Unsaved, // lddata.txt.unsaved: the state of a run whose save at its end failed
    Unread, // lddata.txt.unread: a data file that failed to load
    Changed, // lddata.txt.changed: a data file that another program had changed
    UnmatchedJournal, // lddata.txt.journal.unmatched: the journal of a run that ended unsaved, of another data file
};

struct KeptFile
{
    std::filesystem::path path;
    KeptKind kind;
    friend bool operator==(const KeptFile &, const KeptFile &) = default;
};

// The kept files in the given folders (each looked at once), in the order of the folders and by name: the
// regular files of a kept name only, never a link, FIFO or folder that has one.
std::vector<KeptFile> findKeptFiles(const std::vector<std::filesystem::path> &folders, FileSystem &fileSystem);

} // namespace ledora::storage
