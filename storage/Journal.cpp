// SPDX-License-Identifier: GPL-3.0-or-later
#include "Journal.h"

#include "SafeWrite.h"

namespace ledora::storage {
namespace {

// Records kept while the disk takes none, beside a base not yet on it; beyond this (hours of a disk that refuses
// every write) the journal stops, leaving on disk what it had handed over.
constexpr std::size_t mostPending = std::size_t { 4 } << 20;
// Room this large, once handed over, is given back rather than kept for the small records that follow.
constexpr std::size_t mostRoomKept = std::size_t { 1 } << 20;

} // namespace

std::optional<std::filesystem::path> journalPathFor(const std::filesystem::path &dataFile, FileSystem &fileSystem)
{
    const auto target = finalTarget(dataFile, fileSystem);
    if (!target)
        return std::nullopt;
    return target->parent_path() / journalFileName;
}

Journal::Journal(std::filesystem::path path, std::filesystem::path permissionsOf, JournalDisk &disk)
    : m_path(std::move(path))
    , m_permissionsOf(std::move(permissionsOf))
    , m_disk(disk)
{ }

Journal::~Journal() = default;

bool Journal::openAt(std::size_t keep)
{
    // The file open before is closed first: Windows opens no file for writing a second time while a handle to it
    // still writes.
    m_file.reset();
    m_file = m_disk.open(m_path, keep, m_permissionsOf);
    return m_file != nullptr;
}

bool Journal::startAfresh(const JournalRecord &base, bool syncLater)
{
    std::string pending(journalHeading);
    appendJournalRecord(pending, base);
    if (!startAfresh(std::move(pending)))
        return false;
    if (!syncLater)
        return handOver();
    if (!m_file->write(m_pending)) {
        // Tried again, the sync with it, at the next hand-over.
        m_file.reset();
        return false;
    }
    m_onDisk += m_pending.size();
    m_pending.clear();
    m_baseBytes = 0;
    m_unsynced = true;
    return true;
}

bool Journal::startAfresh(std::string headingAndBase)
{
    m_pending = std::move(headingAndBase);
    m_baseBytes = m_pending.size();
    m_onDisk = 0;
    m_unsynced = false;
    m_taking = openAt(0);
    if (!m_taking)
        close();
    return m_taking;
}

void Journal::begin(const JournalBaseWithState &base)
{
    std::string pending(journalHeading);
    appendJournalRecord(pending, base);
    if (startAfresh(std::move(pending)))
        handOver();
}

bool Journal::resume(std::size_t wholeBytes)
{
    m_pending.clear();
    m_baseBytes = 0;
    m_unsynced = false;
    m_onDisk = wholeBytes;
    m_taking = openAt(wholeBytes);
    return m_taking;
}

void Journal::append(const JournalRecord &record)
{
    if (m_taking)
        appendJournalRecord(m_pending, record);
}

void Journal::appendText(std::string_view records)
{
    if (m_taking)
        m_pending += records;
}

bool Journal::handOver()
{
    if (!m_taking)
        return false;
    if (m_pending.empty() && !m_unsynced)
        return true;
    // After a failed hand-over the file is opened again where its whole records end.
    if (!m_file && !openAt(m_onDisk)) {
        if (m_pending.size() - m_baseBytes > mostPending)
            close();
        return false;
    }
    // Where only the sync of bytes written before is left, nothing is written.
    if ((!m_pending.empty() && !m_file->write(m_pending)) || !m_file->sync()) {
        m_file.reset();
        if (m_pending.size() - m_baseBytes > mostPending)
            close();
        return false;
    }
    m_onDisk += m_pending.size();
    m_baseBytes = 0;
    if (m_pending.capacity() > mostRoomKept)
        std::string().swap(m_pending);
    else
        m_pending.clear();
    m_unsynced = false;
    return true;
}

void Journal::close()
{
    m_file.reset();
    m_taking = false;
    std::string().swap(m_pending);
    m_baseBytes = 0;
    m_unsynced = false;
}

void Journal::remove(FileSystem &fileSystem)
{
    close();
    if (fileSystem.kind(m_path) == FileSystem::Kind::Regular)
        fileSystem.remove(m_path);
}

std::optional<std::string> readJournal(const std::filesystem::path &path, FileSystem &fileSystem)
{
    if (fileSystem.kind(path) != FileSystem::Kind::Regular)
        return std::nullopt;
    return fileSystem.readAll(path);
}

std::filesystem::path keepUnmatchedJournal(
    const std::filesystem::path &path, std::string_view bytes, FileSystem &fileSystem)
{
    auto kept = keepJournalCopy(path, bytes, fileSystem);
    fileSystem.remove(path);
    return kept;
}

std::filesystem::path keepJournalCopy(const std::filesystem::path &path, std::string_view bytes, FileSystem &fileSystem)
{
    return writeFreshFile(path.parent_path() / unmatchedJournalName, bytes, path, fileSystem);
}

} // namespace ledora::storage
