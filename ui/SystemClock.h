// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ledger/Clock.h"

namespace ledora::ui {

// The computer's clock and local time zone.
class SystemClock final : public Clock
{
public:
    Moment now() const override;
    LocalDateTime toLocal(Moment moment) const override;
    Moment fromLocal(const LocalDateTime &local) const override;
};

} // namespace ledora::ui
