// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ledora::ui {

// The maker's addresses, under the reserved example domain.
inline QString productWebPage()
{
    return QStringLiteral("https://quendral.example/ledora");
}

inline QString makerHomePage()
{
    return QStringLiteral("https://quendral.example/");
}

inline QString supportAddress()
{
    return QStringLiteral("support@quendral.example");
}

} // namespace ledora::ui
