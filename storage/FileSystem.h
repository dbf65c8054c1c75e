// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledora::storage {

// The few file operations the system's readers and writers need, behind an interface so
// that tests can make each step fail. None of them ever blocks on a special file (a FIFO, a
// device): a name is looked at before anything is opened, and only a regular file is opened.
class FileSystem
{
public:
    class NewFile
    {
    public:
        virtual ~NewFile() = default;
        virtual bool write(std::string_view bytes) = 0;
        // Flushes the file to the disk and closes it.
        virtual bool flushAndClose() = 0;
    };

    // What a name stands for, looked at without following a link and without opening anything.
    enum class Kind {
        Missing,
        Regular,
        Link,
        Special, // a directory, FIFO, device, socket: nothing the system may ever write over
    };

    // Why a new file was not made.
    enum class Refusal {
        None,
        Exists, // something (a file, a link, anything) already has that name
        FolderClosed, // the folder takes no new file from this user
        Other,
    };

    // What a file is read into, piece by piece.
    class Receiver
    {
    public:
        virtual ~Receiver() = default;
        // The file's size, told before the first piece.
        virtual void expect(std::uintmax_t size) = 0;
        virtual void take(std::string_view piece) = 0;
    };

    // What tells one version of a file from another without reading it: which file it is, its size, and the
    // times of the last change of its content and of the file itself. The system sets the latter at every
    // change, and no program can set it back.
    struct Stamp
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uintmax_t size = 0;
        std::int64_t modified = 0; // nanoseconds since the epoch
        std::int64_t changed = 0; // nanoseconds since the epoch
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    virtual ~FileSystem() = default;

    // The whole content, or nothing when the file cannot be opened for reading.
    virtual std::optional<std::string> readAll(const std::filesystem::path &path) = 0;
    // Hands the content to the receiver in pieces, in order, so that no copy of the whole file need be held;
    // false (the pieces handed over then count for nothing) when the file cannot be opened or read. This
    // default reads the file whole with readAll and hands it over in one piece.
    virtual bool readInto(const std::filesystem::path &path, Receiver &receiver);
    virtual bool exists(const std::filesystem::path &path) = 0;
    virtual Kind kind(const std::filesystem::path &path) = 0;
    // Where the link points, as written in it (relative to the link's folder unless absolute).
    virtual std::optional<std::filesystem::path> linkTarget(const std::filesystem::path &link) = 0;
    // Whether this user may write the existing regular file (read-only, or held by another
    // program on Windows); opens it for writing without writing, never anything but a regular file.
    virtual bool mayWrite(const std::filesystem::path &path) = 0;
    // Makes a file under a name that nothing has yet, never following a link of that name, with
    // the permissions of `permissionsOf` (when that exists) from the moment it exists.
    virtual std::unique_ptr<NewFile> createNew(
        const std::filesystem::path &path, const std::filesystem::path &permissionsOf, Refusal &refusal)
        = 0;
    // Opens an existing regular file to be written over from its start; whatever the old content
    // had beyond the new one is cut off when the file is closed.
    virtual std::unique_ptr<NewFile> openInPlace(const std::filesystem::path &path) = 0;
    // Puts `from` in place of `to` in one step.
    virtual bool replace(const std::filesystem::path &from, const std::filesystem::path &to) = 0;
    virtual void remove(const std::filesystem::path &path) = 0;
    // The names of the entries of a folder.
    virtual std::vector<std::filesystem::path> list(const std::filesystem::path &folder) = 0;
    // The stamp of a regular file (through links); nothing when the file cannot be looked at, or where the
    // platform keeps no change time that programs cannot set (as on Windows). This default gives nothing.
    virtual std::optional<Stamp> stamp(const std::filesystem::path &path);
    // The time now, by the clock that stamps changes, as Stamp counts it.
    virtual std::int64_t stampTimeNow();
};

FileSystem &realFileSystem();

// A file name as text of the system's 8-bit encoding, for messages: the name's own bytes; on Windows,
// where names are UTF-16, the name in the system's code page, with "?" for a character it lacks.
std::string pathText(const std::filesystem::path &path);

} // namespace ledora::storage
