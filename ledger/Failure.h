// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace ledora {

// The one failure type of the ledger and storage layers. Its text is the message the
// user reads in the standard error box, e.g. "Cannot open file lddata.txt".
class Failure final : public std::runtime_error
{
public:
    explicit Failure(const std::string &message)
        : std::runtime_error(message)
    { }
};

Failure invalidInteger(std::string_view text);
Failure invalidDateTime(std::string_view text);
Failure indexOutOfBounds(long long index);

} // namespace ledora
