// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef _WIN32

#include "app/DesktopWindows.h"

namespace ledora::app {

/// The desktop operations over the Windows user-interface functions, one call each: EnumWindows,
/// GetClassNameA, GetWindowTextA, GetLastActivePopup, BringWindowToTop, IsIconic, ShowWindow(SW_RESTORE)
/// and SetForegroundWindow. A handle is an HWND.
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
