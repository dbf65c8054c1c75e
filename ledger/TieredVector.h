// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GrowingBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace ledora {

// A sequence of plain values in one block of room cut into blocks of B values (B a power of two), every block
// full but the last one in use; each block is a ring with its own start. A value is read through the block's
// start and a mask. An insertion or a removal anywhere moves values only within its own block (the fewer of
// those before or after it) and passes one value on to or from each block after it, by moving that block's
// start: about B + n / B values, where a vector moves every value after the change. B grows with the room
// (about four times the square root of it), so that at a million values a change costs a few microseconds,
// wherever it is. The room grows as a vector's does, and is resized in place where the system can (see
// GrowingBlock), the values keeping their places.
//
// Where the room is not a whole number of blocks, the last block of it is shorter than B; that block keeps its
// start at 0 and moves its values instead, so that a read never needs to know which block it is in.
template<typename T> class TieredVector final
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TieredVector() = default;
    // Blocks of `blockSize` values (a power of two) whatever the room: for a close look at the blocks' seams in
    // a few values.
    explicit TieredVector(std::size_t blockSize)
        : m_fixedBlocks(true)
    {
        setBlockSize(blockSize);
    }
    // A copy holds the values in order in room of their number.
    TieredVector(const TieredVector &other)
        : m_fixedBlocks(other.m_fixedBlocks)
    {
        setBlockSize(other.m_fixedBlocks ? other.blockSize() : blockSizeFor(other.m_size));
        m_room.resize(other.m_size);
        m_capacity = other.m_size;
        m_starts.assign(blocksOf(m_capacity), 0);
        T *to = m_room.data();
        for (std::size_t block = 0; other.valuesOf(block) > 0; ++block) {
            const std::size_t count = other.valuesOf(block);
            const std::size_t start = other.m_starts[block];
            const std::size_t first = std::min(count, other.blockSize() - start);
            const T *const from = other.blockAt(block);
            std::memcpy(static_cast<void *>(to), from + start, first * sizeof(T));
            if (count > first)
                std::memcpy(static_cast<void *>(to + first), from, (count - first) * sizeof(T));
            to += count;
        }
        m_size = other.m_size;
    }
    TieredVector &operator=(const TieredVector &other)
    {
        if (this != &other) {
            TieredVector copy(other);
            swap(copy);
        }
        return *this;
    }
    // What a move leaves is empty, as what a vector's move leaves, room and all.
    TieredVector(TieredVector &&other) noexcept { swap(other); }
    TieredVector &operator=(TieredVector &&other) noexcept
    {
        if (this != &other) {
            TieredVector taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~TieredVector() = default;

    void swap(TieredVector &other) noexcept
    {
        m_room.swap(other.m_room);
        m_starts.swap(other.m_starts);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_size, other.m_size);
        std::swap(m_shift, other.m_shift);
        std::swap(m_mask, other.m_mask);
        std::swap(m_fixedBlocks, other.m_fixedBlocks);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }
    std::size_t blockSize() const { return m_mask + 1; }

    const T &operator[](std::size_t index) const { return m_room.data()[slotOf(index)]; }
    T &operator[](std::size_t index) { return m_room.data()[slotOf(index)]; }
    const T &back() const { return (*this)[m_size - 1]; }
    T &back() { return (*this)[m_size - 1]; }

    void reserve(std::size_t count)
    {
        if (count > m_capacity)
            resizeRoom(count);
    }

    void push_back(const T &value)
    {
        if (m_size == m_capacity)
            grow();
        m_room.data()[slotOf(m_size)] = value;
        ++m_size;
    }
    void pop_back()
    {
        --m_size;
        if ((m_size & m_mask) == 0)
            m_starts[m_size >> m_shift] = 0;
    }

    void insert(std::size_t index, const T &value)
    {
        if (index == m_size) {
            push_back(value);
            return;
        }
        if (m_size == m_capacity)
            grow();
        const std::size_t block = index >> m_shift;
        const std::size_t position = index & m_mask;
        const std::size_t last = m_size >> m_shift; // the block that takes the new last place
        const std::size_t inLast = m_size & m_mask;
        if (block == last) {
            insertWithin(block, position, inLast, value);
            ++m_size;
            return;
        }
        // A full block: its last value goes on to the next block, and from each full one to the next.
        T carried = at(block, m_mask);
        insertWithin(block, position, m_mask, value);
        for (std::size_t next = block + 1; next < last; ++next) {
            std::size_t &start = m_starts[next];
            start = (start - 1) & m_mask;
            std::swap(carried, blockAt(next)[start]);
        }
        pushFront(last, inLast, carried);
        ++m_size;
    }
    void erase(std::size_t index)
    {
        const std::size_t block = index >> m_shift;
        const std::size_t position = index & m_mask;
        const std::size_t last = (m_size - 1) >> m_shift; // the block that holds the last value
        const std::size_t inLast = ((m_size - 1) & m_mask) + 1;
        if (block == last) {
            eraseWithin(block, position, inLast);
        } else {
            // The first value of each block after it goes back to the end of the block before.
            eraseWithin(block, position, blockSize());
            T *free = &at(block, m_mask);
            for (std::size_t next = block + 1; next < last; ++next) {
                std::size_t &start = m_starts[next];
                T *const first = blockAt(next) + start;
                *free = *first;
                free = first;
                start = (start + 1) & m_mask;
            }
            *free = at(last, 0);
            eraseWithin(last, 0, inLast);
        }
        --m_size;
    }

    // The values in their order at data() and after, every block's start put back to 0: for work on all of them
    // at once.
    T *data()
    {
        straighten();
        return m_room.data();
    }
    // The room itself, of capacity() values.
    void *block() { return m_room.data(); }
    void shrink_to_fit()
    {
        if (m_capacity > m_size)
            resizeRoom(m_size);
    }

private:
    static constexpr std::size_t leastShift = 4;
    static constexpr std::size_t mostShift = 14;

    // The least B whose square is at least sixteen times the room: the values moved within a block and the
    // blocks passed cost about the same then.
    static std::size_t blockSizeFor(std::size_t capacity)
    {
        std::size_t shift = leastShift;
        while (shift < mostShift && (std::size_t { 1 } << (2 * shift)) / 16 < capacity)
            ++shift;
        return std::size_t { 1 } << shift;
    }
    void setBlockSize(std::size_t size)
    {
        m_shift = 0;
        while ((std::size_t { 1 } << m_shift) < size)
            ++m_shift;
        m_mask = (std::size_t { 1 } << m_shift) - 1;
    }
    std::size_t blocksOf(std::size_t capacity) const { return (capacity + m_mask) >> m_shift; }

    std::size_t slotOf(std::size_t index) const
    {
        const std::size_t block = index >> m_shift;
        return (block << m_shift) | ((m_starts[block] + index) & m_mask);
    }
    T *blockAt(std::size_t block) { return m_room.data() + (block << m_shift); }
    const T *blockAt(std::size_t block) const { return m_room.data() + (block << m_shift); }
    T &at(std::size_t block, std::size_t position) { return blockAt(block)[(m_starts[block] + position) & m_mask]; }
    // Whether the block is a ring of B slots, not the short last block of the room.
    bool isRing(std::size_t block) const { return ((block + 1) << m_shift) <= m_capacity; }
    // The values in the block.
    std::size_t valuesOf(std::size_t block) const
    {
        const std::size_t first = block << m_shift;
        return first >= m_size ? 0 : std::min(blockSize(), m_size - first);
    }

    // Moves the values at the block's places [from, end) one place up, over the place at `end`.
    void shiftUp(std::size_t block, std::size_t from, std::size_t end)
    {
        if (end == from)
            return;
        T *const ring = blockAt(block);
        const std::size_t size = blockSize();
        const std::size_t first = (m_starts[block] + from) & m_mask;
        const std::size_t count = end - from;
        if (first + count < size) {
            move(ring + first + 1, ring + first, count);
        } else if (first + count == size) {
            ring[0] = ring[m_mask];
            move(ring + first + 1, ring + first, count - 1);
        } else {
            move(ring + 1, ring, first + count - size);
            ring[0] = ring[m_mask];
            move(ring + first + 1, ring + first, m_mask - first);
        }
    }
    // Moves the values at the block's places [from, end) one place down, over the place before `from`.
    void shiftDown(std::size_t block, std::size_t from, std::size_t end)
    {
        if (end == from)
            return;
        T *const ring = blockAt(block);
        const std::size_t size = blockSize();
        const std::size_t first = (m_starts[block] + from) & m_mask;
        const std::size_t count = end - from;
        if (first == 0) {
            ring[m_mask] = ring[0];
            move(ring, ring + 1, count - 1);
        } else if (first + count <= size) {
            move(ring + first - 1, ring + first, count);
        } else {
            move(ring + first - 1, ring + first, size - first);
            ring[m_mask] = ring[0];
            move(ring, ring + 1, first + count - size - 1);
        }
    }
    static void move(T *to, const T *from, std::size_t count)
    {
        if (count > 0)
            std::memmove(static_cast<void *>(to), from, count * sizeof(T));
    }

    // Puts the value at the place among the block's `count` values, moving the fewer of those before and after
    // it; the block has room for one more.
    void insertWithin(std::size_t block, std::size_t position, std::size_t count, const T &value)
    {
        if (position < count - position && isRing(block)) {
            m_starts[block] = (m_starts[block] - 1) & m_mask;
            shiftDown(block, 1, position + 1);
        } else {
            shiftUp(block, position, count);
        }
        at(block, position) = value;
    }
    // Takes the value at the place out of the block's `count` values, moving the fewer of those before and after
    // it; the place after the others is then free.
    void eraseWithin(std::size_t block, std::size_t position, std::size_t count)
    {
        if (count == 1) {
            m_starts[block] = 0;
        } else if (position < count - 1 - position && isRing(block)) {
            shiftUp(block, 0, position);
            m_starts[block] = (m_starts[block] + 1) & m_mask;
        } else {
            shiftDown(block, position + 1, count);
        }
    }
    void pushFront(std::size_t block, std::size_t count, const T &value)
    {
        if (isRing(block)) {
            m_starts[block] = (m_starts[block] - 1) & m_mask;
        } else {
            move(blockAt(block) + 1, blockAt(block), count);
        }
        at(block, 0) = value;
    }

    // Every block's values from the start of its ring, so that the room holds the values in their order.
    void straighten()
    {
        GrowingBlock<T> turned;
        for (std::size_t block = 0; block < m_starts.size(); ++block) {
            const std::size_t start = m_starts[block];
            if (start == 0)
                continue;
            // A block whose start is not 0 is a ring of B slots.
            if (turned.capacity() == 0)
                turned.resize(blockSize() / 2);
            T *const ring = blockAt(block);
            const std::size_t rest = blockSize() - start;
            if (start <= rest) {
                std::memcpy(static_cast<void *>(turned.data()), ring, start * sizeof(T));
                move(ring, ring + start, rest);
                std::memcpy(static_cast<void *>(ring + rest), turned.data(), start * sizeof(T));
            } else {
                std::memcpy(static_cast<void *>(turned.data()), ring + start, rest * sizeof(T));
                move(ring + rest, ring, start);
                std::memcpy(static_cast<void *>(ring), turned.data(), rest * sizeof(T));
            }
            m_starts[block] = 0;
        }
    }

    void grow() { resizeRoom(std::max<std::size_t>(2 * m_capacity, 16)); }
    // Room for `capacity` values, at least the size. Where every block starts at 0 (as after a load, which only
    // appends, or once a smaller room has put them so), the values stand in their order and B is chosen anew for
    // the room; otherwise it stays. A failure leaves the values as they were.
    void resizeRoom(std::size_t capacity)
    {
        bool straight = std::all_of(m_starts.begin(), m_starts.end(), [](std::size_t s) { return s == 0; });
        if (!straight && capacity < m_capacity) {
            // The short last block of the smaller room has to start at 0.
            straighten();
            straight = true;
        }
        std::size_t shift = m_shift;
        if (!m_fixedBlocks && straight) {
            shift = 0;
            while ((std::size_t { 1 } << shift) < blockSizeFor(capacity))
                ++shift;
        }
        const std::size_t blocks = (capacity + (std::size_t { 1 } << shift) - 1) >> shift;
        std::vector<std::size_t> starts;
        if (shift == m_shift) {
            starts = m_starts;
            starts.resize(blocks, 0);
        } else {
            starts.assign(blocks, 0);
        }
        m_room.resize(capacity);
        m_capacity = capacity;
        m_starts.swap(starts);
        m_shift = shift;
        m_mask = (std::size_t { 1 } << shift) - 1;
    }

    GrowingBlock<T> m_room;
    std::vector<std::size_t> m_starts; // of each block of the room
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_shift = leastShift;
    std::size_t m_mask = (std::size_t { 1 } << leastShift) - 1;
    bool m_fixedBlocks = false;
};

} // namespace ledora
