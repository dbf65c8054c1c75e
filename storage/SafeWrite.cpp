// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeWrite.h"

#include "TextFile.h"

#include "ledger/Failure.h"

#include <algorithm>
#include <string>

namespace ledora::storage {
namespace {

// Links followed before a chain counts as a loop, as many as Linux follows.
constexpr int linksFollowed = 40;
// Names tried for a file that must not replace another; the stale files of that many earlier runs are
// passed over before a write gives up.
constexpr int namesTried = 1000;

using Kind = FileSystem::Kind;
using Refusal = FileSystem::Refusal;

struct Created
{
    std::unique_ptr<FileSystem::NewFile> file;
    std::filesystem::path path;
    Refusal refusal = Refusal::None;
};

Created createFresh(
    const std::filesystem::path &wanted, const std::filesystem::path &permissionsOf, FileSystem &fileSystem)
{
    Created created;
    for (int attempt = 1; attempt <= namesTried; ++attempt) {
        created.path = freshName(wanted, attempt);
        created.file = fileSystem.createNew(created.path, permissionsOf, created.refusal);
        if (created.file || created.refusal != Refusal::Exists)
            break;
    }
    return created;
}

// Writes and closes; on a failure the file is removed again.
void writeWhole(Created &created, const TextPieces &text, FileSystem &fileSystem)
{
    FileSystem::NewFile &file = *created.file;
    const bool written = text.writeTo([&file](std::string_view piece) { return file.write(piece); });
    const bool flushed = created.file->flushAndClose();
    created.file.reset();
    if (!written || !flushed) {
        fileSystem.remove(created.path);
        throw Failure("Stream write error");
    }
}

// The size of the text, its pieces counted once without being kept.
std::uintmax_t sizeOf(const TextPieces &text)
{
    std::uintmax_t size = 0;
    text.writeTo([&size](std::string_view piece) {
        size += piece.size();
        return true;
    });
    return size;
}

// The folder takes no new file but the file itself may be written (a shared folder, a file the
// administrator opened to this user): the text goes over the old one in place, once the disk has given
// the room for all of it, so that a full disk leaves the old file whole. Only a failure of the disk
// itself part-way (which the room taken makes rare) leaves the file damaged, which the new file put in
// place avoids wherever the folder allows it.
void writeInPlace(
    const std::filesystem::path &target, const TextPieces &text, FileSystem &fileSystem, const Failure &cannotCreate)
{
    auto file = fileSystem.openInPlace(target);
    if (!file)
        throw cannotCreate;
    if (!file->reserve(sizeOf(text)))
        throw Failure("Stream write error");
    const bool written = text.writeTo([&file](std::string_view piece) { return file->write(piece); });
    const bool flushed = file->flushAndClose();
    if (!written || !flushed)
        throw Failure("Stream write error");
}

// Writes the new file and puts it in place, with the step before the target goes.
void writeThenReplace(const std::filesystem::path &path, const TextPieces &text, FileSystem &fileSystem,
    const std::function<void()> &beforeTargetGoes)
{
    const Failure cannotCreate("Cannot create file " + pathText(path));
    // A link is written through: its final target is replaced, and the link stays a link.
    const auto target = finalTarget(path, fileSystem);
    if (!target)
        throw cannotCreate;
    // Only a regular file is ever replaced, never a directory, FIFO, device or socket; and a file the
    // user may not write (read-only, or held by another program) is never replaced behind the user's back.
    const Kind kind = fileSystem.kind(*target);
    if (kind != Kind::Missing && kind != Kind::Regular)
        throw cannotCreate;
    if (kind == Kind::Regular && !fileSystem.mayWrite(*target))
        throw cannotCreate;

    // The new file is made beside the final target, so that putting it in place is a rename within
    // one folder; a name left by an earlier run, whatever it is, is passed over and never opened.
    Created created = createFresh(newFilePath(*target), *target, fileSystem);
    if (!created.file) {
        if (created.refusal == Refusal::FolderClosed && kind == Kind::Regular) {
            beforeTargetGoes();
            writeInPlace(*target, text, fileSystem, cannotCreate);
            return;
        }
        throw cannotCreate;
    }
    writeWhole(created, text, fileSystem);
    try {
        beforeTargetGoes();
    } catch (...) {
        fileSystem.remove(created.path);
        throw;
    }
    // Something other than a file that took the target's name meanwhile is not replaced either.
    const Kind now = fileSystem.kind(*target);
    if ((now != Kind::Missing && now != Kind::Regular) || !fileSystem.replace(created.path, *target)) {
        fileSystem.remove(created.path);
        throw cannotCreate;
    }
}

} // namespace

std::optional<std::filesystem::path> finalTarget(const std::filesystem::path &path, FileSystem &fileSystem)
{
    std::filesystem::path current = path;
    for (int followed = 0; followed <= linksFollowed; ++followed) {
        if (fileSystem.kind(current) != Kind::Link)
            return current;
        const auto target = fileSystem.linkTarget(current);
        if (!target || target->empty())
            return std::nullopt;
        current = target->is_absolute() ? *target : current.parent_path() / *target;
    }
    return std::nullopt;
}

std::filesystem::path freshName(const std::filesystem::path &wanted, int attempt)
{
    if (attempt <= 1)
        return wanted;
    std::filesystem::path name = wanted;
    name += "." + std::to_string(attempt);
    return name;
}

bool isFreshName(const std::filesystem::path &name, const std::filesystem::path &wanted)
{
    const std::u8string text = name.u8string();
    const std::u8string base = wanted.u8string();
    if (text == base)
        return true;
    return text.size() > base.size() + 1 && text.compare(0, base.size(), base) == 0 && text[base.size()] == u8'.'
        && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(base.size()) + 1, text.end(),
            [](char8_t c) { return c >= u8'0' && c <= u8'9'; });
}

