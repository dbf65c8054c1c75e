// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFile.h"

#include "JournalReplay.h"
#include "SafeWrite.h"
#include "TextFile.h"

#include "ledger/Collation.h"
#include "ledger/Failure.h"
#include "ledger/Integer.h"
#include "ledger/TaskLine.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace ledora::storage {

namespace {

// Appends short texts to a piece of room taken once, as a line and its CR LF, each copied in words of
// sixteen bytes: a task line is too short for a call of the library's copy to pay.
class Piece final
{
public:
    // The room is not written before it is filled: its pages are first touched by the thread that fills it, not
    // by the one that makes the piece.
    explicit Piece(std::size_t size = 64 * 1024)
        : m_room(std::make_unique_for_overwrite<char[]>(size))
        , m_size(size)
    { }

    bool fits(std::size_t count) const { return m_used + count <= m_size; }
    bool empty() const { return m_used == 0; }
    std::string_view text() const { return { m_room.get(), m_used }; }
    void clear() { m_used = 0; }
    void add(std::string_view text)
    {
        copy(m_room.get() + m_used, text);
        m_used += text.size();
    }
    // A line and its CR LF, where both fit.
    void addLine(std::string_view line)
    {
        char *const to = m_room.get() + m_used;
        copy(to, line);
        to[line.size()] = '\r';
        to[line.size() + 1] = '\n';
        m_used += line.size() + 2;
    }

private:
    // In words of 16 bytes, the last of them ending where the text ends (over bytes already copied), as a line is
    // mostly a few words long.
    static void copy(char *to, std::string_view text)
    {
        constexpr std::size_t word = 16;
        const char *const from = text.data();
        const std::size_t size = text.size();
        if (size < word) {
            if (size > 0)
                std::memcpy(to, from, size);
            return;
        }
        std::size_t at = 0;
        for (; at + word <= size; at += word)
            std::memcpy(to + at, from + at, word);
        if (at < size)
            std::memcpy(to + size - word, from + size - word, word);
    }

    std::unique_ptr<char[]> m_room;
    std::size_t m_size;
    std::size_t m_used = 0;
};

} // namespace

namespace {

// Hands the data file's text to `put` in pieces: the task lines, then the index line and the stamp, each
// ended by CR LF. A line longer than a piece goes as it stands.
template<typename Room, typename Put> bool passText(const DataFileText::State &state, Room &room, const Put &put)
{
    Piece *piece = room();
    if (!piece)
        return false;
    const auto add = [&](std::string_view text) {
        if (!piece->fits(text.size()) && !piece->empty()) {
            if (!put(*piece))
                return false;
            piece = room();
            if (!piece)
                return false;
        }
        if (!piece->fits(text.size()))
            return put(text);
        piece->add(text);
        return true;
    };
    for (const std::string_view line : state.lines) {
        // The common case at once; the same pieces either way.
        if (piece->fits(line.size() + 2)) {
            piece->addLine(line);
            continue;
        }
        if (!add(line) || !add("\r\n"))
            return false;
    }
    return add(std::to_string(state.selection)) && add("\r\n") && add(state.stamp) && add("\r\n")
        && (piece->empty() || put(*piece));
}

// Below this many lines the text costs less to make than a thread costs to start.
constexpr std::size_t linesMadeAlongside = 16 * 1024;

// The pieces made on a thread of their own while the caller's thread hands the ones made before to the
// write: a piece made and a piece written go side by side. The thread waits for a piece to be free again,
// and stops as soon as the write fails.
class PiecesAlongside final
{
public:
    bool run(const DataFileText::State &state, const std::function<bool(std::string_view)> &put)
    {
        m_free.reserve(m_pieces.size());
        for (Piece &piece : m_pieces)
            m_free.push_back(&piece);
        std::thread maker([this, &state] {
            bool made = false;
            std::exception_ptr failure;
            try {
                Room room { *this };
                made = passText(state, room, [this](auto &&text) { return handOver(Item(text)); });
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(m_mutex);
            m_made = made;
            m_makerFailure = failure;
            m_done = true;
            m_changed.notify_all();
        });
        bool passed = true;
        try {
            passed = writeMade(put);
        } catch (...) {
            stop();
            maker.join();
            throw;
        }
        maker.join();
        if (m_makerFailure)
            std::rethrow_exception(m_makerFailure);
        return passed && m_made;
    }

private:
    struct Item
    {
        explicit Item(Piece &filled)
            : text(filled.text())
            , piece(&filled)
        { }
        explicit Item(std::string_view line)
            : text(line)
        { }
        std::string_view text;
        Piece *piece = nullptr; // given back once written; none for a long line passed as it stands
    };
    // A free piece, once the write has handed one back; none once the write has failed.
    struct Room
    {
        PiecesAlongside &pieces;
        Piece *operator()() const
        {
            std::unique_lock lock(pieces.m_mutex);
            pieces.m_changed.wait(lock, [this] { return !pieces.m_free.empty() || pieces.m_stopped; });
            if (pieces.m_stopped)
                return nullptr;
            Piece *piece = pieces.m_free.back();
            pieces.m_free.pop_back();
            return piece;
        }
    };

    // Hands the pieces made to `put` as they come, until the last or a failed write.
    bool writeMade(const std::function<bool(std::string_view)> &put)
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
            if (m_ready.empty())
                return true;
            const Item item = m_ready.front();
            m_ready.pop_front();
            lock.unlock();
            const bool passed = put(item.text);
            lock.lock();
            if (item.piece) {
                item.piece->clear();
                m_free.push_back(item.piece);
            }
            m_stopped = !passed;
            m_changed.notify_all();
            if (!passed)
                return false;
        }
    }

    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

