// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace ledora {

// Room for plain values in one block of the C heap, resized with realloc: where the system can, a block that
// grows or shrinks keeps its place or moves without its bytes being copied (glibc remaps the pages of a large
// block), so that the old and the new block are never both in memory; elsewhere realloc copies, as any growth
// does. The values are not written when the room grows.
template<typename T> class GrowingBlock final
{
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));

public:
    GrowingBlock() = default;
    explicit GrowingBlock(std::size_t capacity) { resize(capacity); }
    GrowingBlock(const GrowingBlock &) = delete;
    GrowingBlock &operator=(const GrowingBlock &) = delete;
    GrowingBlock(GrowingBlock &&other) noexcept
        : m_values(std::exchange(other.m_values, nullptr))
        , m_capacity(std::exchange(other.m_capacity, 0))
    { }
    GrowingBlock &operator=(GrowingBlock &&other) noexcept
    {
        GrowingBlock taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~GrowingBlock() { std::free(m_values); }

    void swap(GrowingBlock &other) noexcept
    {
        std::swap(m_values, other.m_values);
        std::swap(m_capacity, other.m_capacity);
    }

    T *data() const { return m_values; }
    std::size_t capacity() const { return m_capacity; }

    // Room for `capacity` values, of which the first ones held before (as many as fit) keep their values. Fails
    // with std::bad_alloc and leaves the room as it was when the memory is not there.
    void resize(std::size_t capacity)
    {
        if (capacity == m_capacity)
            return;
        if (capacity == 0) {
            std::free(std::exchange(m_values, nullptr));
            m_capacity = 0;
            return;
        }
        if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void *const values = std::realloc(m_values, capacity * sizeof(T));
        if (!values)
            throw std::bad_alloc();
        m_values = static_cast<T *>(values);
        m_capacity = capacity;
    }

private:
    T *m_values = nullptr;
    std::size_t m_capacity = 0;
};

} // namespace ledora
