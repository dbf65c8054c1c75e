// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalWriter.h"

#include <chrono>

namespace ledora::storage {
namespace {

// A disk that refused the last records is asked again after this long, also when no new record comes.
constexpr std::chrono::seconds retryAfter { 5 };

} // namespace

JournalWriter::JournalWriter(Journal &journal)
    : m_journal(journal)
    , m_taking(journal.isTaking())
    , m_thread([this] { run(); })
{ }

JournalWriter::~JournalWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto woken = [this] { return m_kicked || m_stopping; };
        if (m_failed)
            m_wake.wait_for(lock, retryAfter, woken);
        else
            m_wake.wait(lock, woken);
        if (m_stopping)
            return;
        m_kicked = false;
        const std::size_t handOvers = m_handOvers;
        const std::string bytes = std::move(m_passed);
        m_passed.clear();
        m_writing = true;
        lock.unlock();
        m_journal.appendText(bytes);
        const bool done = m_journal.handOver();
        lock.lock();
        m_writing = false;
        m_failed = !done && m_journal.isTaking();
        m_handOversDone = handOvers;
        m_still.notify_all();
    }
}

std::unique_lock<std::mutex> JournalWriter::stillWriter()
{
    std::unique_lock lock(m_mutex);
    m_still.wait(lock, [this] { return !m_writing; });
    // What was handed over and not yet written belongs to the file as it was: dropped with it.
    m_passed.clear();
    m_taken.clear();
    m_failed = false;
    m_handOversDone = m_handOvers;
    return lock;
}

bool JournalWriter::isTaking() const
{
    return m_taking;
}

bool JournalWriter::startAfresh(const JournalRecord &base)
{
    bool started = false;
    {
        const auto lock = stillWriter();
        // The heading and the base are written here, where whoever looks at the file finds them at once, and synced
        // on the writing thread: a load or a save then waits for no sync of the disk. Records that come later are
        // synced after them, in the order taken.
        started = m_journal.startAfresh(base, true);
        m_taking = m_journal.isTaking();
        if (m_taking) {
            ++m_handOvers;
            m_kicked = true;
        }
    }
    m_wake.notify_one();
    return started;
}

bool JournalWriter::startAfresh(const JournalBaseWithState &base)
{
    std::string headingAndBase(journalHeading);
    appendJournalRecord(headingAndBase, base);
    {
        const auto lock = stillWriter();
        m_taking = m_journal.startAfresh(std::move(headingAndBase));
        if (!m_taking)
            return false;
        ++m_handOvers;
        m_kicked = true;
    }
    m_wake.notify_one();
    return true;
}

bool JournalWriter::resume(std::size_t wholeBytes)
{
    const auto lock = stillWriter();
    const bool resumed = m_journal.resume(wholeBytes);
    m_taking = m_journal.isTaking();
    return resumed;
}

void JournalWriter::append(const JournalRecord &record)
{
    if (!m_taking)
        return;
    const bool wasEmpty = m_taken.empty();
    appendJournalRecord(m_taken, record);
    if (wasEmpty && m_whenTaken)
        m_whenTaken();
}

void JournalWriter::handOver()
{
    if (m_taken.empty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        // A journal that the writing thread stopped (a disk that refused records for hours) takes no more.
        if (!m_writing && !m_journal.isTaking()) {
            m_taking = false;
            m_taken.clear();
            return;
        }
        if (m_passed.empty())
            m_passed.swap(m_taken);
        else
            m_passed += m_taken;
        ++m_handOvers;
        m_kicked = true;
    }
    m_taken.clear();
    m_wake.notify_one();
}

bool JournalWriter::handOverAndWait()
{
    handOver();
    std::unique_lock lock(m_mutex);
    if (!m_taking)
        return false;
    // Also with nothing new: records a failed attempt left are tried once more.
    ++m_handOvers;
    m_kicked = true;
    const std::size_t awaited = m_handOvers;
    m_wake.notify_one();
    m_still.wait(lock, [&] { return m_handOversDone >= awaited && !m_writing; });
    return !m_failed && m_journal.isTaking();
}

void JournalWriter::close()
{
    const auto lock = stillWriter();
    m_journal.close();
    m_taking = false;
}

void JournalWriter::remove(FileSystem &fileSystem)
{
    const auto lock = stillWriter();
    m_journal.remove(fileSystem);
    m_taking = false;
}

} // namespace ledora::storage
