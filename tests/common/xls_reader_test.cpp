/*
 * Tests reading of XLS workbooks from files, bytes and pipes, including input that breaks the
 * parsing library or does not end. Results go through expect_table, while failures are caught as
 * ReadError and compared by message, since the message is what names the file. Several tests
 * finish with an ordinary read to show that the calling process has survived. The last test checks
 * the command line by which the separate reader process recognises its own mode and limits.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>

#include <chrono>
#include <optional>

#include "common/io/detail/file_descriptor.h"
#include "common/io/detail/xls_child_process.h"
#include "common/io/read_error.h"
#include "common/io/table_loader.h"
#include "common/io/workbook_reader.h"
#include "tests/common/workbook_test_support.h"
#include "tests/support/fifo_peers.h"
#include "tests/support/read_failure.h"

namespace trelmor {
namespace {

using test_support::failure_of;

using namespace testing_support;
using T = ColumnType;

// Points the process's temp folder at a scratch folder while alive.
class TempFolderOverride {
 public:
  // The environment belongs to the whole process, so no other thread should read or change it
  // while such an object is being made or destroyed.
  explicit TempFolderOverride(const std::filesystem::path& folder) {
    // Copied into a string because the pointer from getenv may become invalid at the next setenv.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderOverride() {
    // A variable that was unset is removed again, not left behind as an empty one.
    if (old_)
      setenv("TMPDIR", old_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  // Empty when TMPDIR was not set at the start.
  std::optional<std::string> old_;
};

// A default directory_iterator is the end position, so the two are equal only when the folder has
// no entries. A folder that cannot be opened throws.
bool is_empty_folder(const std::filesystem::path& folder) {
  return std::filesystem::directory_iterator(folder) == std::filesystem::directory_iterator();
}

// Gives the message of the ReadError as the result. Other exceptions pass through and fail the
// calling test.
std::string read_failure(const std::string& bytes) {
  try {
    read_xls_bytes(bytes, "old.xls");
  } catch (const ReadError& e) {
    return e.what();
  }
  // Stands in the place of a message, so an unexpected success shows up as a failed comparison.
  return "(read without error)";
}

TEST(XlsReader, EveryCellKindOfTheLibreOfficeConversion) {
  // Starts from the expectations shared between the formats and changes only the columns in which
  // this conversion differs.
  std::vector<ExpectedColumn> expected = expected_types_columns();
  // freexl reports formula cells as empty, and LibreOffice stores TRUE and FALSE as formulas.
  expected[3] = {"InStock", T::Float64, {"-", "-", "-", "-"}};
  // Only the last cell, the converted TRUE, becomes missing; the other three still make the column
  // Mixed.
  expected[7] = {"Mixed", T::Mixed, {"1", "'x'", "2.5", "-"}};
  // The two formula columns are not in the shared list. Having no values, both are expected as
  // Float64, even the one called Label.
  expected.push_back({"Calc", T::Float64, {"-", "-", "-", "-"}});
  expected.push_back({"Label", T::Float64, {"-", "-", "-", "-"}});
  expect_table(read_xls_file(data_path("xls/types.xls")), expected);
}

TEST(XlsReader, LayoutAndDateSystemMatchTheXlsxOriginals) {
  expect_table(read_xls_file(data_path("xls/layout.xls")), expected_layout_columns());
  // In the 1904 date system day 0 is 1904-01-01, so the second moment is serial 1.5. Read with the
  // 1900 system, the same serial would give noon on 1900-01-01.
  expect_table(read_xls_file(data_path("xls/mac_1904.xls")),
               {
                   {"When", T::DateTime, {"2024-03-05T00:00:00", "1904-01-02T12:00:00"}},
                   {"Count", T::Int64, {"100", "5"}},
               });
}

TEST(XlsReader, BytesLeaveNoFileBehind) {
  ScratchFolder folder;
  // Declared after the folder and so destroyed before it: TMPDIR is restored while the scratch
  // folder object still exists.
  const TempFolderOverride temp(folder.path());
  const std::string bytes = read_bytes(data_path("xls/layout.xls"));
  expect_table(read_xls_bytes(bytes, "upload.xls"), expected_layout_columns());
  EXPECT_TRUE(is_empty_folder(folder.path()));
  // The first 1024 bytes are not a whole workbook, which puts the error path to the same test of
  // leaving nothing behind.
  EXPECT_NE(read_failure(bytes.substr(0, 1024)), "(read without error)");
  EXPECT_TRUE(is_empty_folder(folder.path()));
}

TEST(XlsReader, DamagedFilesEndInReadErrors) {
  const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const std::string valid = read_bytes(data_path("xls/types.xls"));
  struct Case {
    std::string name;
    std::string bytes;
    std::string message_start;
  };
  // Only the start of each message is compared, because what follows the colon differs with the
  // damage. The name old.xls is the one read_failure passes in.
  const std::vector<Case> cases = {
      {"signature only", signature, "old.xls: not a readable XLS workbook: "},
      {"signature and zeros", signature + std::string(4096, '\0'),
       "old.xls: not a readable XLS workbook: "},
      {"truncated", valid.substr(0, valid.size() / 2), "old.xls: not a readable XLS workbook: "},
      {"a zip under an xls name", read_bytes(data_path("xlsx/layout.xlsx")),
       "old.xls: not a readable XLS workbook: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = read_failure(c.bytes);
    EXPECT_TRUE(message.starts_with(c.message_start)) << message;
  }
}

// Files on which libfreexl itself crashes or reads past its buffers: the reader's process
// lives on, and the failure is a ReadError naming the file.
TEST(XlsReader, FilesThatBreakTheLibraryEndInReadErrors) {
  ScratchFolder folder;
  const TempFolderOverride temp(folder.path());
  for (const std::string name : {"xls-segv.xls", "xls-stack-underflow.xls"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = data_path("xls/damaged/" + name);
    const std::string bytes = read_bytes(path);
    // The same damaged content goes in by path, as XLS bytes, and through the general workbook
    // function, which has to find the format first.
    const std::function<Table()> reads[] = {[&] { return read_xls_file(path); },
                                            [&] { return read_xls_bytes(bytes, name); },
                                            [&] { return read_workbook_bytes(bytes, name); }};
    for (const auto& read : reads) {
      try {
        read();
        // Records the failure without leaving the test, so the remaining ways of reading are still
        // tried.
        ADD_FAILURE() << "read without error";
      } catch (const ReadError& e) {
        // Under AddressSanitizer the over-read ends the child; without it the library may
        // notice the damage itself.
        EXPECT_TRUE(std::string(e.what()).starts_with(name + ": ")) << e.what();
        // The message must hold a reason, not just the name: for xls-segv.xls, with 12 characters,
        // it has to be longer than 32.
        EXPECT_GT(std::string(e.what()).size(), name.size() + 20) << e.what();
      }
    }
  }
  EXPECT_TRUE(is_empty_folder(folder.path()));
  // The reading process still reads.
  expect_table(read_xls_file(data_path("xls/layout.xls")), expected_layout_columns());
}

TEST(XlsReader, MissingFileNamesTheFile) {
  try {
    read_xls_file(data_path("xls/no_such_file.xls"));
    FAIL() << "no error";
  } catch (const ReadError& e) {
    // The whole message is compared, so the folder part of the path must not appear in it.
    EXPECT_EQ(std::string(e.what()), "no_such_file.xls: cannot open the file");
  }
}

// A pipe can be read once only: the reading process reads it, rather than a child that would
// open it again and wait for a writer that never comes.
TEST(XlsReader, AWorkbookInAPipeIsRead) {
  ScratchFolder folder;
  const std::string bytes = read_bytes(data_path("xls/layout.xls"));
  // Three functions that take a path, each of which must cope with input that cannot be reopened
  // or rewound.
  const std::pair<const char*, std::function<Table(const std::filesystem::path&)>> reads[] = {
      {"read_workbook_file", [](const auto& path) { return read_workbook_file(path); }},
      {"read_xls_file", [](const auto& path) { return read_xls_file(path); }},
      {"load_table_file", [](const auto& path) { return load_table_file(path); }},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    // Each function gets a pipe of its own, since the bytes are gone once one reader has taken
    // them.
    const std::filesystem::path pipe = folder.path() / (std::string(name) + ".xls");
    test_support::FifoWriter writer(pipe, bytes, false);
    expect_table(read(pipe), expected_layout_columns());
  }
}

TEST(XlsReader, WhatNeverEndsIsStoppedAtTheDeadline) {
  ScratchFolder folder;
  const std::filesystem::path layout = data_path("xls/layout.xls");
  const std::string head = read_bytes(layout).substr(0, 512);
  XlsChildLimits quick;
  // This value appears as "0.3 s" in the expected pipe messages, so the two must change together.
  quick.deadline = std::chrono::milliseconds(300);
  XlsChildLimits instant;  // shorter than starting a process takes
  instant.deadline = std::chrono::milliseconds(1);
  const std::string pipe_message = ": cannot read the file: the input did not end within 0.3 s";
  // The failure is a function, not a ready string, so each pipe is made and each deadline starts
  // only when its case runs.
  struct Case {
    const char* name;
    std::function<std::string()> failure;
    std::string expected;
  };
  const Case cases[] = {
      {"a pipe kept open after the workbook's first bytes",
       [&] {
         const auto pipe = folder.path() / "stalled.xls";
         test_support::FifoWriter writer(pipe, head, true);
         return failure_of([&] { return read_workbook_file_within(pipe, quick); });
       },
       "stalled.xls" + pipe_message},
      {"the same pipe handed to the reader",
       [&] {
         const auto pipe = folder.path() / "handed.xls";
         test_support::FifoWriter writer(pipe, head, true);
         // With O_NONBLOCK the open returns at once even if no writer is there yet. The
         // FileDescriptor stays the owner, and the reader is only lent the number.
         const FileDescriptor fd(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
         return failure_of([&] { return read_xls_in_child(fd.get(), "handed.xls", quick); });
       },
       "handed.xls" + pipe_message},
      {"a pipe that nobody writes",
       [&] {
         const auto pipe = folder.path() / "silent.xls";
         // Without any writer an ordinary blocking open would hang before a single byte could be
         // waited for, so the deadline must cover the opening too.
         test_support::make_fifo(pipe);
         return failure_of([&] { return read_workbook_file_within(pipe, quick); });
       },
       "silent.xls" + pipe_message},
      {"a reader child slower than the deadline",
       [&] { return failure_of([&] { return read_workbook_file_within(layout, instant); }); },
       "layout.xls: reading the XLS workbook took more than 0.001 s; the reader was stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.failure(), c.expected);
  }
  // The reading process still reads.
  expect_table(read_xls_file(layout), expected_layout_columns());
}

// The child's mode is entered only on the command line its parent gives it, and its limits
// must be whole numbers: anything else would run without limits.
TEST(XlsReader, TheReaderModeIsEnteredOnlyDeliberately) {
  using Kind = XlsReaderCall::Kind;
  const char* flag = "--trelmor-xls-reader-child";
  struct Case {
    std::vector<const char*> argv;
    Kind kind;
  };
  // The program name and the flag together decide whether the mode is asked for; after that, a
  // wrong count or a bad number gives Refused, not NotAsked. Zero is accepted as a limit, while
  // 2^64 is one more than a 64-bit unsigned integer can hold.
  const Case cases[] = {
      {{"trelmor-xls-reader", flag, "30", "4294967296"}, Kind::Valid},
      {{"trelmor-xls-reader", flag, "0", "0"}, Kind::Valid},
      {{"brevandt-cli", flag, "30", "4294967296"}, Kind::NotAsked},  // a user's command line
      {{"/usr/bin/table-info", flag, "1", "1"}, Kind::NotAsked},
      {{"trelmor-xls-reader", "sales.xls"}, Kind::NotAsked},
      {{"trelmor-xls-reader"}, Kind::NotAsked},
      {{"trelmor-xls-reader", flag, "abc", "4294967296"}, Kind::Refused},
      {{"trelmor-xls-reader", flag, "30", ""}, Kind::Refused},
      {{"trelmor-xls-reader", flag, "-1", "1"}, Kind::Refused},
      {{"trelmor-xls-reader", flag, " 30", "1"}, Kind::Refused},
      {{"trelmor-xls-reader", flag, "30s", "1"}, Kind::Refused},
      {{"trelmor-xls-reader", flag, "30", "18446744073709551616"}, Kind::Refused},  // 2^64
      {{"trelmor-xls-reader", flag, "30"}, Kind::Refused},
      {{"trelmor-xls-reader", flag, "30", "1", "extra"}, Kind::Refused},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* arg : c.argv) line += std::string(arg) + " ";
    SCOPED_TRACE(line);
    // These vectors have no null pointer at the end, unlike the argv of main, so the parser must
    // go by the count, also when the program name is the only argument.
    const XlsReaderCall call =
        parse_xls_reader_call(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(call.kind, c.kind);
  }
  const char* valid[] = {"trelmor-xls-reader", flag, "30", "4294967296"};
  const XlsReaderCall call = parse_xls_reader_call(4, valid);
  EXPECT_EQ(call.cpu_seconds, 30u);
  // The shift gives 4294967296, the last argument above. It starts from a 64-bit value because the
  // result does not fit in 32 bits.
  EXPECT_EQ(call.address_space_bytes, uint64_t{4} << 30);
}

}  // namespace
}  // namespace trelmor
