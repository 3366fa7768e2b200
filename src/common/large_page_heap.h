#pragma once

#include <cstddef>

namespace zarnit {

/// Sets the heap up so that the allocations of one large piece of work come from one block
/// of at least `bytes`, backed by large pages where the system offers them: a program that
/// touches megabytes of fresh memory once otherwise spends a large part of its time taking
/// one page fault per 4 KB. Changes nothing that the program computes; does nothing where the
/// allocator or the system does not support it.
void use_large_page_heap(std::size_t bytes);

}  // namespace zarnit
