// SPDX-License-Identifier: GPL-3.0-or-later
// The data file's lock on Windows: the lock file is held open with no deletion shared, so that no other process
// can remove it while its holder runs, yet any may read it; the data file itself, where the folder takes no lock
// file, carries a locked byte far beyond any content, so that the lock never stands in the way of reading or
// writing it.
#include "LockFiles.h"
#include "Win32Files.h"

#include <array>
#include <optional>
#include <string>
#include <windows.h>

namespace ledora::storage {
namespace {

using Refusal = LockFiles::Refusal;

// The byte locked in a data file: beyond the end of any file, so that no read or write ever meets it.
constexpr DWORD lockedByteHigh = 0x40000000;

// Measures first, then converts into a string of exactly that size: L"é" under CP_UTF8 measures 2,
// so two bytes are filled in. The length is passed explicitly, so neither call counts a
// terminating null.
std::string narrow(const std::wstring &text, UINT codePage)
{
    // The system refuses a length of zero as an error, so empty text is answered before asking.
    if (text.empty())
        return {};
    const int size
        = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    // A failed measurement gives 0 and so an empty result, which reason() and self() pass on as it
    // is.
    std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(
            codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    }
    return result;
}

// The lock file's fields are UTF-8.
std::string utf8(const std::wstring &text)
{
    return narrow(text, CP_UTF8);
}

std::string fileNameOf(const std::wstring &path)
{
    return utf8(std::filesystem::path(path).filename().wstring());
}

// A code without a system message, or one whose message does not fit the buffer, gives length 0
// and comes out as its number, such as "error 1234".
std::string reason(DWORD error)
{
    std::array<wchar_t, 512> text {};
    // Inserts are ignored because no arguments are passed: a message with a %1 in it would
    // otherwise look for one.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::wstring message(text.data(), length);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied", fit for use inside a longer sentence.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    // Messages are in the system's code page, as the file names beside them.
    return message.empty() ? "error " + std::to_string(error) : narrow(message, CP_ACP);
}

// Sorts the system's codes by what they mean for taking a lock. A sharing violation counts as
// Exists, since it shows that someone has the file open.
Refusal refusalOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_SHARING_VIOLATION:
        return Refusal::Exists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return Refusal::FolderClosed;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_BAD_NETPATH:
        return Refusal::NoFolder;
    default:
        return Refusal::Other;
    }
}

// Opens an existing regular file, never through a link, sharing everything.
HANDLE openRegular(const std::filesystem::path &path, DWORD access)
{
    // Sharing everything is needed to read a lock file whose holder has it open for writing, and
    // lets others go on using a data file while its byte is locked. The flag opens a link itself
    // instead of its target, so that the check below can see and refuse it.
    const HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return handle;
    BY_HANDLE_FILE_INFORMATION information {};
    // The opened handle is asked, not the name, so the answer holds for the very file that is then
    // used. Pipes and consoles fail the disk test.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information)
        || (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// Reads from the handle's current position, so it needs a freshly opened one. An empty file gives
// an empty string, and nullopt is kept for a failed read or too much content.
std::optional<std::string> readHandle(HANDLE handle)
{
    std::string content;
    std::array<char, 4096> piece {};
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(handle, piece.data(), static_cast<DWORD>(piece.size()), &count, nullptr))
            return std::nullopt;
        if (count == 0)
            return content;
        content.append(piece.data(), count);
        // Checked after the append: sixteen full pieces, 65536 bytes, still pass, and the first
        // byte more gives up.
        if (content.size() > 64 * 1024)
            return std::nullopt; // no lock file of ours is that long
    }
}

// File times count steps of 100 nanoseconds, ten million to the second. The fraction is dropped,
// so a difference of two results can be off by almost a second: 1.9 and 2.1 seconds give 1 and 2.
std::int64_t seconds(const FILETIME &time)
{
    ULARGE_INTEGER value {};
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<std::int64_t>(value.QuadPart / 10000000);
}

