// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ledora::ui {

// The application title, the main window's caption and the caption of every standard error box.
inline QString productTitle()
{
    return QStringLiteral("Quendral Ledora");
}

} // namespace ledora::ui
