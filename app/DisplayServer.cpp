// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayServer.h"

namespace ledora::app {

// Derives the toolkit's platform and the Wayland socket's path from environment values passed in
// as text, reading neither the environment nor the disk.
std::string_view platformToChoose(
    std::string_view chosenPlatform, std::string_view waylandDisplay, std::string_view xDisplay)
{
    if (!chosenPlatform.empty() || waylandDisplay.empty())
        return {};
    return xDisplay.empty() ? std::string_view("wayland") : std::string_view("xcb");
}

std::string waylandDisplayPath(std::string_view waylandDisplay, std::string_view runtimeFolder)
{
    if (waylandDisplay.empty())
        return {};
    if (waylandDisplay.front() == '/')
        return std::string(waylandDisplay);
    if (runtimeFolder.empty())
        return {};
    std::string path(runtimeFolder);
    // Trailing slashes are dropped but a lone "/" stays, so "/run/user/1000//" with "wayland-0"
    // gives "/run/user/1000/wayland-0", and "/" gives "/wayland-0".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.back() != '/')
        path.push_back('/');
    path.append(waylandDisplay);
    return path;
}

} // namespace ledora::app
