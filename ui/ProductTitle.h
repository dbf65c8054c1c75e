// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProductTitleText.h"

#include <QString>

namespace ledora::ui {

// Decodes the text as UTF-8 by its explicit length, so no terminating zero is needed.
inline QString productTitle()
{
    return QString::fromUtf8(productTitleText.data(), static_cast<qsizetype>(productTitleText.size()));
}

} // namespace ledora::ui
