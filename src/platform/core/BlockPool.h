#pragma once
// Memory for components and routine frames, handed out from large chunks in order of creation.
//
// The frame's phases walk components in creation order; taken from the general heap they lie
// among game objects, strings and lists, so a scene of 100,000 components waits on a cache miss per
// call. Blocks of one size class come one after another from a chunk, so components created
// together are walked like an array. A freed block goes back to its class for the next of its size.
//
// Single-threaded, like the engine. Sanitizer builds use the general heap instead, so use after
// free and leaks stay visible.

#include <cstddef>
#include <cstdint>

namespace cl::blocks {

// Memory for `size` bytes, aligned to 16. Never null (the general heap's failure applies).
void* Allocate(std::size_t size);
// Returns memory from Allocate with the same size.
void Free(void* p, std::size_t size) noexcept;
// Blocks handed out so far (fresh or reused): benchmarks count them with heap allocations.
[[nodiscard]] uint64_t Allocated();

}  // namespace cl::blocks
