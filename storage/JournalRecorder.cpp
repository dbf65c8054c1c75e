// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalRecorder.h"

#include "DataFile.h"
#include "JournalReplay.h"

#include <exception>

namespace ledora::storage {

// Sends list changes, a new selection or a new stamp to the sink as records, and passes the list's
// events on to the next observer. Insertions and removals come in pairs: the first call keeps the
// index, the second records with it. m_stamp and m_selection hold what the records already tell,
// so a repeated notice adds nothing. While a Step is open or m_lost is set, events record nothing;
// the end of the outermost Step writes its one record, if any, and takes both values anew. Only
// the two methods that start afresh clear m_lost.
JournalRecorder::JournalRecorder(JournalSink &sink, const TaskClock &ledger)
    : m_sink(sink)
    , m_ledger(ledger)
{
    takeState();
}

void JournalRecorder::takeState()
{
    m_stamp = m_ledger.stamp();
    m_selection = m_ledger.list().selection();
}

void JournalRecorder::record(JournalChange change)
{
    m_sink.append({ m_ledger.clock().now(), std::move(change) });
}

void JournalRecorder::startAfresh(const DiskVersion &file, std::string_view knownPrint)
{
    m_lost = false;
    takeState();
    m_sink.begin({ m_ledger.clock().now(), journalBase(file, m_ledger, knownPrint) });
}

void JournalRecorder::startAfreshWithState(const DiskVersion &file)
{
    m_lost = false;
    takeState();
    // The base holds only a reference to this text, so it has to live until begin() returns.
    const DataFileText state(m_ledger);
    m_sink.begin(JournalBaseWithState { m_ledger.clock().now(), file.print(), state });
}

JournalRecorder::Step::Step(JournalRecorder &recorder, Kind kind)
    : m_recorder(recorder)
    , m_kind(kind)
    , m_failures(std::uncaught_exceptions())
{
    ++m_recorder.m_steps;
    m_recorder.m_listChanged = false;
}

JournalRecorder::Step::~Step() noexcept
{
    // Only an exception begun during the step counts: with one in flight at the start and one now,
    // the step did not fail.
    m_recorder.endStep(m_kind, std::uncaught_exceptions() > m_failures);
}

void JournalRecorder::endStep(Step::Kind kind, bool failed)
{
    // Steps may nest; an inner one only lowers the count, and the outermost one's kind decides the
    // record.
    --m_steps;
    if (m_steps > 0)
        return;
    if (failed && kind != Step::Kind::Quiet)
        m_lost = true;
    if (!m_lost) {
        if (kind == Step::Kind::ResettingAll)
            record(JournalResetAll {});
        else if (kind == Step::Kind::Sorting && m_listChanged)
            record(JournalSorted {});
    }
    takeState();
}

void JournalRecorder::aboutToInsert(std::size_t index)
{
    m_index = index;
    if (m_next)
        m_next->aboutToInsert(index);
}

void JournalRecorder::inserted()
{
    m_listChanged = true;
    if (recording()) {
        record(JournalAdded { static_cast<std::int64_t>(m_index),
            std::string(m_ledger.list().item(static_cast<std::int64_t>(m_index))) });
        // Replaying the insertion moves the selection in the same way, so it is taken over here
        // and selectionChanged() writes no second record for it.
        m_selection = m_ledger.list().selection();
    }
    if (m_next)
        m_next->inserted();
}

void JournalRecorder::aboutToRemove(std::size_t index)
{
    m_index = index;
    if (m_next)
        m_next->aboutToRemove(index);
}

void JournalRecorder::removed()
{
    m_listChanged = true;
    if (recording()) {
        record(JournalRemoved { static_cast<std::int64_t>(m_index) });
        m_selection = m_ledger.list().selection();
    }
    if (m_next)
        m_next->removed();
}

void JournalRecorder::changed(std::size_t first, std::size_t last)
{
    m_listChanged = true;
    if (recording()) {
        // `last` is included: changed(2, 4) gives three records.
        for (std::size_t index = first; index <= last; ++index)
            record(JournalReplaced { static_cast<std::int64_t>(index),
                std::string(m_ledger.list().item(static_cast<std::int64_t>(index))) });
    }
    if (m_next)
        m_next->changed(first, last);
}

void JournalRecorder::aboutToReset()
{
    if (m_next)
        m_next->aboutToReset();
}

void JournalRecorder::reset()
{
    m_listChanged = true;
    if (m_steps == 0)
        m_lost = true;
    if (m_next)
        m_next->reset();
}

void JournalRecorder::selectionChanged()
{
    if (recording() && m_ledger.list().selection() != m_selection) {
        m_selection = m_ledger.list().selection();
        record(JournalSelected { m_selection });
    }
    if (m_next)
        m_next->selectionChanged();
}

void JournalRecorder::stampChanged()
{
    if (recording() && m_ledger.stamp() != m_stamp) {
        m_stamp = m_ledger.stamp();
        record(JournalStamped { m_stamp });
    }
}

} // namespace ledora::storage
