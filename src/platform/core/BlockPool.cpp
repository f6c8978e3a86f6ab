#include "platform/core/BlockPool.h"

#include <new>
#include <vector>

namespace cl::blocks {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;  // bigger blocks come from the general heap
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunk = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // the rest of the current chunk
    char* end = nullptr;
};

struct Pools {
    SizeClass classes[kClasses];
    uint64_t allocated = 0;
};

// Never destroyed: components may be freed by static destructors after this file's own ran.
Pools& State() {
    static Pools* pools = new Pools;
    return *pools;
}

std::size_t ClassOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* Allocate(std::size_t size) {
    Pools& pools = State();
    ++pools.allocated;
    if (!kPooled || size == 0 || size > kLargest) {
        return ::operator new(size == 0 ? 1 : size, std::align_val_t(kGrain));
    }
    SizeClass& c = pools.classes[ClassOf(size)];
    if (c.free != nullptr) {
        FreeBlock* b = c.free;
        c.free = b->next;
        return b;
    }
    const std::size_t block = (ClassOf(size) + 1) * kGrain;
    if (c.next == nullptr || std::size_t(c.end - c.next) < block) {
        // Chunks live as long as the process; their blocks are reused through the free lists.
        const std::size_t bytes = block > kChunk / 8 ? block * 8 : kChunk;
        c.next = static_cast<char*>(::operator new(bytes, std::align_val_t(kGrain)));
        c.end = c.next + bytes;
    }
    void* p = c.next;
    c.next += block;
    return p;
}

void Free(void* p, std::size_t size) noexcept {
    if (p == nullptr) {
        return;
    }
    if (!kPooled || size == 0 || size > kLargest) {
        ::operator delete(p, std::align_val_t(kGrain));
        return;
    }
    SizeClass& c = State().classes[ClassOf(size)];
    auto* b = static_cast<FreeBlock*>(p);
    b->next = c.free;
    c.free = b;
}

uint64_t Allocated() {
    return State().allocated;
}

}  // namespace cl::blocks
