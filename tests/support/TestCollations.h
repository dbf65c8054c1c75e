// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ledger/Collation.h"

#include <cctype>

namespace ledora::test {

// Plain byte order, where a test does not care about letter case.
class ByteCollation final : public Collation
{
public:
    int compare(std::string_view a, std::string_view b) const override { return a.compare(b); }
};

// Byte order without regard to ASCII letter case, like the list's collation in an English locale.
class CaselessCollation final : public Collation
{
public:
    int compare(std::string_view a, std::string_view b) const override
    {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const int x = std::tolower(static_cast<unsigned char>(a[i]));
            const int y = std::tolower(static_cast<unsigned char>(b[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
};

} // namespace ledora::test
