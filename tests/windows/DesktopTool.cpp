// SPDX-License-Identifier: GPL-3.0-or-later
// What tools/windows-tests does to the cross-built program from outside, as Windows and its user would:
//
//     desktop_tool start SHOW_COMMAND PROGRAM.EXE
//         starts the program with that show command in its start-up information (3 maximized, 7 minimized
//         without activation), as a shortcut's "Run" setting does, and does not wait for it
//     desktop_tool main-window
//         prints the state of the visible window titled "Quendral Ledora": "normal", "maximized" or
//         "minimized", then "active" or "inactive"; exit code 1 when there is no such window
//     desktop_tool end-session PROGRAM.EXE
//         ends the session for the program the way Windows does at log-off: every top-level window of its
//         processes is asked WM_QUERYENDSESSION and then told WM_ENDSESSION, and once all have answered the
//         processes are terminated without further notice; exit code 1 when no such process was found
//     desktop_tool shortcut LINK.LNK
//         prints the target of a shell link and then its working folder, a line each (UTF-8)
//     desktop_tool open FILE
//         hands the file to the shell's "open" verb, as a click in the Start menu or Explorer does
//     desktop_tool run PROGRAM.EXE [ARGUMENT...]
//         runs the program, waits for it and exits with its exit code (125 when it could not be started).
//         The arguments follow the quoted program name as they are, one blank apart, so that one that must
//         be last and unquoted (an uninstaller's "_?=C:\A folder") reaches it so
//     desktop_tool unelevated PROGRAM.EXE [ARGUMENT...]
//         the same with the limited token that goes with this process's administrator token, as Windows
//         starts an administrator's programs under UAC
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<DWORD> processesNamed(const std::string &name)
{
    std::vector<DWORD> found;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, name.c_str()) == 0)
            found.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            reinterpret_cast<std::vector<HWND> *>(parameter)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void sendToAll(const std::vector<HWND> &windows, UINT message, WPARAM wParam)
{
    for (const HWND window : windows) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(window, message, wParam, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000, &answer);
    }
}

int start(const char *showCommand, const char *program)
{
    STARTUPINFOA startUp {};
    startUp.cb = sizeof startUp;
    startUp.dwFlags = STARTF_USESHOWWINDOW;
    startUp.wShowWindow = static_cast<WORD>(std::atoi(showCommand));
    PROCESS_INFORMATION process {};
    std::string commandLine = std::string("\"") + program + "\"";
    if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startUp, &process))
        return 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

int mainWindow()
{
    for (const HWND window : topLevelWindows()) {
        char title[256] = {};
        GetWindowTextA(window, title, sizeof title);
        if (!IsWindowVisible(window) || lstrcmpA(title, "Quendral Ledora") != 0)
            continue;
        const char *state = IsIconic(window) ? "minimized" : IsZoomed(window) ? "maximized" : "normal";
        std::printf("%s %s\n", state, GetForegroundWindow() == window ? "active" : "inactive");
        return 0;
    }
    return 1;
}

int endSession(const char *program)
{
    const std::vector<DWORD> processes = processesNamed(program);
    for (const DWORD processId : processes) {
        std::vector<HWND> windows;
        for (const HWND window : topLevelWindows()) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == processId)
                windows.push_back(window);
        }
        sendToAll(windows, WM_QUERYENDSESSION, 0);
        sendToAll(windows, WM_ENDSESSION, TRUE);
        if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
    return processes.empty() ? 1 : 0;
}

std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(std::char_traits<char>::length(result.c_str()));
    return result;
}

std::wstring wide(const char *text)
{
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), size);
    result.resize(std::char_traits<wchar_t>::length(result.c_str()));
    return result;
}

int shortcut(const char *file)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    int result = 1;
    IShellLinkW *link = nullptr;
    if (SUCCEEDED(CoCreateInstance(
            CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void **>(&link)))) {
        IPersistFile *persist = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist)))) {
            wchar_t target[MAX_PATH] = {};
            wchar_t folder[MAX_PATH] = {};
            if (SUCCEEDED(persist->Load(wide(file).c_str(), STGM_READ))
                && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))
                && SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH))) {
                std::printf("%s\n%s\n", utf8(target).c_str(), utf8(folder).c_str());
                result = 0;
            }
            persist->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return result;
}

int open(const char *file)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring name = wide(file);
    SHELLEXECUTEINFOW execute {};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"open";
    execute.lpFile = name.c_str();
    execute.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&execute);
    CoUninitialize();
    return opened ? 0 : 1;
}

// Runs the program arguments[0] with the arguments after it as they are, with the token given (that of this
// process when null), and waits for it: its exit code, or 125 when it could not be started.
int runAndWait(HANDLE token, int count, char **arguments)
{
    std::wstring commandLine = L"\"" + wide(arguments[0]) + L"\"";
    for (int index = 1; index < count; ++index)
        commandLine += L" " + wide(arguments[index]);
    STARTUPINFOW startUp {};
    startUp.cb = sizeof startUp;
    PROCESS_INFORMATION process {};
    const bool started = token
        ? CreateProcessAsUserW(
            token, nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startUp, &process)
        : CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startUp, &process);
    if (!started)
        return 125;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 125;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

int unelevated(int count, char **arguments)
{
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own))
        return 125;
    TOKEN_LINKED_TOKEN linked {};
    DWORD size = 0;
    const bool found = GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size);
    CloseHandle(own);
    if (!found)
        return 125;
    TOKEN_ELEVATION_TYPE type {};
    int result = 125;
    if (GetTokenInformation(linked.LinkedToken, TokenElevationType, &type, sizeof type, &size)
        && type == TokenElevationTypeLimited)
        result = runAndWait(linked.LinkedToken, count, arguments);
    else
        std::fprintf(stderr, "desktop_tool: this process's token has no limited token linked to it\n");
    CloseHandle(linked.LinkedToken);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "start" && argc == 4)
        return start(argv[2], argv[3]);
    if (command == "main-window" && argc == 2)
        return mainWindow();
    if (command == "end-session" && argc == 3)
        return endSession(argv[2]);
    if (command == "shortcut" && argc == 3)
        return shortcut(argv[2]);
    if (command == "open" && argc == 3)
        return open(argv[2]);
    if (command == "run" && argc >= 3)
        return runAndWait(nullptr, argc - 2, argv + 2);
    if (command == "unelevated" && argc >= 3)
        return unelevated(argc - 2, argv + 2);
    std::fprintf(stderr,
        "usage: desktop_tool start SHOW_COMMAND PROGRAM.EXE | main-window | end-session PROGRAM.EXE"
        " | shortcut LINK.LNK | open FILE | run PROGRAM.EXE [ARGUMENT...]"
        " | unelevated PROGRAM.EXE [ARGUMENT...]\n");
    return 2;
}
