// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ledger/ProductTitle.h"

#include <QString>

namespace ledora::ui {

// The product title for Qt's captions.
inline QString productTitle()
{
    return QString::fromUtf8(ledora::productTitle.data(), static_cast<qsizetype>(ledora::productTitle.size()));
}

} // namespace ledora::ui
