#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/parallel/worker_pool.h"
#include "common/table/table.h"

namespace trelmor {

// Bounds on what an XLSX file may make the reader inflate and hold, so that hostile files
// (zip bombs, huge sparse sheets) end in a ReadError. Generous by default; tests lower them.
struct XlsxLimits {
  // Declared and actually inflated size of any one part.
  uint64_t max_part_bytes = uint64_t{2} << 30;
  // Inflated bytes of all parts read together.
  uint64_t max_total_bytes = uint64_t{4} << 30;
  // Inflated / compressed size of a part, checked once a part has inflated past
  // `ratio_check_from_bytes`. Deflate itself cannot pass about 1032.
  uint64_t max_compression_ratio = 1000;
  uint64_t ratio_check_from_bytes = uint64_t{1} << 20;
  // Rows x columns of the table (the header row not counted), padding of gaps included.
  uint64_t max_cells = uint64_t{1} << 27;
  // Items of the shared string table, empty ones included. Each costs memory and time however
  // short the part: 2 GB of "<si/>" (a 3 MB file) would otherwise take 4 GB to hold. The bound
  // allows sixteen distinct texts in each of Excel's 1,048,576 rows.
  uint64_t max_shared_strings = uint64_t{1} << 24;
  // Entries of each list in the workbook's other parts: relationships, sheets, number formats
  // and cell formats (Excel itself keeps to 64,000 cell formats).
  uint64_t max_list_entries = uint64_t{1} << 20;
};

// How the reader spreads its work. Threaded, the worksheet is inflated, parsed as XML and
// built into the table on three threads at once, and other large parts are inflated beside
// their parsing; the table and every error are those of reading in turn. Tests shrink the
// pieces handed between the stages to cross every boundary.
struct XlsxPipeline {
  bool threaded = machine_thread_count() > 1;
  // Worksheets go through a quick scanner for plain XML first, expat when it declines.
  bool quick_scan = true;
  // The quick scanner hands the usual shape of cells and row turns to a reader of its own.
  bool cell_shortcut = true;
  // Deflated parts are inflated with ISA-L instead of through libzip (zlib).
  bool fast_inflate = true;
  size_t chunk_bytes = 256 * 1024;  // inflated bytes handed to the XML parser at a time
  size_t batch_bytes = 256 * 1024;  // about this much of cell records handed to the builder
};

// read_xlsx_bytes with explicit bounds (and pipeline).
Table read_xlsx_bytes(std::string_view bytes, const std::string& source_name,
                      const XlsxLimits& limits, const XlsxPipeline& pipeline = XlsxPipeline{});

}  // namespace trelmor
