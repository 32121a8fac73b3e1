#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/table/table.h"

namespace trelmor {

// libfreexl crashes and over-reads on some damaged files, so it never runs in the reading
// process: a child (this same program, started again in a reader mode) reads the workbook
// and hands its cells back through a pipe. A crash, a limit hit or a malformed answer ends
// in a ReadError naming the file; the caller's process is untouched.
struct XlsChildLimits {
  uint64_t cpu_seconds = 30;
  // Address space of the child; 0 is none. Not applied under AddressSanitizer, whose shadow
  // memory alone is larger than any sane limit.
  uint64_t address_space_bytes = uint64_t{4} << 30;
  // Wall-clock time for the whole read, an input that is not a regular file included: a
  // child that waits rather than computes (which the processor limit misses) is killed.
  // Twice the processor limit, for a machine busy with other work.
  std::chrono::milliseconds deadline{60'000};
};

// Reads the first worksheet of the XLS workbook open at `input_fd`. A regular file (or a
// memfd) is opened again by the child, from its start; anything else (a pipe, a device) can
// be read once only, so it is read here first, within the deadline. Throws ReadError.
Table read_xls_in_child(int input_fd, const std::string& source_name,
                        const XlsChildLimits& limits = {});

// The workbook held in `bytes`, given to the child as a file in memory: nothing of an upload
// reaches the disk. Throws ReadError.
Table read_xls_bytes_in_child(std::string_view bytes, const std::string& source_name,
                              const XlsChildLimits& limits = {});

// read_workbook_file with the child's limits given.
Table read_workbook_file_within(const std::filesystem::path& path, const XlsChildLimits& limits);

// How a command line stands to the reader mode: the child is started with the name
// "trelmor-xls-reader", the mode flag and two whole-number limits, and only that command line
// enters the mode. One with the name and the flag but anything else is refused.
struct XlsReaderCall {
  enum class Kind { NotAsked, Valid, Refused };
  Kind kind = Kind::NotAsked;
  uint64_t cpu_seconds = 0;
  uint64_t address_space_bytes = 0;
};
XlsReaderCall parse_xls_reader_call(int argc, const char* const* argv);

// The reader mode: reads the workbook open at standard input, writes the cell stream
// (xls_cell_stream.h) to standard output and ends the process.
[[noreturn]] void run_xls_reader_child(uint64_t cpu_seconds, uint64_t address_space_bytes);

}  // namespace trelmor
