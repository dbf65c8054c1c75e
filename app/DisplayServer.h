// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace ledora::app {

/// The platform the toolkit is to use, from the environment the program was started in: nothing when the user
/// chose one (QT_QPA_PLATFORM) or when there is no Wayland display; "xcb" on a Wayland desktop that also offers
/// an X display (XWayland), where the program runs as an X11 client; "wayland" on a Wayland desktop without one,
/// where an X11 client could not connect at all. Empty texts stand for unset variables.
std::string_view platformToChoose(
    std::string_view chosenPlatform, std::string_view waylandDisplay, std::string_view xDisplay);

/// The Wayland display's socket, by which a Wayland desktop is known: WAYLAND_DISPLAY as it stands when it is an
/// absolute path, otherwise that name in the user's runtime folder (XDG_RUNTIME_DIR), as a Wayland client
/// connects to it. Empty when there is no Wayland display to connect to by name: WAYLAND_DISPLAY unset, or a
/// relative name without a runtime folder.
std::string waylandDisplayPath(std::string_view waylandDisplay, std::string_view runtimeFolder);

} // namespace ledora::app
