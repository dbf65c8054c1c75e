// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace ledora::ui {

// The ledger's texts are in the system's 8-bit encoding.
inline QString fromLocal8Bit(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toLocal8Bit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace ledora::ui
