// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskVersion.h"
#include "Journal.h"

#include "ledger/TaskClock.h"
#include "ledger/TaskList.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ledora::storage {

// Turns every change of the running state into the journal's records as it happens: it stands between the task
// list and the list's view (whose events it passes on) and follows the clock's stamp.
//
// A few steps change the list in ways its events do not tell line by line; the window runs each inside a Step:
//   quiet        a load, or the replay of a journal: nothing is recorded, the journal then begins anew or goes on;
//   resettingAll Reset All's change of the ledger, recorded as one record;
//   sorting      the lines left out of place sorted into place, recorded as one record where any line moved.
// A step that ends in a failure, or a whole list replaced outside a step, leaves a state the records cannot
// tell: nothing more is recorded until the journal begins anew.
class JournalRecorder final : public TaskListObserver, public TaskClock::StampObserver
{
public:
    JournalRecorder(JournalSink &sink, const TaskClock &ledger);

    // The view that the list's events are passed on to.
    void setNext(TaskListObserver *next) { m_next = next; }

    // Whether the records follow the state.
    bool isFollowing() const { return !m_lost; }

    // The journal begins anew with the state just taken from the data file version `file` (a load, a save);
    // `knownPrint`, where not empty, is that state's print, made before.
    void startAfresh(const DiskVersion &file, std::string_view knownPrint = {});
    // The same after a load of that version that failed part way (a Reload): the state it left is not one the
    // file alone gives, and the base carries it.
    void startAfreshWithState(const DiskVersion &file);

    class [[nodiscard]] Step
    {
    public:
        ~Step() noexcept;
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        friend class JournalRecorder;
        enum class Kind { Quiet, ResettingAll, Sorting };
        Step(JournalRecorder &recorder, Kind kind);
        JournalRecorder &m_recorder;
        Kind m_kind;
        int m_failures;
    };
    Step quiet() { return { *this, Step::Kind::Quiet }; }
    Step resettingAll() { return { *this, Step::Kind::ResettingAll }; }
    Step sorting() { return { *this, Step::Kind::Sorting }; }

    void aboutToInsert(std::size_t index) override;
    void inserted() override;
    void aboutToRemove(std::size_t index) override;
    void removed() override;
    void changed(std::size_t first, std::size_t last) override;
    void aboutToReset() override;
    void reset() override;
    void selectionChanged() override;
    void stampChanged() override;

private:
    bool recording() const { return m_steps == 0 && !m_lost; }
    void record(JournalChange change);
    // The stamp and selection as the records leave them, taken from the state after a step.
    void takeState();
    void endStep(Step::Kind kind, bool failed);

    JournalSink &m_sink;
    const TaskClock &m_ledger;
    TaskListObserver *m_next = nullptr;
    int m_steps = 0;
    bool m_lost = false;
    // Whether the list changed during the step: a sorting step moves the lines out of place one by one, or
    // sorts the whole list, and either is one record.
    bool m_listChanged = false;
    std::size_t m_index = 0; // of the line about to be added or removed
    std::string m_stamp;
    int m_selection = -1;
};

} // namespace ledora::storage
