// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace ledora::app {

/// The title the application window carries while the single-instance test runs: the executable's file
/// name (argv[0], in the system's 8-bit encoding) without its folder ('/' and '\' both end a folder), cut at
/// the first ".", every letter after the first in lower case, the first kept as it is; UTF-8. It never
/// equals the product title, whose second word starts with a capital, so a copy that is still testing never
/// matches itself or another testing copy.
std::string provisionalTitle(std::string_view executablePath);

} // namespace ledora::app
