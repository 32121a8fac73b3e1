// An input without an end (a link to /dev/zero under a table's name) ends in a read error
// naming the file, not in memory exhaustion.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/io/detail/file_bytes.h"
#include "common/io/detail/stream_input.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "tests/support/files.h"
#include "tests/support/read_failure.h"

namespace trelmor {
namespace {

using test_support::failure_of;

namespace fs = std::filesystem;

TEST(EndlessInput, IsAReadErrorNamingTheFile) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  test_support::ScratchFolder folder;
  for (const char* name : {"zero.csv", "zero.xls", "zero.xlsx"})
    fs::create_symlink("/dev/zero", folder.path() / name);
  const fs::path dir = folder.path();
  struct Case {
    const char* name;
    std::function<void()> read;
    std::string expected;
  };
  const Case cases[] = {
      // The size limit of a streamed input, lowered from its default.
      {"text", [&] { FileBytes bytes(dir / "zero.csv", 1 << 20); },
       "zero.csv: cannot read the file: the input did not end within its first 1 MiB"},
      {"text, under a byte count", [&] { FileBytes bytes(dir / "zero.csv", 4000); },
       "zero.csv: cannot read the file: the input did not end within its first 4000 bytes"},
      // A workbook's first bytes refuse it before the rest is read.
      {"workbook", [&] { read_workbook_file(dir / "zero.xls"); },
       "zero.xls: the file is not an Excel workbook (neither XLSX nor XLS)"},
      {"workbook, XLSX name", [&] { read_workbook_file(dir / "zero.xlsx"); },
       "zero.xlsx: the file is not an Excel workbook (neither XLSX nor XLS)"},
      {"XLS reader", [&] { read_xls_file(dir / "zero.xls"); },
       "zero.xls: not a readable XLS workbook: it does not start as one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(c.read), c.expected);
  }
}

// An endless input is refused after a bound that a table read through a pipe never reaches, yet
// held well below the machine's memory: 2 GiB, less on a small machine, never below 256 MiB.
TEST(EndlessInput, DefaultBoundByMemory) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  const struct {
    uint64_t memory;
    uint64_t bound;
  } cases[] = {
      {0, 256 * kMiB},         {512 * kMiB, 256 * kMiB}, {2 * kGiB, 512 * kMiB},
      {6 * kGiB, 1536 * kMiB}, {8 * kGiB, 2 * kGiB},     {32 * kGiB, 2 * kGiB},
      {1024 * kGiB, 2 * kGiB},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StreamInputLimits::max_stream_bytes_for_memory(c.memory), c.bound)
        << c.memory / kMiB << " MiB of memory";
  EXPECT_LE(StreamInputLimits::default_max_stream_bytes(), 2 * kGiB);
  EXPECT_EQ(StreamInputLimits{}.max_bytes, StreamInputLimits::default_max_stream_bytes());
}

}  // namespace
}  // namespace trelmor