    bool handOver(const Item &item)
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        m_ready.push_back(item);
        m_changed.notify_all();
        return true;
    }

    // Pieces large enough that a hand-over costs nothing beside the copying.
    static constexpr std::size_t pieceSize = 1024 * 1024;
    std::array<Piece, 4> m_pieces { Piece(pieceSize), Piece(pieceSize), Piece(pieceSize), Piece(pieceSize) };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Piece *> m_free;
    std::deque<Item> m_ready;
    bool m_stopped = false; // the write failed
    bool m_done = false; // every piece is made
    bool m_made = false;
    std::exception_ptr m_makerFailure;
};

} // namespace

DataFileText::State DataFileText::state() const
{
    if (m_clock)
        return { m_clock->list().lines(), m_clock->list().selection(), m_clock->stamp() };
    return { *m_lines, m_selection, m_stamp };
}

bool DataFileText::writeTo(const std::function<bool(std::string_view)> &put) const
{
    const State state = this->state();
    if (m_making == Making::Alongside && state.lines.size() >= linesMadeAlongside) {
        try {
            return PiecesAlongside().run(state, put);
        } catch (const std::system_error &) {
            // No thread to be had: the pieces are made as they are written.
        }
    }
    Piece piece;
    const auto room = [&piece] {
        piece.clear();
        return &piece;
    };
    return passText(state, room, [&put](auto &&text) {
        if constexpr (std::is_same_v<std::decay_t<decltype(text)>, Piece>)
            return put(text.text());
        else
            return put(std::string_view(text));
    });
}

