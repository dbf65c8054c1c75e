// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "LargeRoom.h"

#include "ledger/TextLines.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ledora::storage {

// The system's text files: 8-bit text without a byte-order mark, every line followed by CR LF.
// Readers take the whole file; a byte of value 0 ends the text; a line ends at CR LF, a lone
// CR or a lone LF; a last line without a line end counts. A UTF-8 byte-order mark at the start
// of the text (as editors on Windows write one) is not part of the first line.

inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

TextLines splitLines(std::string_view text);

// Splits a text into lines as its pieces arrive, by the rules above: each line is copied once, straight
// from the piece that holds it into the lines' one block of text, and no copy of the whole text is made.
class LineSplitter final : public FileSystem::Receiver
{
public:
    void expect(std::uintmax_t size) override;
    void take(std::string_view piece) override;
    // The lines, once every piece has been taken.
    TextLines finish();
    // The lines split so far, the last one maybe still open.
    std::size_t lineCount() const { return m_lines.size(); }
    // Gives up the lines taken so far and their room at once; finish then gives none.
    void drop();
    // Once finished: whether the text was its lines and nothing else, each ended by CR LF (no byte-order mark, no
    // other line end, no NUL and nothing after one, no last line without its end), so that the lines joined by
    // CR LF give back the very bytes taken.
    bool endedByCrLfAlone() const { return m_crLfAlone; }

private:
    void split(std::string_view piece);
    // Text of a line: it starts a line, or goes on with the one that the last piece left open.
    void addText(std::string_view text);

    TextLines m_lines;
    PagesAhead m_pagesAhead; // declared after the lines: it stops before their room goes
    std::size_t m_markMatched = 0; // bytes of a byte-order mark seen at the start; 3 once decided
    bool m_open = false; // the last line goes on in the next piece
    bool m_afterCr = false; // the last piece ended in CR: an LF first in the next belongs to it
    bool m_ended = false; // a byte of value 0 was met
    bool m_crLfAlone = true;
};
std::string joinLines(const std::vector<std::string> &lines);

// A text handed to a write in pieces, so that a long one is never built whole in memory: writeTo hands
// every piece in order to `put`, and stops with false as soon as `put` fails. A write may ask for the
// pieces more than once.
class TextPieces
{
public:
    virtual ~TextPieces() = default;
    virtual bool writeTo(const std::function<bool(std::string_view)> &put) const = 0;
};

// A text held whole, as one piece.
class OnePieceText final : public TextPieces
{
public:
    explicit OnePieceText(std::string_view text)
        : m_text(text)
    { }
    bool writeTo(const std::function<bool(std::string_view)> &put) const override { return put(m_text); }

private:
    std::string_view m_text;
};

// A file's content handed to a write as it is read, piece by piece, so that a file of any size is copied
// without being held whole; writeTo fails when the file cannot be read.
class FileContent final : public TextPieces
{
public:
    FileContent(const std::filesystem::path &path, FileSystem &fileSystem)
        : m_path(path)
        , m_fileSystem(fileSystem)
    { }
    bool writeTo(const std::function<bool(std::string_view)> &put) const override;

private:
    std::filesystem::path m_path;
    FileSystem &m_fileSystem;
};

// Fails with "Cannot open file %s" (the path as given) when the file cannot be read.
TextLines readTextLines(const std::filesystem::path &path, FileSystem &fileSystem);

// Writes the text whole to a new file beside the target, flushed to the disk, and then puts it
// in place of the target, so a failure at any step leaves the previous file whole. A symbolic link
// is written through: the new file is made beside the link's final target and put in place there,
// and the link stays a link. The new file is made exclusively under a name nothing had (see
// newFilePath), with the target's permissions from the start, and removed again on any failure.
// Where the folder takes no new file but the target itself may be written, the text is written
// over the target in place. Fails with "Cannot create file %s" (the path as given) when the target
// is not a regular file (a directory, FIFO, device or socket), when the user may not write it, or
// when the new file cannot be created or put in place; with "Stream write error" when writing or
// flushing fails. Nothing but a regular file is ever opened, so no write waits on a special file.
void writeTextFile(const std::filesystem::path &path, const TextPieces &text, FileSystem &fileSystem);
// The same, with a step that must be done before the target may go: it runs once, after the new file is
// written and before it is put in place (before the first byte where the text goes over the target in place),
// and where the write fails before that, before the failure is passed on. What the step throws is passed on
// instead, and the target is then left as it was.
void writeTextFile(const std::filesystem::path &path, const TextPieces &text, FileSystem &fileSystem,
    const std::function<void()> &beforeTargetGoes);
void writeTextFile(const std::filesystem::path &path, std::string_view text, FileSystem &fileSystem);

// The first name tried for the new file that a write of `path` goes through; when something has that
// name already (the new file of an interrupted run, or anything else), the next fresh name is taken
// (".new.2", ".new.3", ...).
std::filesystem::path newFilePath(const std::filesystem::path &path);

// Removes what writes of `path` left behind in a run that was ended part-way (a kill, a power cut): the
// regular files beside its final target under the new file's names (see newFilePath). A link, FIFO or
// folder of such a name is left as it is and never followed. Only for the one writer of `path`: another
// copy's write may be under way in any other.
void removeLeftoverNewFiles(const std::filesystem::path &path, FileSystem &fileSystem);

} // namespace ledora::storage
