// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string_view>

namespace ledora::ui {

// The application title, the main window's caption and the caption of every standard error box;
// on the application window it marks a running copy of the system.
inline constexpr std::string_view productTitleText = "Quendral Ledora";

inline QString productTitle()
{
    return QString::fromUtf8(productTitleText.data(), static_cast<qsizetype>(productTitleText.size()));
}

} // namespace ledora::ui
