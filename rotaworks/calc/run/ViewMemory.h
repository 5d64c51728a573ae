// Memory for the rows of a run's views, cut from 2 MB chunks the system may back with huge pages.
#pragma once

// Memory for the rows of a run's views. A month of a large site is a hundred megabytes of small rows;
// taken from the system one 4 KB page at a time, mapping the pages costs as much as a good part of the
// calculation. The rows come from blocks cut from 2 MB chunks that the system may back with huge
// pages, and a chunk goes back to the system once none of its rows is held any more.

#include <cstddef>
#include <deque>
#include <limits>
#include <new>

namespace rotaworks {

void* AllocateViewMemory(std::size_t bytes, std::size_t alignment);
void FreeViewMemory(void* p, std::size_t bytes, std::size_t alignment) noexcept;
// The bytes of the chunks the pool holds from the system.
std::size_t ViewMemoryMapped();
// Gives back at once the chunks none of whose rows is held, which otherwise wait for a few more to
// empty: for when the views have let go of a run's rows.
void ReleaseEmptyViewMemory();
// Gives the heap's free pages back to the system, after a large set of rows was freed. Under
// AddressSanitizer it does nothing: that allocator owns the heap, and the C library's own arenas,
// never set up, would be set up by two threads trimming at once and read half made.
void GiveFreedHeapBack();

// The allocator of the views' containers; every instance shares the one pool, so views move and swap
// their rows as containers of the standard allocator do.
template <class T> struct ViewAllocator {
    using value_type = T;

    ViewAllocator() = default;
    template <class U> ViewAllocator(const ViewAllocator<U>&) noexcept {} // NOLINT: rebinding converts

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateViewMemory(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeViewMemory(p, n * sizeof(T), alignof(T)); }
};

template <class T, class U> bool operator==(const ViewAllocator<T>&, const ViewAllocator<U>&) {
    return true;
}

// The rows of a view: a deque, so a growing view never holds its rows twice while it moves them.
template <class T> using ViewRows = std::deque<T, ViewAllocator<T>>;

} // namespace rotaworks
