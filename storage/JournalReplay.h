// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskVersion.h"
#include "JournalRecord.h"

#include "ledger/Clock.h"
#include "ledger/TaskClock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ledora::storage {

// The print of the data file text that the state would write: the list in its order, the selection and the
// stamp. A journal's base names by it the state its load left, so that a journal is replayed only onto a list
// that the same file put in the same order (a collation changed since orders it otherwise).
std::string statePrint(const TaskClock &clock);
// The same of a state given in its parts: the lines in list order, the selection index and the stamp.
std::string statePrint(const TextLines &lines, std::int64_t selection, std::string_view stamp);

// The base of a journal that follows the state just taken from the data file version `file`; `knownPrint`, where
// not empty, is that state's print, made before.
JournalBase journalBase(const DiskVersion &file, const TaskClock &clock, std::string_view knownPrint = {});

enum class JournalFit {
    Follows, // the base names the data file on disk and the state its load left, or carries the state itself
    NoBase, // nothing whole: no journal, a journal cut short in its base, or not a journal
    OtherFile, // the data file was changed or replaced since
    Saved, // the journal ends in the save that put the data file on disk in place: the file holds all of it
    OtherState, // the same file, but its load left another state
};

// Whether the journal may be replayed onto the clock that has just taken the data file read as `onDisk`;
// `loadedPrint`, where not empty, is the print of the state it took, made before.
JournalFit journalFit(const JournalContent &content, const DiskVersion &onDisk, const TaskClock &loaded,
    std::string_view loadedPrint = {});

struct JournalReplay
{
    // The base carried a state other than the one the load left, and the clock took it in its place.
    bool tookState = false;
    std::size_t applied = 0; // records applied after the base
    std::size_t wholeBytes = 0; // the journal's bytes up to the last record applied: where it goes on; 0 where
                                // the base itself did not apply
    Moment lastWritten = 0; // when the last record applied, or the base, was made
    bool complete = false; // every whole record applied; false: one did not apply to the state, and it and
                           // those after it were left out
};

// Applies the records after the base, in order, through the list's and the clock's own operations, so that the
// clock holds the state as it was at the last record. Requires a journal that follows the clock's state. A base
// that carries the state puts it in place of the clock's first: its lines in their order, the selection and the
// stamp (a base whose state does not read applies nothing, and the replay is not complete).
JournalReplay replayJournal(const JournalContent &content, TaskClock &clock);

} // namespace ledora::storage
