// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskVersion.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace ledora::storage {

// Takes the fingerprint of bytes handed over in pieces of any size: FNV-1a over eight-byte words in four lanes that
// do not wait for one another, then over the lanes and the bytes left. That is about as quick as reading the
// bytes, where one multiplication per byte took several milliseconds for a large file, which a start and every
// save take a fingerprint of. Each step maps its lane one to one, so contents that differ in one word always differ
// in that lane; for the bytes of one file against those of another it is as good as any. A journal names the file it
// follows by it (see print), so its value for given bytes never changes.
class DiskVersion::Fingerprinter final : public FileSystem::Receiver
{
public:
    void expect(std::uintmax_t) override { }

    void take(std::string_view piece) override
    {
        m_size += piece.size();
        if (m_pendingSize > 0) {
            const std::size_t taken = std::min(piece.size(), block - m_pendingSize);
            std::memcpy(m_pending.data() + m_pendingSize, piece.data(), taken);
            m_pendingSize += taken;
            piece.remove_prefix(taken);
            if (m_pendingSize < block)
                return;
            for (std::size_t lane = 0; lane < lanes; ++lane)
                m_lanes[lane] = (m_lanes[lane] ^ wordAt(m_pending.data() + lane * sizeof(std::uint64_t))) * prime;
            m_pendingSize = 0;
        }
        // The lanes are held in four locals across the loop, so that they stay in registers: in the member (or in
        // any array), each would be stored and loaded again at every word, and the lanes would wait on memory.
        std::uint64_t lane0 = m_lanes[0];
        std::uint64_t lane1 = m_lanes[1];
        std::uint64_t lane2 = m_lanes[2];
        std::uint64_t lane3 = m_lanes[3];
        for (; piece.size() >= block; piece.remove_prefix(block)) {
            lane0 = (lane0 ^ wordAt(piece.data())) * prime;
            lane1 = (lane1 ^ wordAt(piece.data() + 8)) * prime;
            lane2 = (lane2 ^ wordAt(piece.data() + 16)) * prime;
            lane3 = (lane3 ^ wordAt(piece.data() + 24)) * prime;
        }
        m_lanes = { lane0, lane1, lane2, lane3 };
        std::memcpy(m_pending.data(), piece.data(), piece.size());
        m_pendingSize = piece.size();
    }

    Fingerprint fingerprint() const
    {
        std::uint64_t hash = offsetBasis;
        for (const std::uint64_t lane : m_lanes) {
            for (int shift = 0; shift < 64; shift += 8)
                hash = (hash ^ ((lane >> shift) & 0xffu)) * prime;
        }
        for (std::size_t at = 0; at < m_pendingSize; ++at)
            hash = (hash ^ static_cast<unsigned char>(m_pending[at])) * prime;
        return Fingerprint { m_size, hash };
    }

private:
    static constexpr std::uint64_t offsetBasis = 14695981039346656037ull;
    static constexpr std::uint64_t prime = 1099511628211ull;
    static constexpr std::size_t lanes = 4;
    static constexpr std::size_t block = sizeof(std::uint64_t) * lanes;
    static_assert(lanes == 4, "take mixes four lanes");

    static std::uint64_t wordAt(const char *bytes)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    std::array<std::uint64_t, lanes> m_lanes { offsetBasis, offsetBasis ^ 1, offsetBasis ^ 2, offsetBasis ^ 3 };
    std::array<char, block> m_pending {};
    std::size_t m_pendingSize = 0;
    std::size_t m_size = 0;
};

bool DiskVersion::FingerprintedText::writeTo(const std::function<bool(std::string_view)> &put) const
{
    m_fingerprint.reset();
    Fingerprinter fingerprinter;
    const bool written = m_text.writeTo([&](std::string_view piece) {
        fingerprinter.take(piece);
        return put(piece);
    });
    if (written)
        m_fingerprint = fingerprinter.fingerprint();
    return written;
}

void DiskVersion::note(const FingerprintedText &written)
{
    m_noted = true;
    m_fingerprint = written.m_fingerprint;
}

void DiskVersion::note(const std::optional<std::string_view> &content)
{
    m_noted = true;
    m_fingerprint = fingerprint(content);
}

bool DiskVersion::differs(const std::optional<std::string_view> &content) const
{
    return m_noted && fingerprint(content) != m_fingerprint;
}

void DiskVersion::noteOnDisk(const std::filesystem::path &path, FileSystem &fileSystem)
{
    class Nothing final : public FileSystem::Receiver
    {
    public:
        void expect(std::uintmax_t) override { }
        void take(std::string_view) override { }
    };
    Nothing nothing;
    noteOnDisk(path, fileSystem, nothing);
}

bool DiskVersion::noteOnDisk(const std::filesystem::path &path, FileSystem &fileSystem, FileSystem::Receiver &alongside)
{
    class Both final : public FileSystem::Receiver
    {
    public:
        Both(Fingerprinter &fingerprinter, FileSystem::Receiver &other)
            : m_fingerprinter(fingerprinter)
            , m_other(other)
        { }
        void expect(std::uintmax_t size) override { m_other.expect(size); }
        void take(std::string_view piece) override
        {
            m_fingerprinter.take(piece);
            m_other.take(piece);
        }

    private:
        Fingerprinter &m_fingerprinter;
        FileSystem::Receiver &m_other;
    };
    Fingerprinter fingerprinter;
    Both both(fingerprinter, alongside);
    m_noted = false;
    m_fingerprint.reset();
    const bool read = fileSystem.readInto(path, both);
    m_noted = true;
    m_fingerprint = read ? std::optional<Fingerprint>(fingerprinter.fingerprint()) : std::nullopt;
    return read;
}

bool DiskVersion::differs(const DiskVersion &other) const
{
    return m_noted && other.m_fingerprint != m_fingerprint;
}

std::optional<bool> DiskVersion::differsOnDisk(const std::filesystem::path &path, FileSystem &fileSystem) const
{
    Fingerprinter fingerprinter;
    if (!fileSystem.readInto(path, fingerprinter))
        return std::nullopt;
    return m_noted && std::optional<Fingerprint>(fingerprinter.fingerprint()) != m_fingerprint;
}

std::string DiskVersion::print() const
{
    if (!m_noted || !m_fingerprint)
        return {};
    std::string bytes;
    for (const std::uint64_t value : { static_cast<std::uint64_t>(m_fingerprint->size), m_fingerprint->hash }) {
        for (int shift = 0; shift < 64; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xffu);
    }
    return bytes;
}

std::optional<DiskVersion::Fingerprint> DiskVersion::fingerprint(const std::optional<std::string_view> &content)
{
    if (!content)
        return std::nullopt;
    Fingerprinter fingerprinter;
    fingerprinter.take(*content);
    return fingerprinter.fingerprint();
}

} // namespace ledora::storage
