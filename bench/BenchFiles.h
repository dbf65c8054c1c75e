// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace ledora::bench {

// A name in the temporary folder for the files of one measurement, of this process alone: measurements that run
// at the same time on the machine do not make, replace and remove each other's files.
inline std::filesystem::path temporaryPath(const std::string &name)
{
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

} // namespace ledora::bench
