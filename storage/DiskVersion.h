// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "TextFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ledora::storage {

// What this run last knew the data file on disk to hold: the bytes it last read or wrote, or that
// there was no file. It knows them by their size and a 64-bit hash: a file whose bytes are the same is
// the same file, however often another program has rewritten or touched it; one whose bytes differ
// has changed, even where its size and time stamp stayed. A file's time stamps are never taken for its
// bytes: file systems that stamp whole seconds, and stores through a shared mapping, change the bytes
// without changing the stamp. Reading the file in pieces costs less than the save's own flush to the disk.
class DiskVersion final
{
    struct Fingerprint
    {
        std::size_t size;
        std::uint64_t hash;
        friend bool operator==(const Fingerprint &, const Fingerprint &) = default;
    };

public:
    // A text passed on to a write piece by piece, whose fingerprint is taken as the pieces go by, so that once the
    // write has succeeded the bytes on disk are noted without reading them again.
    class FingerprintedText final : public TextPieces
    {
    public:
        explicit FingerprintedText(const TextPieces &text)
            : m_text(text)
        { }
        bool writeTo(const std::function<bool(std::string_view)> &put) const override;

    private:
        friend class DiskVersion;
        const TextPieces &m_text;
        mutable std::optional<Fingerprint> m_fingerprint; // of the last time every piece went by
    };

    // Nothing: there was no file, or none that could be read.
    void note(const std::optional<std::string_view> &content);
    // The text last written whole through `written`.
    void note(const FingerprintedText &written);
    // The same for the file's content, read piece by piece rather than held whole: nothing when it cannot be read.
    void noteOnDisk(const std::filesystem::path &path, FileSystem &fileSystem);
    // The same, handing every piece read to `alongside` as well, so that the file is read once for both;
    // false when it cannot be read. Where `alongside` fails, nothing is noted and its failure is passed on.
    bool noteOnDisk(const std::filesystem::path &path, FileSystem &fileSystem, FileSystem::Receiver &alongside);
    // Whether the content differs from what was last noted; false while nothing was noted.
    bool differs(const std::optional<std::string_view> &content) const;
    // The same for the file's content, read piece by piece rather than held whole; nothing when the file
    // cannot be read.
    std::optional<bool> differsOnDisk(const std::filesystem::path &path, FileSystem &fileSystem) const;
    // Whether what the other last noted differs from what this last noted; false while this noted nothing.
    bool differs(const DiskVersion &other) const;
    // The bytes last noted, by their fingerprint as 16 bytes (the size and the hash, 8 bytes each, least significant
    // first), which a journal names the version it follows by; empty while nothing was noted or there was no file.
    std::string print() const;

private:
    class Fingerprinter;
    static std::optional<Fingerprint> fingerprint(const std::optional<std::string_view> &content);

    bool m_noted = false;
    std::optional<Fingerprint> m_fingerprint;
};

} // namespace ledora::storage
