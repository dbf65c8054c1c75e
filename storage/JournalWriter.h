// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Journal.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ledora::storage {

// Hands the journal's records to the disk on a thread of its own, so that the thread that makes them only copies
// their bytes: a command costs the user no write and no wait for the disk.
//
// Records are taken into a buffer as they come; handOver() passes the buffer to the writing thread, which writes
// and syncs everything passed to it, in the order passed, as one piece. A write or sync that fails is tried again
// at the next hand-over, or after a few seconds, with the journal's own care for the bytes it left behind. The
// steps that begin, go on with, close or remove the file wait for the writing thread to stand still first, and
// drop what was not yet written where the journal begins anew or closes: what the disk already took stays whole.
class JournalWriter final : public JournalSink
{
public:
    explicit JournalWriter(Journal &journal);
    ~JournalWriter() override;
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // Called when a record is taken into an empty buffer, so that the caller can hand it over once the command
    // that made it is done.
    void setWhenTaken(std::function<void()> whenTaken) { m_whenTaken = std::move(whenTaken); }

    bool isTaking() const;

    bool startAfresh(const JournalRecord &base);
    // Begins anew with a base that carries the state: the base is made on the calling thread, the one copy of the
    // state beside it, and goes to the disk on the writing thread like the records after it. False when the file
    // cannot be made.
    bool startAfresh(const JournalBaseWithState &base);
    bool resume(std::size_t wholeBytes);
    void begin(const JournalRecord &base) override { startAfresh(base); }
    void begin(const JournalBaseWithState &base) override { startAfresh(base); }
    void append(const JournalRecord &record) override;

    // Passes the records taken to the writing thread and returns at once.
    void handOver();
    // Passes them and waits until everything passed is on the disk, or the attempt to put it there failed;
    // true when it is on the disk.
    bool handOverAndWait();

    void close();
    void remove(FileSystem &fileSystem);

private:
    void run();
    // Waits until the writing thread stands still; the lock then keeps it so.
    std::unique_lock<std::mutex> stillWriter();

    Journal &m_journal;
    std::function<void()> m_whenTaken;
    std::string m_taken; // records taken and not yet handed over; only the making thread touches it
    bool m_taking = false; // mirrors the journal, for the making thread

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_still;
    std::string m_passed; // handed over, not yet given to the journal
    bool m_writing = false; // the writing thread is at the disk, the lock released
    bool m_failed = false; // the last attempt failed, and its bytes wait in the journal
    bool m_kicked = false;
    bool m_stopping = false;
    std::size_t m_handOvers = 0; // hand-overs passed
    std::size_t m_handOversDone = 0; // hand-overs whose bytes the writing thread has tried to put on the disk
    std::thread m_thread;
};

} // namespace ledora::storage
