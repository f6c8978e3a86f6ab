#pragma once
// Counts heap allocations in a benchmark binary by replacing the global operator new, so a
// benchmark can show that a steady frame allocates nothing. Include it in exactly one source file
// of a benchmark binary (each bench/*.cpp is its own binary).

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/core/BlockPool.h"

namespace cl::bench {
inline std::atomic<uint64_t> g_allocations{0};
// Allocations made so far by this process: from the heap, and blocks for components and routine
// frames (the engine's own pool, which the heap does not see).
inline uint64_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed) + cl::blocks::Allocated();
}
}  // namespace cl::bench

void* operator new(std::size_t size) {
    cl::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// The replacement new takes its memory from malloc, so free is the matching release; GCC cannot
// see that pairing at inlined call sites.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
