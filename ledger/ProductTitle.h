// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace ledora {

// The application title, the main window's caption and the caption of every standard error box;
// on the application window it marks a running copy of the system. Kept free of Qt, so that the
// single-instance test builds without it.
inline constexpr std::string_view productTitle = "Quendral Ledora";

} // namespace ledora
