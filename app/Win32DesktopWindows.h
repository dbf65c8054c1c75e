// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef _WIN32

#include "app/DesktopWindows.h"

namespace ledora::app {

/// The name of the window property on a copy's application window that names that copy's most recently
/// active window (an HWND). The toolkit's windows are not owned by the application window, so the system's
/// own record of the last active pop-up does not see them; the application window keeps this one instead.
inline constexpr const wchar_t *activeWindowRecord = L"QuendralLedoraActiveWindow";

/// The desktop operations over the Windows user-interface functions, one call each: EnumWindows,
/// GetClassNameA, GetWindowTextA, GetLastActivePopup, BringWindowToTop, IsIconic, ShowWindow(SW_RESTORE)
/// and SetForegroundWindow. A handle is an HWND. The last active pop-up of an application window is the
/// window its activeWindowRecord names, as long as that window still exists in the same process; otherwise
/// it is what GetLastActivePopup answers.
class Win32DesktopWindows final : public DesktopWindows
{
public:
    void enumerateWindows(const WindowVisitor &visitor) override;
    std::string className(WindowHandle window) override;
    std::string title(WindowHandle window) override;
    WindowHandle lastActivePopup(WindowHandle window) override;
    void bringToTop(WindowHandle window) override;
    bool isIconic(WindowHandle window) override;
    void restore(WindowHandle window) override;
    void setForeground(WindowHandle window) override;
};

} // namespace ledora::app

#endif // _WIN32
