// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ledger/Collation.h"

#include <QCollator>

namespace ledora::ui {

// The task list's order: the system locale's collation, ignoring letter case.
class QtCollation final : public Collation
{
public:
    explicit QtCollation(const QLocale &locale);

    int compare(std::string_view a, std::string_view b) const override;
    void sortStably(TextLines &lines, std::vector<std::size_t> &order) const override;

private:
    QCollator m_collator;
};

} // namespace ledora::ui
