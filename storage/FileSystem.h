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
// device): a file is opened without waiting for the other end of a FIFO or for a device, and only
// once the opened file proves to be a regular one is it read or written.
class FileSystem
{
public:
    class NewFile
    {
    public:
        virtual ~NewFile() = default;
        // Makes sure the disk has room for a file of `size` bytes before anything is written, so that a
        // write over an existing file never stops part-way for want of room; a file is never made shorter
        // by it. False, with the file as it was, when the room cannot be had.
        virtual bool reserve(std::uintmax_t size) = 0;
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
        // The file's size, told before the first piece: a hint for the room to take, which never makes a
        // read fail (a file may be far larger than the memory there is).
        virtual void expect(std::uintmax_t size) = 0;
        virtual void take(std::string_view piece) = 0;
    };

    virtual ~FileSystem() = default;

    // Whether one thread may read a file while another writes one through this file system. The real ones,
    // whose calls share no state, may; this default is for the doubles of tests, which count and fail calls
    // in the order they come.
    virtual bool readsWhileWriting() const { return false; }

    // The whole content, or nothing when the file cannot be opened for reading.
    virtual std::optional<std::string> readAll(const std::filesystem::path &path) = 0;
    // Hands the content to the receiver in pieces, in order, so that no copy of the whole file need be held;
    // false (the pieces handed over then count for nothing) when the file cannot be opened or read, or is
    // not a regular file once opened. A failure of the receiver (it runs out of memory) is passed on. This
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
    // had beyond the new one is cut off when the file is closed. The room for the new content is
    // reserved (NewFile::reserve) before the first byte is written.
    virtual std::unique_ptr<NewFile> openInPlace(const std::filesystem::path &path) = 0;
    // Puts `from` in place of `to` in one step.
    virtual bool replace(const std::filesystem::path &from, const std::filesystem::path &to) = 0;
    // Removes a file or a link (never what the link points to), never a folder.
    virtual void remove(const std::filesystem::path &path) = 0;
    // The names of the entries of a folder.
    virtual std::vector<std::filesystem::path> list(const std::filesystem::path &folder) = 0;
    // Lets the system drop what it keeps in memory of the file's content, which no one reads again: a file about to
    // be replaced. Putting the new file in place then frees none of it, which for a large file takes a while on
    // the writer's way. The content itself stays as it is. This default does nothing.
    virtual void forgetContent(const std::filesystem::path &) { }
};

FileSystem &realFileSystem();

// A file name as text of the system's 8-bit encoding, for messages: the name's own bytes; on Windows,
// where names are UTF-16, the name in the system's code page, with "?" for a character it lacks.
std::string pathText(const std::filesystem::path &path);

} // namespace ledora::storage
