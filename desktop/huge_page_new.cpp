// The global operator new of brevandt-cli and brevandt: large blocks are asked for
// huge pages before anything touches them. A table of millions of rows makes many arrays of
// tens of megabytes, each fresh from the system; on small pages each 4 KiB of them costs a
// page fault, which on a virtual machine can take longer than the work done with the array.
#include <cstdlib>
#include <new>

#include "common/memory/huge_pages.h"

namespace {

// Below this no whole huge page fits the block, and the advice would cost a system call
// for nothing.
constexpr std::size_t kAdvisedFrom = trelmor::kHugePageBytes;

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
      if (size >= kAdvisedFrom) trelmor::advise_huge_pages(block, size);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* operator new[](std::size_t size) { return ::operator new(size); }
