// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ledger/RegionalSettings.h"

class QLocale;

namespace ledora::ui {

// The ledger's view of a Qt locale: its short date format, the separator between hours and
// minutes of its short time format (":" when it has none), its decimal point and its day and
// month names, all in the system's 8-bit encoding. Day names are the stand-alone forms; month
// names are the forms Qt puts into a formatted date.
ledora::RegionalSettings regionalSettingsFrom(const QLocale &locale);

} // namespace ledora::ui
