#pragma once

#include <cstddef>
#include <vector>

namespace trelmor {

// Asks the system to back the given range of this process's heap memory with huge pages
// where it can. Filling a large new array otherwise costs one page fault per 4 KiB, which
// can outweigh the work of reading a file. Small ranges are left alone; a hint only.
void advise_huge_pages(const void* data, size_t bytes);

template <typename T>
void advise_huge_pages(const std::vector<T>& reserved) {
  advise_huge_pages(reserved.data(), reserved.capacity() * sizeof(T));
}

}  // namespace trelmor
