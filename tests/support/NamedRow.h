// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <concepts>
#include <ostream>
#include <string>

namespace ledora::test {

// A row of a parameterised test's table, which GoogleTest prints, and names the test after, by its name:
//     struct SplitCase : test::NamedRow { std::string text; ... };
//     INSTANTIATE_TEST_SUITE_P(Texts, SplitLines, testing::Values(SplitCase { "Empty", "" }, ...), test::rowName);
struct NamedRow
{
    const char *name;

    template<std::derived_from<NamedRow> Row> friend void PrintTo(const Row &row, std::ostream *out)
    {
        *out << row.name;
    }
};

// The test name of a row: its name.
inline constexpr auto rowName = [](const auto &info) { return std::string(info.param.name); };

} // namespace ledora::test
