#include "common/memory/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace trelmor {

namespace {

constexpr uintptr_t kHugePage = kHugePageBytes;
// Bytes of an allocation's own mapping that hold no elements: the allocator's header in
// front (16 bytes for glibc) and what rounding leaves behind.
constexpr uintptr_t kAllocatorSlack = 64;
// From this size on an array is worth whole huge pages of its own.
constexpr size_t kHugePagesFrom = size_t{1} << 20;

#if defined(MADV_COLLAPSE)
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;  // Linux 6.1 and later; older C library headers lack the name
#endif

void advise_whole_mapping(void* data, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes >= kHugePageBytes) ::madvise(data, bytes, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

void advise_huge_pages(const void* data, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t end = begin + bytes;
  uintptr_t first = begin & ~(kHugePage - 1);
  if (begin - first > kAllocatorSlack) first += kHugePage;
  uintptr_t last = (end + kHugePage - 1) & ~(kHugePage - 1);
  if (last - end > kAllocatorSlack) last -= kHugePage;
  if (first >= last) return;
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  // The allocator has written its header into the first huge page before the advice came, so
  // that page is made of small pages by now and would go on taking a fault per 4 KiB: make it
  // one huge page at once. Kernels before 6.1 refuse, and it stays as it is.
  if (first < begin) ::madvise(reinterpret_cast<void*>(first), kHugePage, kCollapse);
#else
  (void)data;
  (void)bytes;
#endif
}

size_t huge_page_capacity(size_t count, size_t element_size) {
  if (element_size == 0 || count > SIZE_MAX / element_size - kHugePage) return count;
  const size_t bytes = count * element_size;
  if (bytes < kHugePagesFrom) return count;
  // glibc maps a request of n bytes as n + 16 rounded up to whole pages; ask for a little less
  // than whole huge pages so that the mapping is exactly that.
  constexpr size_t kRequestSlack = 32;
  const size_t pages = (bytes + kRequestSlack + kHugePage - 1) / kHugePage;
  return (pages * kHugePage - kRequestSlack) / element_size;
}

size_t page_rounded(size_t bytes) {
  static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

size_t huge_page_rounded(size_t bytes) {
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

void* map_huge_page_aligned(size_t bytes) {
  if (bytes > SIZE_MAX - 2 * kHugePageBytes) throw std::bad_alloc();
  // Map a huge page more than needed, then give back the parts before the first huge page
  // boundary and after the end.
  const size_t length = huge_page_rounded(bytes);
  void* const raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const size_t tail = start + length + kHugePage - (aligned + length);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  advise_whole_mapping(reinterpret_cast<void*>(aligned), length);
  return reinterpret_cast<void*>(aligned);
}

void* map_pages(size_t bytes) {
  void* const mapped =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  advise_whole_mapping(mapped, bytes);
  return mapped;
}

void* remap_pages(void* data, size_t old_bytes, size_t new_bytes) {
  void* const moved = ::mremap(data, old_bytes, new_bytes, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) throw std::bad_alloc();
  advise_whole_mapping(moved, new_bytes);
  return moved;
}

void unmap_pages(void* data, size_t bytes) { ::munmap(data, bytes); }

}  // namespace trelmor
