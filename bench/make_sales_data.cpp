// make-sales-data: writes a deterministic sample sales table as CSV and/or XLSX.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "bench/sales_generator.h"
#include "bench/sales_writers.h"

namespace {

constexpr const char* kUsage =
    "usage: make-sales-data --rows N [--seed S] [--csv OUT.csv] [--xlsx OUT.xlsx] "
    "[--columns 1..10]\n"
    "Writes N generated sales rows (the same seed gives the same bytes) to the given files;\n"
    "--columns keeps the first columns of the full set of 10.\n";

struct Options {
  std::uint64_t rows = 0;
  std::uint64_t seed = 1;
  int columns = trelmor::salesgen::kSalesColumnCount;
  std::string csv;
  std::string xlsx;
};

// Accepts decimal digits only. An empty text, a sign, a leading space or a number too large for 64
// bits fails in from_chars; the check of the end pointer rejects trailing characters, as in "12x".
std::optional<std::uint64_t> parse_count(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Arguments are read in pairs, a flag and its value. An unknown flag, a flag without a value or a
// bad number gives nullopt, which main() answers with the usage text. When a flag is repeated, the
// last value counts.
std::optional<Options> parse_options(int argc, char** argv) {
  Options o;
  // Needed to tell a missing --rows from "--rows 0", which is accepted.
  bool have_rows = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string_view value = argv[++i];
    if (flag == "--rows") {
      const auto n = parse_count(value);
      if (!n) return std::nullopt;
      o.rows = *n;
      have_rows = true;
    } else if (flag == "--seed") {
      const auto n = parse_count(value);
      if (!n) return std::nullopt;
      o.seed = *n;
    } else if (flag == "--columns") {
      const auto n = parse_count(value);
      // The range is checked on the 64-bit value, before the cast to int could cut a huge number
      // down to one that looks valid.
      if (!n || *n < 1 || *n > trelmor::salesgen::kSalesColumnCount) return std::nullopt;
      o.columns = static_cast<int>(*n);
    } else if (flag == "--csv") {
      o.csv = value;
    } else if (flag == "--xlsx") {
      o.xlsx = value;
    } else {
      return std::nullopt;
    }
  }
  if (!have_rows || (o.csv.empty() && o.xlsx.empty())) return std::nullopt;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace trelmor::salesgen;
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Checked before any writer exists, so a refused row count leaves no output file begun. The
  // limit applies only when a worksheet is asked for; a CSV alone may be longer.
  if (!options->xlsx.empty() && options->rows > SalesXlsxWriter::kMaxRows) {
    std::fprintf(stderr, "make-sales-data: a worksheet holds at most %llu rows\n",
                 static_cast<unsigned long long>(SalesXlsxWriter::kMaxRows));
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    // Each writer exists only if its path was given. Both receive the same row from a single pass
    // of the generator, so the two files hold the same data.
    std::optional<SalesCsvWriter> csv;
    std::optional<SalesXlsxWriter> xlsx;
    if (!options->csv.empty()) csv.emplace(options->csv, options->columns);
    if (!options->xlsx.empty()) xlsx.emplace(options->xlsx, options->columns);
    SalesGenerator generator(options->seed, options->rows);
    while (!generator.done()) {
      const SalesRow row = generator.next();
      if (csv) csv->write(row);
      if (xlsx) xlsx->write(row);
    }
    // Finishing inside the try block lets an exception thrown here reach the handler below and end
    // with exit code 1, before the success line is printed. The time taken afterwards includes
    // this work.
    if (csv) csv->finish();
    if (xlsx) xlsx->finish();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("make-sales-data: %llu rows, seed %llu, %d columns in %.2f s\n",
                static_cast<unsigned long long>(options->rows),
                static_cast<unsigned long long>(options->seed), options->columns, took.count());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sales-data: %s\n", e.what());
    return 1;
  }
}
