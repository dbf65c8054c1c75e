// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalReplay.h"

#include "DataFile.h"
#include "TextFile.h"

#include "ledger/Failure.h"
#include "ledger/Integer.h"
#include "ledger/TaskCommands.h"

namespace ledora::storage {
namespace {

bool isIndexOf(const TaskList &list, std::int64_t index)
{
    return index >= 0 && static_cast<std::uint64_t>(index) < list.count();
}

// Applies one change; false when it does not apply to the state, which then stays as it was.
bool apply(const JournalChange &change, TaskClock &clock)
{
    TaskList &list = clock.list();
    return std::visit(
        [&](const auto &step) {
            using Step = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<Step, JournalBase>) {
                return false;
            } else if constexpr (std::is_same_v<Step, JournalAdded>) {
                // The list puts the line where it put it in the run, since it holds the same lines in the same order.
                if (step.index < 0 || static_cast<std::uint64_t>(step.index) > list.count())
                    return false;
                const auto at = static_cast<std::int64_t>(list.add(step.line));
                if (at == step.index)
                    return true;
                list.remove(at);
                return false;
            } else if constexpr (std::is_same_v<Step, JournalRemoved>) {
                if (!isIndexOf(list, step.index))
                    return false;
                list.remove(step.index);
                return true;
            } else if constexpr (std::is_same_v<Step, JournalReplaced>) {
                if (!isIndexOf(list, step.index))
                    return false;
                list.replace(step.index, step.line);
                return true;
            } else if constexpr (std::is_same_v<Step, JournalSelected>) {
                if (step.index != -1 && !isIndexOf(list, step.index))
                    return false;
                list.select(step.index);
                return true;
            } else if constexpr (std::is_same_v<Step, JournalStamped>) {
                clock.setStamp(step.stamp);
                return true;
            } else if constexpr (std::is_same_v<Step, JournalResetAll>) {
                resetAllTimes(clock);
                return true;
            } else if constexpr (std::is_same_v<Step, JournalSorted>) {
                list.sortAnew();
                return true;
            } else {
                // The file on disk is still the one the base names: the save did not put its version in place.
                static_assert(std::is_same_v<Step, JournalSaving>);
                return true;
            }
        },
        change);
}

// Puts the state a base carries in place of the clock's: the data file text as a save wrote it, taken as it
// stands, the lines in their order (not sorted: a rename may have left one out of place). False when the text is
// not one a save writes; the clock then stays as it was.
bool takeState(std::string_view text, TaskClock &clock)
{
    TextLines lines = splitLines(text);
    if (lines.size() < 2)
        return false;
    std::string stamp(lines.back());
    lines.pop_back();
    const auto selected = parseIndexLine(lines.back());
    if (!selected || *selected < -1 || *selected >= static_cast<std::int64_t>(lines.size()) - 1)
        return false;
    lines.pop_back();
    clock.list().restore(std::move(lines), *selected);
    clock.setStamp(std::move(stamp));
    return true;
}

std::string printOf(const DataFileText &text)
{
    const DiskVersion::FingerprintedText printed(text);
    printed.writeTo([](std::string_view) { return true; });
    DiskVersion version;
    version.note(printed);
    return version.print();
}

} // namespace

std::string statePrint(const TaskClock &clock)
{
    // Nothing is written: the pieces are made only to be fingerprinted.
    return printOf(DataFileText(clock, DataFileText::Making::AsTaken));
}

std::string statePrint(const TextLines &lines, std::int64_t selection, std::string_view stamp)
{
    return printOf(DataFileText(lines, selection, stamp, DataFileText::Making::AsTaken));
}

JournalBase journalBase(const DiskVersion &file, const TaskClock &clock, std::string_view knownPrint)
{
    return { file.print(), knownPrint.empty() ? statePrint(clock) : std::string(knownPrint) };
}

JournalFit journalFit(
    const JournalContent &content, const DiskVersion &onDisk, const TaskClock &loaded, std::string_view loadedPrint)
{
    if (!content.hasBase())
        return JournalFit::NoBase;
    const auto &base = std::get<JournalBase>(content.records.front().change);
    if (base.file != onDisk.print()) {
        const auto *saving = std::get_if<JournalSaving>(&content.records.back().change);
        return saving && saving->file == onDisk.print() ? JournalFit::Saved : JournalFit::OtherFile;
    }
    // A base that carries the state follows the file version alone: its state replaces the one the load left.
    if (!base.stateText && base.state != (loadedPrint.empty() ? statePrint(loaded) : std::string(loadedPrint)))
        return JournalFit::OtherState;
    return JournalFit::Follows;
}

JournalReplay replayJournal(const JournalContent &content, TaskClock &clock)
{
    JournalReplay replay;
    if (!content.hasBase())
        return replay;
    const auto &base = std::get<JournalBase>(content.records.front().change);
    if (base.stateText && base.state != statePrint(clock)) {
        if (!takeState(*base.stateText, clock))
            return replay;
        replay.tookState = true;
    }
    replay.wholeBytes = content.ends.front();
    replay.lastWritten = content.records.front().written;
    for (std::size_t i = 1; i < content.records.size(); ++i) {
        const JournalRecord &record = content.records[i];
        if (!apply(record.change, clock))
            return replay;
        ++replay.applied;
        replay.wholeBytes = content.ends[i];
        replay.lastWritten = record.written;
    }
    replay.complete = true;
    return replay;
}

} // namespace ledora::storage