// A lock file held open, or a data file with its locked byte.
class HeldHandle final : public LockFiles::Held
{
public:
    // Takes over the handle. A lockFile path marks a lock file to be deleted on release; nullopt
    // marks a data file, whose byte must be unlocked and which stays.
    HeldHandle(HANDLE handle, std::optional<std::filesystem::path> lockFile)
        : m_handle(handle)
        , m_lockFile(std::move(lockFile))
    { }
    ~HeldHandle() override { release(); }
    HeldHandle(const HeldHandle &) = delete;
    HeldHandle &operator=(const HeldHandle &) = delete;

    void refresh() override
    {
        // Only a lock file is touched, as its write time is what read() turns into an age; a data
        // file's time tells of its content and is left alone.
        if (m_handle == INVALID_HANDLE_VALUE || !m_lockFile)
            return;
        FILETIME now {};
        GetSystemTimeAsFileTime(&now);
        SetFileTime(m_handle, nullptr, nullptr, &now);
    }

    void release() override
    {
        // The handle is reset below, so a second call, or the destructor after an explicit
        // release, does nothing.
        if (m_handle == INVALID_HANDLE_VALUE)
            return;
        // Closing would drop the lock too, but the system does not promise how soon; unlocking
        // first frees the byte at once.
        if (!m_lockFile) {
            OVERLAPPED at {};
            at.OffsetHigh = lockedByteHigh;
            UnlockFileEx(m_handle, 0, 1, 0, &at);
        }
        // Must come before the deletion: this handle shares no deletion, so DeleteFileW would fail
        // while it is open.
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        // No other copy removes a lock file whose holder runs, so the name still stands for this one's.
        if (m_lockFile)
            DeleteFileW(m_lockFile->c_str());
    }

private:
    HANDLE m_handle;
    std::optional<std::filesystem::path> m_lockFile;
};

