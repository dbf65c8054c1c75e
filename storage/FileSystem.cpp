// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"

#include "LocalFileSystem.h"

#include <new>

namespace ledora::storage {
namespace {

// Collects the pieces of a file into one text, with room for the file's size where that can be had.
class CollectedText final : public FileSystem::Receiver
{
public:
    void expect(std::uintmax_t size) override
    {
        if (size >= text.max_size())
            return;
        try {
            text.reserve(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc &) {
            // Then the text grows as the pieces come, as far as the memory goes.
        }
    }
    void take(std::string_view piece) override { text.append(piece); }

    std::string text;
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

std::optional<std::string> LocalFileSystem::readAll(const std::filesystem::path &path)
{
    CollectedText collected;
    if (!readInto(path, collected))
        return std::nullopt;
    return std::move(collected.text);
}

bool LocalFileSystem::exists(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::vector<std::filesystem::path> LocalFileSystem::list(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
        names.push_back(entries->path().filename());
    return names;
}

} // namespace ledora::storage