void removeLeftoverNewFiles(const std::filesystem::path &path, FileSystem &fileSystem)
{
    const auto target = finalTarget(path, fileSystem);
    if (!target)
        return;
    const std::filesystem::path folder = target->parent_path();
    const std::filesystem::path wanted = newFilePath(*target).filename();
    for (const auto &name : fileSystem.list(folder)) {
        if (isFreshName(name, wanted) && fileSystem.kind(folder / name) == Kind::Regular)
            fileSystem.remove(folder / name);
    }
}

std::filesystem::path newFilePath(const std::filesystem::path &path)
{
    std::filesystem::path result = path;
    result += ".new";
    return result;
}

std::filesystem::path writeFreshFile(const std::filesystem::path &wanted, std::string_view text,
    const std::filesystem::path &permissionsOf, FileSystem &fileSystem)
{
    return writeFreshFile(wanted, OnePieceText(text), permissionsOf, fileSystem);
}

std::filesystem::path writeFreshFile(const std::filesystem::path &wanted, const TextPieces &text,
    const std::filesystem::path &permissionsOf, FileSystem &fileSystem)
{
    Created created = createFresh(wanted, permissionsOf, fileSystem);
    if (!created.file)
        throw Failure("Cannot create file " + pathText(wanted));
    writeWhole(created, text, fileSystem);
    return created.path;
}

void writeTextFile(const std::filesystem::path &path, std::string_view text, FileSystem &fileSystem)
{
    writeTextFile(path, OnePieceText(text), fileSystem);
}

void writeTextFile(const std::filesystem::path &path, const TextPieces &text, FileSystem &fileSystem)
{
    writeTextFile(path, text, fileSystem, [] {});
}

void writeTextFile(const std::filesystem::path &path, const TextPieces &text, FileSystem &fileSystem,
    const std::function<void()> &beforeTargetGoes)
{
    bool stepDone = false;
    const auto step = [&] {
        stepDone = true;
        beforeTargetGoes();
    };
    try {
        writeThenReplace(path, text, fileSystem, step);
    } catch (...) {
        // The step's own failure wins over the write's, as it would had the step come first.
        if (!stepDone)
            step();
        throw;
    }
}

} // namespace ledora::storage