std::string dataFileText(const TaskClock &clock)
{
    std::string text;
    DataFileText(clock).writeTo([&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

namespace {

// Returns whether the lines, the selection and the stamp taken make the same text as the lines given, joined by
// CR LF: the lines were in order, and the index line is the selection as a save writes it.
bool parseDataFileLines(TextLines lines, DataFileContent &content, const Collation &collation)
{
    if (lines.empty()) {
        content.failure = indexOutOfBounds(-1);
        return false;
    }
    content.stamp = std::string(lines.back());
    lines.pop_back();

    if (lines.empty()) {
        content.failure = indexOutOfBounds(-1);
        return false;
    }
    const auto index = parseIndexLine(lines.back());
    if (!index) {
        content.failure = invalidInteger(lines.back());
        return false;
    }
    const bool indexAsWritten = lines.back() == std::to_string(*index);
    lines.pop_back();
    content.lines = TaskList::inOrderCountedAhead(std::move(lines), *index, collation);
    return indexAsWritten && !content.lines.reordered && content.lines.selection() == *index;
}

} // namespace

void takeDataFileLines(TextLines lines, TaskClock &clock)
{
    DataFileContent content;
    parseDataFileLines(std::move(lines), content, clock.list().collation());
    takeDataFile(std::move(content), clock);
}

namespace {

// From this many lines on, the collation makes ready what ordering the lines takes on a thread of its own while the
// rest of the file is read (its table takes a few milliseconds, which only many lines repay).
constexpr std::size_t collationAheadFrom = 8192;

// Splits the file into lines as far as the memory goes: when it runs out, the lines are dropped at once (the
// rest of the run needs the memory) and the rest of the file is passed over, so that the read still notes
// every byte of the file. A large file has the collation made ready for its lines beside the read.
class LinesAsFarAsMemoryGoes final : public FileSystem::Receiver
{
public:
    explicit LinesAsFarAsMemoryGoes(const Collation &collation)
        : m_collation(collation)
    { }
    // The collation's thread ends before the collation may go.
    ~LinesAsFarAsMemoryGoes() override { collationReady(); }
    LinesAsFarAsMemoryGoes(const LinesAsFarAsMemoryGoes &) = delete;
    LinesAsFarAsMemoryGoes &operator=(const LinesAsFarAsMemoryGoes &) = delete;

    void expect(std::uintmax_t size) override
    {
        m_size = size;
        m_splitter.expect(size);
    }
    // Waits for what the collation makes ready beside the read. Where that failed (the memory ran out), the ordering
    // tries again for itself.
    void collationReady()
    {
        if (m_collationReady.valid())
            m_collationReady.wait();
    }
    void take(std::string_view piece) override
    {
        if (m_outOfMemory)
            return;
        try {
            m_splitter.take(piece);
        } catch (const std::bad_alloc &) {
            m_outOfMemory = true;
            m_splitter.drop();
        } catch (const std::length_error &) {
            m_outOfMemory = true;
            m_splitter.drop();
        }
        if (!m_collationAsked && m_splitter.lineCount() >= collationAheadFrom)
            prepareCollation();
    }
    bool outOfMemory() const { return m_outOfMemory; }
    std::uintmax_t size() const { return m_size; }
    TextLines finish() { return m_splitter.finish(); }
    bool endedByCrLfAlone() const { return m_splitter.endedByCrLfAlone(); }

private:
    // Told the lines the file will hold as far as its size tells, at least those split so far.
    void prepareCollation()
    {
        m_collationAsked = true;
        const std::size_t lines = std::max(m_splitter.lineCount(),
            static_cast<std::size_t>(
                std::min<std::uintmax_t>(m_size / (taskLineWidth + 2), std::numeric_limits<std::size_t>::max())));
        try {
            m_collationReady
                = std::async(std::launch::async, [&collation = m_collation, lines] { collation.prepareFor(lines); });
        } catch (const std::system_error &) {
            // No thread to be had: the ordering makes ready what it needs itself.
        }
    }

    const Collation &m_collation;
    std::future<void> m_collationReady;
    bool m_collationAsked = false;
    LineSplitter m_splitter;
    std::uintmax_t m_size = 0;
    bool m_outOfMemory = false;
};

} // namespace

Failure tooLargeToLoad(const std::filesystem::path &path)
{
    return Failure("Not enough memory to load file " + pathText(path));
}

DataFileContent readDataFile(const std::filesystem::path &path, FileSystem &fileSystem, const Collation &collation)
{
    DataFileContent content;
    LinesAsFarAsMemoryGoes splitter(collation);
    if (!content.onDisk.noteOnDisk(path, fileSystem, splitter)) {
        content.failure = Failure("Cannot open file " + pathText(path));
        return content;
    }
    if (splitter.outOfMemory()) {
        content.failure = tooLargeToLoad(path);
        return content;
    }
    splitter.collationReady();
    try {
        const bool asRead = parseDataFileLines(splitter.finish(), content, collation) && splitter.endedByCrLfAlone();
        // The first totals are counted beside the check of the order, and the print of the state taken that a
        // journal's base names follows; made here, they cost the thread that read the file, not the window. A state
        // that makes the very bytes read (a file as a save writes it) has the print of those.
        if (!content.failure) {
            content.statePrint = asRead ? content.onDisk.print()
                                        : statePrint(content.lines.lines, content.lines.selection(), *content.stamp);
        }
    } catch (const std::bad_alloc &) {
        content.lines = {};
        content.statePrint.clear();
        content.failure = tooLargeToLoad(path);
    }
    return content;
}

void takeDataFile(DataFileContent content, TaskClock &clock)
{
    if (content.stamp)
        clock.setStamp(std::move(*content.stamp));
    if (content.failure)
        throw *content.failure;
    clock.list().replaceAll(std::move(content.lines));
}

void saveDataFile(const std::filesystem::path &path, const TaskClock &clock, FileSystem &fileSystem)
{
    writeTextFile(path, DataFileText(clock), fileSystem);
}

namespace {

// Whether the file holds any byte, looked at through its first piece only.
std::optional<bool> holdsBytes(const std::filesystem::path &path, FileSystem &fileSystem)
{
    class FirstPiece final : public FileSystem::Receiver
    {
    public:
        void expect(std::uintmax_t) override { }
        void take(std::string_view piece) override { any = any || !piece.empty(); }
        bool any = false;
    };
    FirstPiece first;
    if (!fileSystem.readInto(path, first))
        return std::nullopt;
    return first.any;
}

} // namespace

std::optional<std::filesystem::path> keepUnloadedFile(const std::filesystem::path &path, FileSystem &fileSystem)
{
    if (!fileSystem.exists(path))
        return std::nullopt;
    const auto any = holdsBytes(path, fileSystem);
    if (!any)
        throw Failure("Cannot create file " + pathText(path));
    if (!*any)
        return std::nullopt;
    // Copied piece by piece: a file too large to be loaded is never held whole to be kept either.
    const FileContent content(path, fileSystem);
    return writeFreshFile(path.parent_path() / unreadFileName, content, path, fileSystem);
}

namespace {

// Whether the file on disk is not what `known` noted; false for no file at all, nothing for one that cannot be read.
std::optional<bool> changedOnDisk(const std::filesystem::path &path, const DiskVersion &known, FileSystem &fileSystem)
{
    if (!fileSystem.exists(path))
        return false;
    // The file is compared piece by piece; only a file that changed is read again, to be copied as it is read.
    return known.differsOnDisk(path, fileSystem);
}

std::optional<std::filesystem::path> keepIfChanged(
    const std::filesystem::path &path, const std::optional<bool> &changed, DiskVersion &known, FileSystem &fileSystem)
{
    if (!changed)
        throw Failure("Cannot create file " + pathText(path));
    if (!*changed)
        return std::nullopt;
    const FileContent content(path, fileSystem);
    const DiskVersion::FingerprintedText copied(content);
    auto kept = writeFreshFile(path.parent_path() / changedFileName, copied, path, fileSystem);
    known.note(copied);
    return kept;
}

} // namespace

std::optional<std::filesystem::path> keepChangedDataFile(
    const std::filesystem::path &path, DiskVersion &known, FileSystem &fileSystem)
{
    return keepIfChanged(path, changedOnDisk(path, known, fileSystem), known, fileSystem);
}

void writeDataFileKeepingChanged(const std::filesystem::path &path, const TextPieces &text, DiskVersion &known,
    FileSystem &fileSystem, std::optional<std::filesystem::path> &kept, const std::function<void()> &beforeReplace)
{
    // Reading the old file back costs about as much as writing the new one: the two go side by side, and the
    // new file waits for the comparison only before it takes the old one's place. A file system that cannot
    // read alongside a write compares first, as keepChangedDataFile does. An old file found unchanged is read no
    // more: what the system keeps of it in memory goes while the new file is written, rather than in the step
    // that puts the new file in its place.
    const auto compare = [&path, &known, &fileSystem] {
        const std::optional<bool> changed = changedOnDisk(path, known, fileSystem);
        if (changed == false)
            fileSystem.forgetContent(path);
        return changed;
    };
    std::future<std::optional<bool>> changed;
    if (fileSystem.readsWhileWriting()) {
        try {
            changed = std::async(std::launch::async, compare);
        } catch (const std::system_error &) {
            // No thread to be had: the comparison comes first.
        }
    }
    const auto replacing = [&beforeReplace] {
        if (beforeReplace)
            beforeReplace();
    };
    if (!changed.valid()) {
        if (auto keptNow = keepIfChanged(path, compare(), known, fileSystem))
            kept = std::move(keptNow);
        writeTextFile(path, text, fileSystem, replacing);
        return;
    }
    writeTextFile(path, text, fileSystem, [&] {
        if (auto keptNow = keepIfChanged(path, changed.get(), known, fileSystem))
            kept = std::move(keptNow);
        replacing();
    });
}

std::optional<std::filesystem::path> saveRescueFile(
    const TaskClock &clock, const std::vector<std::filesystem::path> &folders, FileSystem &fileSystem)
{
    const std::string text = dataFileText(clock);
    for (const auto &folder : folders) {
        try {
            // The rescue is as private as the data file it stands in for.
            return writeFreshFile(folder / rescueFileName, text, dataFileName, fileSystem);
        } catch (const Failure &) {
            // Try the next folder.
        }
    }
    return std::nullopt;
}

} // namespace ledora::storage
