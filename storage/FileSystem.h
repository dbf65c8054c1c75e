// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ledora::storage {

// The few file operations the system's readers and writers need, behind an interface so
// that tests can make each step fail.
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

    // What a file is read into, piece by piece.
    class Receiver
    {
    public:
        virtual ~Receiver() = default;
        // The file's size, told before the first piece.
        virtual void expect(std::uintmax_t size) = 0;
        virtual void take(std::string_view piece) = 0;
    };

    virtual ~FileSystem() = default;

    // The whole content, or nothing when the file cannot be opened for reading.
    virtual std::optional<std::string> readAll(const std::filesystem::path &path) = 0;
    // Hands the content to the receiver in pieces, in order, so that no copy of the whole file need be held;
    // false (the pieces handed over then count for nothing) when the file cannot be opened or read. This
    // default reads the file whole with readAll and hands it over in one piece.
    virtual bool readInto(const std::filesystem::path &path, Receiver &receiver);
    virtual bool exists(const std::filesystem::path &path) = 0;
    // Whether this user may write the existing file; opens it for appending without writing.
    virtual bool mayWrite(const std::filesystem::path &path) = 0;
    // Creates (or truncates) a file for writing; nothing when it cannot be created.
    virtual std::unique_ptr<NewFile> create(const std::filesystem::path &path) = 0;
    // Puts `from` in place of `to` in one step.
    virtual bool replace(const std::filesystem::path &from, const std::filesystem::path &to) = 0;
    virtual void remove(const std::filesystem::path &path) = 0;
};

// The real file system of the platform.
FileSystem &realFileSystem();

// A file name as text of the system's 8-bit encoding, for messages: the name's own bytes; on Windows,
// where names are UTF-16, the name in the system's code page, with "?" for a character it lacks.
std::string pathText(const std::filesystem::path &path);

} // namespace ledora::storage
