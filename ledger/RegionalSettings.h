// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

namespace ledora {

// The user's regional settings as far as the ledger writes and reads them. Texts are in the
// system's 8-bit encoding (UTF-8 on Linux). The application reads them from the system locale.
struct RegionalSettings
{
    // Short date pattern: d, dd, M, MM, MMM, MMMM, yy, yyyy (y alone counts as yyyy), ddd and
    // dddd for day names; text in single quotes ('' for a quote) and every other character
    // stand for themselves, so the date separator is the one the pattern contains.
    std::string shortDateFormat = "M/d/yy";
    std::string timeSeparator = ":";
    std::string decimalSeparator = ".";
    // Full day names, stand-alone form, Monday first.
    std::array<std::string, 7> dayNames { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
        "Sunday" };
    std::array<std::string, 12> monthNames { "January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December" };
    std::array<std::string, 12> shortMonthNames { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
        "Nov", "Dec" };
    // Short day names (for "ddd"), Monday first.
    std::array<std::string, 7> shortDayNames { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
};

} // namespace ledora
