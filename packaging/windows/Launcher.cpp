// SPDX-License-Identifier: GPL-3.0-or-later
// The Start-menu entry of an installed Quendral Ledora starts this launcher rather than the program. The
// program keeps its data file and options file, and finds the documents of its Help menu, in its working
// folder; for an installed copy that is the user's own folder %LOCALAPPDATA%\Quendral Ledora. The launcher
// makes that folder when it is missing, puts the documents there (one that is missing or older than the
// installed copy is copied again; nothing else in the folder is touched), starts ledora.exe from its own
// folder with the data folder as working folder and with the show command it was given itself, and ends.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <string>

namespace {

constexpr const wchar_t *productTitle = L"Quendral Ledora";

// The documents that lie beside the installed program, by their names below the working folder.
constexpr std::array<const wchar_t *, 4> documents = {
    L"docs\\Help.htm",
    L"docs\\Options.htm",
    L"Ledora.txt",
    L"License.txt",
};

std::wstring systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(text, length) : L"Error " + std::to_wstring(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    return message;
}

int fail(const std::wstring &what, DWORD error)
{
    const std::wstring text = what + L"\n\n" + systemMessage(error);
    MessageBoxW(nullptr, text.c_str(), productTitle, MB_OK | MB_ICONERROR);
    return 1;
}

std::wstring ownFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring dataFolder()
{
    wchar_t *local = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local)))
        folder = std::wstring(local) + L"\\" + productTitle;
    CoTaskMemFree(local);
    return folder;
}

bool isNewer(const wchar_t *source, const wchar_t *target)
{
    WIN32_FILE_ATTRIBUTE_DATA from;
    WIN32_FILE_ATTRIBUTE_DATA to;
    if (!GetFileAttributesExW(source, GetFileExInfoStandard, &from))
        return false;
    if (!GetFileAttributesExW(target, GetFileExInfoStandard, &to))
        return true;
    return CompareFileTime(&from.ftLastWriteTime, &to.ftLastWriteTime) > 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand)
{
    const std::wstring installed = ownFolder();
    if (installed.empty())
        return fail(L"The launcher cannot find its own folder.", GetLastError());
    const std::wstring data = dataFolder();
    if (data.empty())
        return fail(L"The folder for local application data cannot be found.", ERROR_PATH_NOT_FOUND);

    for (const std::wstring &folder : { data, data + L"\\docs" }) {
        const int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS)
            return fail(L"The folder " + folder + L" cannot be created.", static_cast<DWORD>(result));
    }
    // A document that cannot be copied is no reason not to start: the Help menu then says what is missing.
    for (const wchar_t *document : documents) {
        const std::wstring source = installed + L"\\" + document;
        const std::wstring target = data + L"\\" + document;
        if (isNewer(source.c_str(), target.c_str()))
            CopyFileW(source.c_str(), target.c_str(), FALSE);
    }

    std::wstring program = installed + L"\\ledora.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION process {};
    // The program may hand over to a copy that runs already; that copy may then come to the front.
    AllowSetForegroundWindow(ASFW_ANY);
    if (!CreateProcessW(
            program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, data.c_str(), &startup, &process))
        return fail(L"The program " + program + L" cannot be started.", GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
