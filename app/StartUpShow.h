// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace ledora::app {

/// How the main window is first shown, after the show command the program was started with.
enum class StartUpShow {
    Normal,
    Maximized,
    MinimizedWithoutActivation,
};

/// The show command of this start: on Windows the one of the start-up information when the starter gave one
/// (a shortcut's "Run: Maximized", `start /min`), otherwise 1 (SW_SHOWNORMAL); other systems have none.
unsigned startUpShowCommand();

/// 3 (SW_SHOWMAXIMIZED) opens the window maximized, 7 (SW_SHOWMINNOACTIVE) minimized without taking the
/// focus; every other command shows it at its designed place and size.
StartUpShow startUpShowFor(unsigned showCommand);

/// Shows the window, not shown before, the given way.
void showAtStartUp(QWidget &window, StartUpShow how);

} // namespace ledora::app
