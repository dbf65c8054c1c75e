// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUpShow.h"

#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ledora::app {

namespace {

constexpr unsigned showNormal = 1;
constexpr unsigned showMaximized = 3;
constexpr unsigned showMinimizedWithoutActivation = 7;

} // namespace

unsigned startUpShowCommand()
{
#ifdef _WIN32
    STARTUPINFOW startUp {};
    startUp.cb = sizeof startUp;
    GetStartupInfoW(&startUp);
    if (startUp.dwFlags & STARTF_USESHOWWINDOW)
        return startUp.wShowWindow;
#endif
    return showNormal;
}

StartUpShow startUpShowFor(unsigned showCommand)
{
    switch (showCommand) {
    case showMaximized:
        return StartUpShow::Maximized;
    case showMinimizedWithoutActivation:
        return StartUpShow::MinimizedWithoutActivation;
    default:
        return StartUpShow::Normal;
    }
}

void showAtStartUp(QWidget &window, StartUpShow how)
{
    switch (how) {
    case StartUpShow::Normal:
        window.show();
        break;
    case StartUpShow::Maximized:
        window.showMaximized();
        break;
    case StartUpShow::MinimizedWithoutActivation:
        // A window's first show minimized does not activate it (Qt's Windows platform shows it with
        // SW_SHOWMINNOACTIVE). Qt::WA_ShowWithoutActivating is not set: on Windows it would show the
        // window restored.
        window.showMinimized();
        break;
    }
}

} // namespace ledora::app