// Never waits: a byte already locked through another handle, even one of this same process, fails
// at once. Unlocking must name the same offset and length.
bool lockByte(HANDLE handle)
{
    OVERLAPPED at {};
    at.OffsetHigh = lockedByteHigh;
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

class Win32LockFiles final : public LockFiles
{
public:
    // Success sets held; failure leaves it empty and fills refusal and why. CREATE_NEW makes the
    // test for an existing file and the creation one step, so of two processes starting together
    // only one gets the lock.
    Creation create(const std::filesystem::path &path, std::string_view content) override
    {
        Creation creation;
        // No deletion is shared: while the handle is open, no other process can remove the lock file.
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            creation.refusal = refusalOf(error);
            creation.why = reason(error);
            return creation;
        }
        // Owned before anything is written, so that each failing return below closes and deletes
        // the half-written lock file.
        auto held = std::make_unique<HeldHandle>(handle, path);
        if (!win32::writeAll(handle, content) || !FlushFileBuffers(handle)) {
            const DWORD error = GetLastError();
            // The file was created here, so a sharing error while writing cannot mean that
            // another's lock exists; it is reported as Other.
            creation.refusal = refusalOf(error) == Refusal::Exists ? Refusal::Other : refusalOf(error);
            creation.why = reason(error);
            return creation;
        }
        creation.held = std::move(held);
        return creation;
    }

    std::optional<Found> read(const std::filesystem::path &path) override
    {
        const HANDLE handle = openRegular(path, GENERIC_READ);
        if (handle == INVALID_HANDLE_VALUE)
            return std::nullopt;
        auto content = readHandle(handle);
        FILETIME written {};
        const bool looked = GetFileTime(handle, nullptr, nullptr, &written);
        CloseHandle(handle);
        if (!content || !looked)
            return std::nullopt;
        FILETIME now {};
        GetSystemTimeAsFileTime(&now);
        // The age is negative when the file's time lies ahead of this machine's clock, as can
        // happen on a network folder.
        return Found { std::move(*content), seconds(now) - seconds(written) };
    }

    bool removeStale(const std::filesystem::path &path, std::string_view content) override
    {
        // A live holder shares no deletion: the open for deletion fails while it runs.
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const auto now = readHandle(handle);
        if (!now || *now != content) {
            FILE_DISPOSITION_INFO keep { FALSE };
            SetFileInformationByHandle(handle, FileDispositionInfo, &keep, sizeof keep);
            CloseHandle(handle);
            return false;
        }
        // Reached only when the text is still what the caller saw. Closing carries out the
        // deletion asked for at the open, on the very file that was compared, with no second look
        // at its name.
        CloseHandle(handle);
        return true;
    }

    Creation lockInPlace(const std::filesystem::path &dataFile) override
    {
        Creation creation;
        const HANDLE handle = openRegular(dataFile, GENERIC_READ);
        if (handle == INVALID_HANDLE_VALUE) {
            creation.refusal = Refusal::Other;
            creation.why = reason(GetLastError());
            return creation;
        }
        if (!lockByte(handle)) {
            // Taken before CloseHandle, which may overwrite the thread's last error.
            const DWORD error = GetLastError();
            CloseHandle(handle);
            creation.refusal
                = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Refusal::Exists : Refusal::Other;
            creation.why = reason(error);
            return creation;
        }
        creation.held = std::make_unique<HeldHandle>(handle, std::nullopt);
        return creation;
    }

    // Tries the lock and gives it straight back. A refusal for whatever reason counts as held, and
    // so does a lock this process itself holds; a file that cannot be opened counts as not held.
    bool heldInPlace(const std::filesystem::path &dataFile) override
    {
        const HANDLE handle = openRegular(dataFile, GENERIC_READ);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool free = lockByte(handle);
        if (free) {
            OVERLAPPED at {};
            at.OffsetHigh = lockedByteHigh;
            UnlockFileEx(handle, 0, 1, 0, &at);
        }
        CloseHandle(handle);
        return !free;
    }

    bool processRuns(std::uint64_t process) override
    {
        // Process ids have 32 bits here: without the check the cast would cut 0x100000004 down to
        // 4 and ask about another process.
        if (process == 0 || process > 0xFFFFFFFFu)
            return false;
        const HANDLE handle
            = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
        // Being denied access shows that the process exists; other errors are taken to mean that
        // it does not.
        if (!handle)
            return GetLastError() == ERROR_ACCESS_DENIED;
        // An ended process can still be opened while someone holds a handle to it, so opening
        // proves nothing. Its handle is signalled once it has ended, and a wait of zero times out
        // only while it runs.
        const bool runs = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
        CloseHandle(handle);
        return runs;
    }

    std::optional<std::string> programOf(std::uint64_t process) override
    {
        if (process == 0 || process > 0xFFFFFFFFu)
            return std::nullopt;
        const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
        if (!handle)
            return std::nullopt;
        std::array<wchar_t, 32768> name {};
        // Goes in as the buffer's capacity and comes back as the length without the null.
        DWORD size = static_cast<DWORD>(name.size());
        const bool named = QueryFullProcessImageNameW(handle, 0, name.data(), &size);
        CloseHandle(handle);
        if (!named)
            return std::nullopt;
        return fileNameOf(std::wstring(name.data(), size));
    }

    // A field whose query fails stays empty or as Self sets it, without an error. The program is
    // cut down by fileNameOf() just as in programOf(), so that the two can be compared.
    Self self() override
    {
        Self self;
        std::array<wchar_t, 256> host {};
        DWORD size = static_cast<DWORD>(host.size());
        if (GetComputerNameExW(ComputerNameDnsHostname, host.data(), &size))
            self.host = utf8(std::wstring(host.data(), size));
        self.process = GetCurrentProcessId();
        std::array<wchar_t, 32768> program {};
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        self.program = fileNameOf(std::wstring(program.data(), length));
        std::array<wchar_t, 128> machine {};
        // The registry counts in bytes, unlike the calls above, which count characters.
        DWORD machineSize = static_cast<DWORD>(machine.size() * sizeof(wchar_t));
        // The flag makes a 32-bit build read the 64-bit view of the registry too. RegGetValueW
        // ends the string with a null, so it can be read without its length.
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, machine.data(), &machineSize)
            == ERROR_SUCCESS)
            self.machine = utf8(machine.data());
        return self;
    }

    void pause() override { Sleep(50); }
};

} // namespace

// Built on the first call and shared by all callers; it has no fields, as each lock's state lives
// in its HeldHandle.
LockFiles &realLockFiles()
{
    static Win32LockFiles lockFiles;
    return lockFiles;
}

} // namespace ledora::storage
