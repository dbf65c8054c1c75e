// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace ledora::test {

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir final
{
public:
    TempDir()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("ledora-test-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    // A destructor must not throw, so both calls take an error code and failures are ignored.
    ~TempDir()
    {
        std::error_code error;
        // A test may have taken away its rights to the folder, which would make removal fail. This
        // restores them on the folder itself, not on what lies inside.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(m_path, error);
    }
    // A copy would remove the same folder a second time, while the other object may still be using
    // it.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path operator/(const std::string &name) const { return m_path / name; }

    static void write(const std::filesystem::path &path, const std::string &bytes)
    {
        // Binary mode keeps "\r\n" and "\n" exactly as given on Windows too.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::filesystem::path &path)
    {
        // A file that cannot be opened reads as an empty string, just like an empty file.
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

private:
    std::filesystem::path m_path;
};

} // namespace ledora::test
