// What this machine charges for memory a process touches for the first time, against
// memory it writes again (run on demand, not a test). On a virtual machine the first touch
// can cost far more than the kernel's zeroing of the page: the host backs the page then.
// Every large run pays it once for each byte of its peak, which is why the large-table
// figures move with the state of the host.
// Usage: bench_fresh_memory [MiB] (default 1024)
#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds to fault in `bytes` of fresh memory, then to write all of it once more.
bool time_touches(size_t bytes, bool huge_pages, double& first, double& again) {
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  auto* data = static_cast<char*>(mapped);
  if (huge_pages) madvise(data, bytes, MADV_HUGEPAGE);
  auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < bytes; i += 4096) data[i] = 1;
  first = seconds_since(start);
  start = std::chrono::steady_clock::now();
  std::memset(data, 2, bytes);
  again = seconds_since(start);
  munmap(data, bytes);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long mib = argc > 1 ? std::atol(argv[1]) : 1024;
  if (mib <= 0) {
    std::fprintf(stderr, "usage: bench_fresh_memory [MiB]\n");
    return 2;
  }
  const size_t bytes = static_cast<size_t>(mib) << 20;
  for (const bool huge : {true, false}) {
    double first = 0, again = 0;
    if (!time_touches(bytes, huge, first, again)) {
      std::fprintf(stderr, "cannot map %ld MiB\n", mib);
      return 1;
    }
    std::printf("%s pages: first touch %.2f s per GiB, writing again %.2f s per GiB\n",
                huge ? "huge" : "small", first * 1024 / static_cast<double>(mib),
                again * 1024 / static_cast<double>(mib));
  }
  return 0;
}
