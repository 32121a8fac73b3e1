// Times reading a CSV file whose one data line is long: `bench_csv_long_line [MB [RUNS]]`
// (default a line of 100 MB, 3 runs). Reads with the default threads and with one thread,
// from a file and from memory, and prints the median wall and CPU seconds of each. Reading
// in chunks should cost about what one pass costs, whatever the length of the line.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/process_clock.h"
#include "common/io/csv_reader.h"

using trelmor::bench::cpu_seconds;
using trelmor::bench::median;

namespace {

void time_reads(const char* label, int runs, const std::function<trelmor::Table()>& read) {
  std::vector<double> walls, cpus;
  size_t rows = 0;
  for (int run = 0; run < runs; ++run) {
    const double cpu_start = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    rows = read().row_count();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    walls.push_back(wall.count());
    cpus.push_back(cpu_seconds() - cpu_start);
  }
  std::printf("%-28s %zu rows: median %.3f s wall, %.3f s cpu over %d runs\n", label, rows,
              median(walls), median(cpus), runs);
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string text =
      "id,note\n1," + std::string(static_cast<size_t>(megabytes) * 1000000, 'x') + "\n2,short\n";
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("trelmor-long-line-" + std::to_string(::getpid()) + ".csv");
  std::ofstream(path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  std::printf("one data line of %ld MB\n", megabytes);

  trelmor::CsvReadOptions one_thread;
  one_thread.threads = 1;
  time_reads("file, default threads", runs, [&] { return trelmor::read_csv_file(path); });
  time_reads("file, one thread", runs, [&] { return trelmor::read_csv_file(path, one_thread); });
  time_reads("memory, default threads", runs,
             [&] { return trelmor::read_csv_text(text, "long.csv"); });
  time_reads("memory, one thread", runs,
             [&] { return trelmor::read_csv_text(text, "long.csv", one_thread); });
  std::filesystem::remove(path);
  return 0;
}
