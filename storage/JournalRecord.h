// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextFile.h"

#include "ledger/Clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ledora::storage {

// The records of the journal beside the data file: what the running state was taken from, then each change
// of it, in the terms of the task list and the clock. Each record is one line of text,
//
//   <check> <length> <moment> <kind> <fields>\n
//
// <check> the CRC-32 of "<length> <moment> <kind> <fields>" as eight hexadecimal digits, <length> the number
// of bytes of "<moment> <kind> <fields>", <moment> when the record was made (milliseconds since 1970 UTC).
// A text field is its length in bytes, a blank and the bytes, so that any line of the list fits. A record cut
// short or changed in any byte fails its check and ends the journal there.
//
//   kind  fields           change
//   B     file state       the base: the data file version (its print in hexadecimal, "-" for no file)
//                          and the state its load left (the print of the data file that state would write)
//   F     file state text  the base of a journal begun after a load that failed, whose state the file alone
//                          does not give: as B, and the state itself, the data file text that state would write
//   A     index line       a line added at its sorted place, which is the index
//   D     index            the line at the index removed
//   R     index line       the line at the index replaced in place
//   S     index            the selection (-1: none)
//   T     stamp            the last-update stamp (empty: none)
//   Z                      Reset All: every line's minutes and hours set to zero, the clock stopped
//   O                      the lines left out of place by replacements sorted into place
//   W     file             a save is putting the data file version of that print in place: the records before
//                          are all in it
inline constexpr std::string_view journalHeading = "Quendral Ledora journal 1\n";

struct JournalBase
{
    std::string file; // DiskVersion::print of the data file the state was loaded from
    std::string state; // the print of the data file text of the state the load left
    // The state itself, where the base carries it (F): the data file text, a view into the bytes parsed, valid
    // while they are. A base that carries the state is written from a JournalBaseWithState instead.
    std::optional<std::string_view> stateText = std::nullopt;
    friend bool operator==(const JournalBase &, const JournalBase &) = default;
};

// The base that carries the state, as it is written: the state's text is passed piece by piece straight into
// the record's bytes, so that the record is the only copy of it beside the state. Its print is taken from it.
struct JournalBaseWithState
{
    Moment written = 0;
    std::string file; // DiskVersion::print of the data file version the failed load found
    const TextPieces &state; // the data file text of the state
};
struct JournalAdded
{
    std::int64_t index = 0;
    std::string line;
    friend bool operator==(const JournalAdded &, const JournalAdded &) = default;
};
struct JournalRemoved
{
    std::int64_t index = 0;
    friend bool operator==(const JournalRemoved &, const JournalRemoved &) = default;
};
struct JournalReplaced
{
    std::int64_t index = 0;
    std::string line;
    friend bool operator==(const JournalReplaced &, const JournalReplaced &) = default;
};
struct JournalSelected
{
    std::int64_t index = -1;
    friend bool operator==(const JournalSelected &, const JournalSelected &) = default;
};
struct JournalStamped
{
    std::string stamp;
    friend bool operator==(const JournalStamped &, const JournalStamped &) = default;
};
struct JournalResetAll
{
    friend bool operator==(const JournalResetAll &, const JournalResetAll &) = default;
};
struct JournalSorted
{
    friend bool operator==(const JournalSorted &, const JournalSorted &) = default;
};

struct JournalSaving
{
    std::string file; // DiskVersion::print of the version being put in place
    friend bool operator==(const JournalSaving &, const JournalSaving &) = default;
};

using JournalChange = std::variant<JournalBase, JournalAdded, JournalRemoved, JournalReplaced, JournalSelected,
    JournalStamped, JournalResetAll, JournalSorted, JournalSaving>;

struct JournalRecord
{
    Moment written = 0;
    JournalChange change;
    friend bool operator==(const JournalRecord &, const JournalRecord &) = default;
};

// The record as its line of the journal, appended to `to`.
void appendJournalRecord(std::string &to, const JournalRecord &record);
std::string journalRecordText(const JournalRecord &record);
// The same for the base that carries the state; room for the whole record is taken once.
void appendJournalRecord(std::string &to, const JournalBaseWithState &base);

// The whole records of a journal's bytes, from the heading up to the first record that is cut short or fails
// its check; the first is the base where the journal has one. A base that carries the state views it in the
// bytes.
struct JournalContent
{
    std::vector<JournalRecord> records;
    std::vector<std::size_t> ends; // the byte after each record
    std::size_t size = 0; // all bytes read, whole or not

    bool hasBase() const { return !records.empty() && std::holds_alternative<JournalBase>(records.front().change); }
    // The bytes of the heading and the whole records.
    std::size_t wholeBytes() const { return ends.empty() ? 0 : ends.back(); }
};

JournalContent parseJournal(std::string_view bytes);

// The CRC-32 (the polynomial of zip and PNG) of the bytes; of bytes that follow those whose CRC is `before`.
std::uint32_t crc32(std::string_view bytes, std::uint32_t before = 0);

} // namespace ledora::storage
