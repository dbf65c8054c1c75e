// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace ledora {

// A sequence of plain values in one block with a gap where the last insertion or removal was: an insertion or a
// removal moves only the values between it and the one before, so that changes near one another in a long
// sequence (a user's, around the active task) cost the same at a million values as at a thousand, where a
// vector moves every value after the change. A value is read with one comparison more than a vector's. The
// block grows as a vector's does, and its room is the gap.
template<typename T> class GapVector final
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GapVector() = default;
    GapVector(const GapVector &) = default;
    GapVector &operator=(const GapVector &) = default;
    // What a move leaves is empty, as what a vector's move leaves, gap and all.
    GapVector(GapVector &&other) noexcept
        : m_values(std::move(other.m_values))
        , m_gapAt(std::exchange(other.m_gapAt, 0))
        , m_gap(std::exchange(other.m_gap, 0))
    {
        other.m_values.clear();
    }
    GapVector &operator=(GapVector &&other) noexcept
    {
        if (this != &other) {
            m_values = std::move(other.m_values);
            other.m_values.clear();
            m_gapAt = std::exchange(other.m_gapAt, 0);
            m_gap = std::exchange(other.m_gap, 0);
        }
        return *this;
    }
    ~GapVector() = default;

    std::size_t size() const { return m_values.size() - m_gap; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return m_values.capacity(); }

    const T &operator[](std::size_t index) const { return m_values[index < m_gapAt ? index : index + m_gap].value; }
    T &operator[](std::size_t index) { return m_values[index < m_gapAt ? index : index + m_gap].value; }
    const T &back() const { return (*this)[size() - 1]; }
    T &back() { return (*this)[size() - 1]; }

    void reserve(std::size_t count) { m_values.reserve(count + m_gap); }

    void insert(std::size_t index, const T &value)
    {
        if (m_gap == 0 && index == m_values.size()) {
            // At the end of a block without a gap, as a vector adds a value.
            m_values.push_back(Slot { value });
            m_gapAt = m_values.size();
            return;
        }
        if (m_gap == 0)
            widen();
        moveGapTo(index);
        m_values[m_gapAt].value = value;
        ++m_gapAt;
        --m_gap;
    }
    void push_back(const T &value) { insert(size(), value); }
    void erase(std::size_t index)
    {
        moveGapTo(index);
        ++m_gap;
    }
    void pop_back() { erase(size() - 1); }

    // The values in their order at data() and after, the gap closed: for work on all of them at once.
    T *data()
    {
        closeGap();
        // A slot is its value alone (no member access: an empty block has no slot to reach through).
        return reinterpret_cast<T *>(m_values.data());
    }
    // The block itself, of capacity() values, gap and all.
    void *block() { return m_values.data(); }
    void shrink_to_fit()
    {
        closeGap();
        m_values.shrink_to_fit();
    }

private:
    // The gap moves to stand before the value at `index`; the values between move over it.
    void moveGapTo(std::size_t index)
    {
        if (m_gap != 0 && index != m_gapAt) {
            Slot *const values = m_values.data();
            if (index < m_gapAt)
                std::memmove(values + index + m_gap, values + index, (m_gapAt - index) * sizeof(Slot));
            else
                std::memmove(values + m_gapAt, values + m_gapAt + m_gap, (index - m_gapAt) * sizeof(Slot));
        }
        m_gapAt = index;
    }
    void closeGap()
    {
        moveGapTo(size());
        m_values.resize(size());
        m_gap = 0;
    }
    // A gap at the end, of all the room the block has, after it has grown as a vector grows when it is full.
    void widen()
    {
        const std::size_t count = m_values.size();
        m_gapAt = count;
        m_values.emplace_back();
        m_values.resize(m_values.capacity());
        m_gap = m_values.size() - count;
    }

    // A value, or room in the gap, which is not written when the block grows.
    struct Slot
    {
        Slot() { }
        explicit Slot(const T &from)
            : value(from)
        { }
        T value;
    };
    static_assert(sizeof(Slot) == sizeof(T) && std::is_standard_layout_v<Slot> && std::is_trivially_copyable_v<Slot>);

    std::vector<Slot> m_values;
    std::size_t m_gapAt = 0;
    std::size_t m_gap = 0;
};

} // namespace ledora
