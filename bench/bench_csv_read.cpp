// Times read_csv_file on one file: `bench_csv_read FILE [RUNS [THREADS [CHUNK_BYTES]]]`, with
// THREADS and CHUNK_BYTES as in CsvReadOptions (default: the reader's). Prints each run's speed
// and the medians, in MB/s of file bytes (1 MB = 10^6 bytes), by the wall clock and by the
// process's CPU time (steadier when other work shares the machine).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/process_clock.h"
#include "common/io/csv_reader.h"

using trelmor::bench::cpu_seconds;
using trelmor::bench::median;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.csv [RUNS [THREADS [CHUNK_BYTES]]]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path path = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  trelmor::CsvReadOptions options;
  if (argc > 3) options.threads = static_cast<unsigned>(std::atoi(argv[3]));
  if (argc > 4) options.chunk_bytes = static_cast<size_t>(std::atoll(argv[4]));
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::vector<double> wall_speeds, cpu_speeds;
  for (int run = 0; run < runs; ++run) {
    const double cpu_start = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const trelmor::Table table = trelmor::read_csv_file(path, options);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double cpu = cpu_seconds() - cpu_start;
    wall_speeds.push_back(megabytes / wall.count());
    cpu_speeds.push_back(megabytes / cpu);
    std::printf("run %d: %zu rows x %zu columns, %.3f s (cpu %.3f s), %.0f MB/s (cpu %.0f MB/s)\n",
                run + 1, table.row_count(), table.column_count(), wall.count(), cpu,
                wall_speeds.back(), cpu_speeds.back());
  }
  std::printf("median over %d runs of %.1f MB: %.0f MB/s wall clock, %.0f MB/s cpu time\n", runs,
              megabytes, median(wall_speeds), median(cpu_speeds));
  return 0;
}
