#include "common/large_page_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace zarnit {
namespace {

// The size of a large page on x86-64 and most 64-bit ARM systems; on a system with another
// size the advice still applies to whole pages inside the range.
constexpr std::uintptr_t large_page = 2 * 1024 * 1024;

}  // namespace

void use_large_page_heap(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // Blocks up to `bytes` come from the heap instead of a mapping of their own, which is
    // given back and faulted in afresh every time; the heap grows in steps of `bytes` and
    // keeps what it has.
    int size = static_cast<int>(bytes);
    if (mallopt(M_MMAP_THRESHOLD, size) == 0 || mallopt(M_TOP_PAD, size) == 0 ||
        mallopt(M_TRIM_THRESHOLD, 4 * size) == 0) {
        return;
    }
    void* const failed = reinterpret_cast<void*>(-1);
    void* heap_start = sbrk(0);
    // Grows the heap by one step now; nothing is touched, so nothing is resident yet. The
    // pointer is volatile so that the compiler keeps the allocation.
    void* volatile block = std::malloc(bytes / 2);
    std::free(block);
    void* heap_end = sbrk(0);
    if (heap_start == failed || heap_end == failed) {
        return;
    }
    auto start = reinterpret_cast<std::uintptr_t>(heap_start);
    auto end = reinterpret_cast<std::uintptr_t>(heap_end);
    std::uintptr_t first = (start + large_page - 1) & ~(large_page - 1);
    std::uintptr_t last = end & ~(large_page - 1);
    if (last <= first) {
        return;
    }
    // Advice only: a system without large pages refuses it, and nothing changes.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)bytes;
#endif
}

}  // namespace zarnit
