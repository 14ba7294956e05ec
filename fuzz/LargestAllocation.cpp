/*
 * Keeps the size of the largest single allocation since the last reset in one atomic, which the
 * sanitizer's hooks raise from whichever thread allocates.
 */
#include "fuzz/LargestAllocation.h"

#include "fuzz/Invariant.h"

#include <sanitizer/allocator_interface.h>

#include <atomic>

namespace pravik::fuzz {

namespace {

std::atomic<std::size_t> g_largest{0};

void NoteAllocation(const volatile void*, std::size_t size)
{
    std::size_t largest = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads `largest`, so the loop ends once this size is stored or another
    // thread has stored one at least as big.
    while (size > largest && !g_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) { }
}

void NoteFree(const volatile void*) { }

} // namespace

void ResetLargestAllocation()
{
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    Require(hooked, "the allocation hooks are installed");
    g_largest = 0;
}

std::size_t LargestAllocation()
{
    return g_largest;
}

} // namespace pravik::fuzz
