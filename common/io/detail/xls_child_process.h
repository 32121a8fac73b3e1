#pragma once

#include <cstdint>
#include <string>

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
};

// Reads the first worksheet of the XLS workbook open at `input_fd` (a file or a memfd; the
// child opens it again, from its start). Throws ReadError.
Table read_xls_in_child(int input_fd, const std::string& source_name,
                        const XlsChildLimits& limits = {});

// The reader mode: reads the workbook open at standard input, writes the cell stream
// (xls_cell_stream.h) to standard output and ends the process.
[[noreturn]] void run_xls_reader_child(uint64_t cpu_seconds, uint64_t address_space_bytes);

}  // namespace trelmor
