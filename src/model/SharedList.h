/*
 * Implements a copy-on-write array. Reads go straight to the block, while changes first pass
 * through detach, which gives the list a block that no other list holds. Counting is atomic, so
 * copies can live in different threads, but a single list object has no locking of its own.
 * Pointers and references to items end when the list moves to another block.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace lumetra {

// A list in one heap block together with its reference count, so that a list costs one
// allocation. Copies share the block until one of them changes; the empty list holds none.
template <class T> class SharedList
{
public:
    SharedList() = default;
    SharedList(const SharedList &other)
        : m_d(other.m_d)
    {
        // Relaxed order is enough, since the list being copied keeps the block alive meanwhile.
        if (m_d)
            m_d->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedList(SharedList &&other) noexcept
        : m_d(std::exchange(other.m_d, nullptr))
    {
    }
    // The parameter is already a copy or a moved list, so self-assignment works, and the old block
    // is released when the parameter dies.
    SharedList &operator=(SharedList other) noexcept
    {
        std::swap(m_d, other.m_d);
        return *this;
    }
    ~SharedList() { release(m_d); }

    // Moves [first, last) into a block of exactly that size.
    template <class Iterator> static SharedList moved(Iterator first, Iterator last)
    {
        SharedList list;
        const size_t n = size_t(last - first);
        if (n == 0)
            return list;
        list.m_d = allocate(n);
        T *out = items(list.m_d);
        for (; first != last; ++first, ++out) {
            new (out) T(std::move(*first));
            // Counted item by item, so if a move throws, the destructor destroys just the items
            // that exist.
            ++list.m_d->size;
        }
        return list;
    }

    size_t size() const { return m_d ? m_d->size : 0; }
    bool empty() const { return size() == 0; }
    const T *begin() const { return m_d ? items(m_d) : nullptr; }
    const T *end() const { return m_d ? items(m_d) + m_d->size : nullptr; }
    // The index must be below size(); nothing checks it, and an empty list may have no block.
    const T &operator[](size_t index) const { return items(m_d)[index]; }
    // Two lists without a block also count as sharing.
    bool sharesWith(const SharedList &other) const { return m_d == other.m_d; }

    // The items for changing, after copying them out of a shared block.
    T *mutableBegin()
    {
        // Writes through the pointer must end before the list is copied, as the copy would see
        // them.
        detach(size());
        return m_d ? items(m_d) : nullptr;
    }

    void reserve(size_t capacity)
    {
        // A shared block is replaced even when large enough, so that later inserts need no copy.
        if (capacity > (m_d ? m_d->capacity : 0) || (m_d && m_d->refs.load() != 1))
            detach(capacity);
    }

    void insert(size_t index, T value)
    {
        const size_t n = size();
        // Room grows by about half: 4 at first, then 7, then 11. As value is held by copy, it may
        // come from an item of this very list.
        if (!m_d || m_d->refs.load(std::memory_order_acquire) != 1 || n == m_d->capacity)
            detach(std::max<size_t>(4, n + n / 2 + 1));
        T *data = items(m_d);
        if (index == n) {
            new (data + n) T(std::move(value));
        } else {
            // The slot past the end is raw memory, so the last item is constructed there and the
            // others shift by assignment.
            new (data + n) T(std::move(data[n - 1]));
            std::move_backward(data + index, data + n - 1, data + n);
            data[index] = std::move(value);
        }
        ++m_d->size;
    }

    void erase(size_t index)
    {
        // Needs an index below size(). Erasing the last remaining item keeps the block and its
        // capacity.
        detach(size());
        T *data = items(m_d);
        std::move(data + index + 1, data + m_d->size, data + index);
        data[--m_d->size].~T();
    }

private:
    struct Block
    {
        std::atomic<std::int32_t> refs;
        std::uint32_t size;
        std::uint32_t capacity;
    };
    // The items follow the header, aligned for T.
    static constexpr size_t itemsOffset =
        (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);

    static T *items(Block *block)
    {
        return std::launder(reinterpret_cast<T *>(reinterpret_cast<char *>(block) + itemsOffset));
    }
    static const T *items(const Block *block) { return items(const_cast<Block *>(block)); }

    static Block *allocate(size_t capacity)
    {
        // Plain operator new guarantees no stricter alignment than this.
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        void *memory = ::operator new(itemsOffset + capacity * sizeof(T));
        return new (memory) Block{{1}, 0, std::uint32_t(capacity)};
    }

    static void release(Block *block)
    {
        // fetch_sub returns the count before the decrement, so 1 means the last owner, who then
        // sees the writes of earlier owners.
        if (!block || block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        T *data = items(block);
        for (std::uint32_t i = 0; i < block->size; ++i)
            data[i].~T();
        block->~Block();
        ::operator delete(block);
    }

    // A block of its own with room for `capacity` items (at least the current ones).
    void detach(size_t capacity)
    {
        if (m_d && m_d->refs.load(std::memory_order_acquire) == 1 && capacity <= m_d->capacity)
            return;
        if (!m_d && capacity == 0)
            return;
        const size_t n = size();
        Block *fresh = allocate(std::max(capacity, n));
        T *out = items(fresh);
        // A sole owner can move its items out; otherwise other lists still read them, so they are
        // copied.
        const bool own = m_d && m_d->refs.load(std::memory_order_acquire) == 1;
        for (size_t i = 0; i < n; ++i) {
            if (own)
                new (out + i) T(std::move(items(m_d)[i]));
            else
                new (out + i) T(items(m_d)[i]);
            ++fresh->size;
        }
        release(m_d);
        m_d = fresh;
    }

    Block *m_d = nullptr;
};

} // namespace lumetra
