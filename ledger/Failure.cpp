// SPDX-License-Identifier: GPL-3.0-or-later
#include "Failure.h"

#include "Characters.h"

namespace ledora {

// The functions return the Failure and leave the throw to the caller; quoted text is shortened by
// shownValue, while an index appears in full.
Failure invalidInteger(std::string_view text)
{
    return Failure("'" + shownValue(text) + "' is not a valid integer value");
}

Failure invalidDateTime(std::string_view text)
{
    return Failure("'" + shownValue(text) + "' is not a valid date and time");
}

Failure indexOutOfBounds(long long index)
{
    return Failure("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace ledora
