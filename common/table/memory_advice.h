#pragma once

#include <cstddef>
#include <vector>

namespace trelmor {

// Asks the system to back the given range of this process's heap memory with huge pages
// where it can. Filling a large new array otherwise costs one page fault per 4 KiB, which
// can outweigh the work of reading a file. Only huge pages that lie inside the range, or all
// but a few bytes of allocator bookkeeping at its ends, are asked for, so that neighbouring
// allocations are not affected. A hint only.
void advise_huge_pages(const void* data, size_t bytes);

template <typename T>
void advise_huge_pages(const std::vector<T>& reserved) {
  advise_huge_pages(reserved.data(), reserved.capacity() * sizeof(T));
}

// The number of elements of `element_size` bytes to reserve for `count` of them. A large
// array is rounded up to fill whole huge pages: the C library then gives it a mapping of its
// own, which Linux places on a huge-page boundary, so that every page of it, first and last
// included, can be a huge one. Adds less than a huge page to an array of a megabyte or more;
// leaves smaller ones as they are.
size_t huge_page_capacity(size_t count, size_t element_size);

// Reserves room for at least `count` elements as huge_page_capacity says, and asks for huge
// pages for it. Never shrinks.
template <typename T>
void reserve_on_huge_pages(std::vector<T>& values, size_t count) {
  if (count <= values.capacity()) return;
  values.reserve(huge_page_capacity(count, sizeof(T)));
  advise_huge_pages(values);
}

}  // namespace trelmor
