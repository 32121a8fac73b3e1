#include "common/memory/large_buffers.h"

#include <malloc.h>

namespace trelmor {

void keep_large_buffers_for_reuse() {
  // Buffers up to 512 MiB come from the heap and go back to it; the heap returns its top to
  // the system only once more than 512 MiB lie free there.
  constexpr int kLargeBuffer = 512 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
  mallopt(M_TRIM_THRESHOLD, kLargeBuffer);
}

}  // namespace trelmor
