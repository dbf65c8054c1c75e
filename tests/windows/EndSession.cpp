// SPDX-License-Identifier: GPL-3.0-or-later
// Ends the Windows session for one program, the way Windows does at log-off: every top-level window of the
// program's processes is asked WM_QUERYENDSESSION and then told WM_ENDSESSION, and once all have answered
// the processes are terminated without further notice.
//
//     end_session PROGRAM.EXE
//
// Exit code 0 when at least one process of that name was found and ended, 1 otherwise.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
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

struct Search
{
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId)
        search->windows.push_back(window);
    return TRUE;
}

void send(const std::vector<HWND> &windows, UINT message, WPARAM wParam)
{
    for (const HWND window : windows) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(window, message, wParam, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000, &answer);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: end_session PROGRAM.EXE\n");
        return 2;
    }
    const std::vector<DWORD> processes = processesNamed(argv[1]);
    for (const DWORD processId : processes) {
        Search search { processId, {} };
        EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
        send(search.windows, WM_QUERYENDSESSION, 0);
        send(search.windows, WM_ENDSESSION, TRUE);
        if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
    return processes.empty() ? 1 : 0;
}
