#pragma once

#include <cstddef>
#include <vector>

// Memory straight from the system and huge-page hints, for the large arrays of tables and
// request bodies. Filling a large new array costs one page fault per 4 KiB page otherwise,
// which can outweigh the work of reading a file. Every huge-page request is a hint only:
// without transparent huge pages the memory simply gets ordinary pages.
namespace trelmor {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks the system to back the given range of this process's heap memory with huge pages
// where it can. Only huge pages that lie inside the range, or all but a few bytes of
// allocator bookkeeping at its ends, are asked for, so that neighbouring allocations are not
// affected.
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

// `bytes` rounded up to whole pages of the system.
size_t page_rounded(size_t bytes);

// Fresh zeroed memory of its own mapping, `bytes` rounded up to whole huge pages and starting
// on a huge-page boundary, asked for huge pages. Throws std::bad_alloc. Give it back with
// unmap_pages(data, huge_page_rounded(bytes)).
void* map_huge_page_aligned(size_t bytes);
size_t huge_page_rounded(size_t bytes);

// Fresh zeroed memory of its own mapping of `bytes` (whole pages), asked for huge pages when
// it holds one. Throws std::bad_alloc.
void* map_pages(size_t bytes);
// The mapping grown (or shrunk) to `new_bytes` (whole pages), moved where it must be; its
// contents are kept and any new part is zero. Throws std::bad_alloc, leaving the old mapping.
void* remap_pages(void* data, size_t old_bytes, size_t new_bytes);
void unmap_pages(void* data, size_t bytes);

}  // namespace trelmor
