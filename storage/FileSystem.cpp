// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ledora::storage {
namespace {

bool syncToDisk(std::FILE *file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Opens the file by its full name: on Windows through the wide-character name, since a narrow name there is
// read in the ANSI code page and cannot carry every name the file system holds.
std::FILE *openFile(const std::filesystem::path &path, const char *mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// After a rename the directory entry itself must reach the disk too.
void syncDirectory(const std::filesystem::path &directory)
{
#ifndef _WIN32
    const int descriptor = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
#else
    (void)directory;
#endif
}

class RealNewFile final : public FileSystem::NewFile
{
public:
    explicit RealNewFile(std::FILE *file)
        : m_file(file)
    { }
    ~RealNewFile() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    RealNewFile(const RealNewFile &) = delete;
    RealNewFile &operator=(const RealNewFile &) = delete;

    bool write(std::string_view bytes) override
    {
        return std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
    }

    bool flushAndClose() override
    {
        const bool flushed = std::fflush(m_file) == 0 && syncToDisk(m_file);
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        return flushed && closed;
    }

private:
    std::FILE *m_file;
};

// Collects the pieces of a file into one text of the file's size.
class WholeText final : public FileSystem::Receiver
{
public:
    void expect(std::uintmax_t size) override
    {
        if (size < text.max_size())
            text.reserve(static_cast<std::size_t>(size));
    }
    void take(std::string_view piece) override { text.append(piece); }

    std::string text;
};

class RealFileSystem final : public FileSystem
{
public:
    std::optional<std::string> readAll(const std::filesystem::path &path) override
    {
        WholeText whole;
        if (!readInto(path, whole))
            return std::nullopt;
        return std::move(whole.text);
    }

    bool readInto(const std::filesystem::path &path, Receiver &receiver) override
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return false;
        std::FILE *file = openFile(path, "rb");
        if (!file)
            return false;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        receiver.expect(error ? 0 : size);
        // Pieces large enough that the calls cost nothing beside the copying, small enough to stay in the cache.
        std::string piece(std::size_t { 64 } * 1024, '\0');
        bool failed = false;
        for (;;) {
            const std::size_t count = std::fread(piece.data(), 1, piece.size(), file);
            if (count > 0)
                receiver.take(std::string_view(piece.data(), count));
            if (count < piece.size()) {
                failed = std::ferror(file) != 0;
                break;
            }
        }
        std::fclose(file);
        return !failed;
    }

    bool exists(const std::filesystem::path &path) override
    {
        std::error_code error;
        return std::filesystem::exists(path, error);
    }

    bool mayWrite(const std::filesystem::path &path) override
    {
        std::FILE *file = openFile(path, "ab");
        if (!file)
            return false;
        std::fclose(file);
        return true;
    }

    std::unique_ptr<NewFile> create(const std::filesystem::path &path) override
    {
        std::FILE *file = openFile(path, "wb");
        if (!file)
            return nullptr;
        return std::make_unique<RealNewFile>(file);
    }

    bool replace(const std::filesystem::path &from, const std::filesystem::path &to) override
    {
        std::error_code error;
        // The new file takes the permissions the user had given the old one.
        const auto old = std::filesystem::status(to, error);
        if (!error && std::filesystem::exists(old))
            std::filesystem::permissions(from, old.permissions(), error);
        std::filesystem::rename(from, to, error);
        if (error)
            return false;
        syncDirectory(to.parent_path());
        return true;
    }

    void remove(const std::filesystem::path &path) override
    {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
};

} // namespace

bool FileSystem::readInto(const std::filesystem::path &path, Receiver &receiver)
{
    const auto content = readAll(path);
    if (!content)
        return false;
    receiver.expect(content->size());
    receiver.take(*content);
    return true;
}

FileSystem &realFileSystem()
{
    static RealFileSystem fileSystem;
    return fileSystem;
}

std::string pathText(const std::filesystem::path &path)
{
#ifdef _WIN32
    const std::wstring &name = path.native();
    if (name.empty())
        return {};
    const int size = static_cast<int>(name.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.data(), size, text.data(), length, nullptr, nullptr);
    return text;
#else
    return path.native();
#endif
}

} // namespace ledora::storage
