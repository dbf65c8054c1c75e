// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace ledora::test {

// The choices of a random session of a property test, repeatable from its seed.
class RandomChoices
{
public:
    explicit RandomChoices(unsigned seed)
        : m_random(seed)
    { }

    // One of 0 to count - 1.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }

    // A task number among a few that sort by their text in ways a number would not: "10" before "9", case, a
    // leading blank, and numbers that more than one task shares.
    std::string number()
    {
        static const std::vector<std::string> numbers = { "1", "10", "9", "a", "A", "b", "zz", " 7", "42", "x1" };
        return numbers[pick(numbers.size())];
    }

private:
    std::mt19937 m_random;
};

} // namespace ledora::test
