// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "JournalDisk.h"
#include "JournalRecord.h"
#include "KeptFiles.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ledora::storage {

// The journal beside the data file, where the data file really is (through links): a run that ends without
// its save leaves in it every change since the state it was taken from, for the next start to replay.
inline const std::filesystem::path journalFileName = "lddata.txt.journal";

// The journal's name for the data file of that name; nothing when the links to the file cannot be followed.
std::optional<std::filesystem::path> journalPathFor(const std::filesystem::path &dataFile, FileSystem &fileSystem);

// What the records of a run go to: a journal on disk, or whatever a test puts in its place.
class JournalSink
{
public:
    virtual ~JournalSink() = default;
    // The journal begins anew with the base, dropping whatever it held.
    virtual void begin(const JournalRecord &base) = 0;
    // The same with a base that carries the state itself; a sink that keeps nothing makes nothing of its text.
    virtual void begin(const JournalBaseWithState &base) = 0;
    virtual void append(const JournalRecord &record) = 0;
};

// What a run without a journal records into: nothing.
class NoJournal final : public JournalSink
{
public:
    void begin(const JournalRecord &) override { }
    void begin(const JournalBaseWithState &) override { }
    void append(const JournalRecord &) override { }
};

// The journal's file. Records are buffered as they come and handed to the disk (written and synced) when the
// caller says: at once after every command, and at least once a minute.
//
// A journal that cannot be opened (a folder that takes no new file) takes nothing until it begins anew. A
// hand-over that fails keeps its records and tries again at the next, cutting off whatever the failed one had
// left of them on disk first; what the disk did take before stays a journal of whole records.
class Journal final : public JournalSink
{
public:
    Journal(std::filesystem::path path, std::filesystem::path permissionsOf, JournalDisk &disk);
    ~Journal() override;
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    // Whether records are taken: the journal began, or goes on, in a file.
    bool isTaking() const { return m_taking; }
    std::size_t pendingBytes() const { return m_pending.size(); }

    // Makes the file anew with the heading and the base alone, handed to the disk at once. False when that failed;
    // the journal then takes nothing. With `syncLater`, the heading and the base are written at once and synced at
    // the next hand-over, as records are: false then only when they could not be written.
    bool startAfresh(const JournalRecord &base, bool syncLater = false);
    // Makes the file anew for the heading and a base given as their text (a large one, that carries the state),
    // taken over as it stands and handed to the disk at the next hand-over. False when the file cannot be made;
    // the journal then takes nothing.
    bool startAfresh(std::string headingAndBase);
    // Goes on with the journal found on disk, whose first `wholeBytes` bytes are its heading and the records that
    // were replayed; the rest is cut off. False when the file cannot be opened; the journal then takes nothing.
    bool resume(std::size_t wholeBytes);

    void begin(const JournalRecord &base) override { startAfresh(base); }
    void begin(const JournalBaseWithState &base) override;
    void append(const JournalRecord &record) override;
    // Records already in their text, taken as append takes them.
    void appendText(std::string_view records);
    // Writes the records taken since the last hand-over and syncs them; true when they are on the disk.
    bool handOver();

    // Closes the file; nothing more is taken. The records not yet handed over are dropped.
    void close();
    // Closes the file and removes it: the data file holds everything (the save at the end of a run).
    void remove(FileSystem &fileSystem);

private:
    bool openAt(std::size_t keep);

    std::filesystem::path m_path;
    std::filesystem::path m_permissionsOf;
    JournalDisk &m_disk;
    std::unique_ptr<JournalDisk::File> m_file;
    bool m_taking = false;
    std::string m_pending;
    std::size_t m_onDisk = 0; // the bytes handed to the disk: the heading and whole records
    std::size_t m_baseBytes = 0; // of the pending bytes, those of a base not yet on the disk
    bool m_unsynced = false; // bytes were written that the next hand-over syncs
};

// The bytes of the journal at that name; nothing when there is none, or it is not a regular file.
std::optional<std::string> readJournal(const std::filesystem::path &path, FileSystem &fileSystem);

// Keeps a journal that does not follow the data file aside, under unmatchedJournalName (or the next free name)
// in its folder, and removes it; returns the name it is kept under. Fails as writeFreshFile does, leaving the
// journal where it was.
std::filesystem::path keepUnmatchedJournal(
    const std::filesystem::path &path, std::string_view bytes, FileSystem &fileSystem);
// The same, leaving the journal where it is: a journal of which only the first records applied goes on from them.
std::filesystem::path keepJournalCopy(
    const std::filesystem::path &path, std::string_view bytes, FileSystem &fileSystem);

} // namespace ledora::storage
