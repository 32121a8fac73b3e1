// Times the XLSX reader on a 100,000-row x 10-column sales sheet (shared-string texts,
// dates, numbers, true/false), written once with libxlsxwriter into the temp folder.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/io/workbook_reader.h"

namespace {

constexpr int kRows = 100'000;

// A file left by an earlier run is used as it is. After changing the contents below, delete that
// file or change its name, or the old data will still be read.
std::filesystem::path sample_path() {
  const auto path = std::filesystem::temp_directory_path() / "trelmor-bench-sales-100k.xlsx";
  if (std::filesystem::exists(path)) return path;
  // The workbook is written under another name and renamed only after it closes without error, so
  // an interrupted run cannot leave a half-written file that the check above would accept.
  const std::string partial = path.string() + ".partial";
  lxw_workbook* workbook = workbook_new(partial.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* date_format = workbook_add_format(workbook);
  // XLSX stores a date as a plain number; the cell format is what marks it as a date.
  format_set_num_format(date_format, "yyyy-mm-dd");
  const char* header[] = {"Region", "Product",  "Date",  "Qty",  "Price",
                          "Cost",   "Discount", "Promo", "Note", "Id"};
  for (int c = 0; c < 10; ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
  const char* regions[] = {"Север", "Юг", "Запад", "Восток", "Центр"};
  for (int i = 0; i < kRows; ++i) {
    const auto row = static_cast<lxw_row_t>(i + 1);
    // 7919 shares no factor with 500, so any 500 consecutive rows name each product once, in
    // scattered order: rows 0, 1 and 2 give 0, 419 and 338. The largest product, about 792
    // million, still fits an int.
    const std::string product = "Product " + std::to_string(i * 7919 % 500);
    // Days stop at 28, so every month and day pair is a valid date; i = 99 gives 2023-04-16.
    lxw_datetime day = {2020 + i % 4, 1 + i % 12, 1 + i % 28, 0, 0, 0};
    worksheet_write_string(sheet, row, 0, regions[i % 5], nullptr);
    worksheet_write_string(sheet, row, 1, product.c_str(), nullptr);
    worksheet_write_datetime(sheet, row, 2, &day, date_format);
    worksheet_write_number(sheet, row, 3, 1 + i % 50, nullptr);
    worksheet_write_number(sheet, row, 4, 9.99 + (i % 100) * 0.25, nullptr);
    worksheet_write_number(sheet, row, 5, 5.5 + (i % 70) * 0.125, nullptr);
    // Every tenth row has no discount cell, so the reader also meets gaps.
    if (i % 10 != 0) worksheet_write_number(sheet, row, 6, (i % 20) / 100.0, nullptr);
    worksheet_write_boolean(sheet, row, 7, i % 3 == 0, nullptr);
    worksheet_write_string(sheet, row, 8, i % 17 == 0 ? "N/A" : "ok", nullptr);
    worksheet_write_number(sheet, row, 9, 1'000'000 + i, nullptr);
  }
  if (workbook_close(workbook) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + partial);
  std::filesystem::rename(partial, path);
  return path;
}

void BM_ReadXlsx100kRows(benchmark::State& state) {
  // Fetched before the loop, so writing the sample is never timed.
  const auto path = sample_path();
  for (auto _ : state) {
    const trelmor::Table table = trelmor::read_xlsx_file(path);
    // The sheet has 100,001 rows; the header must become column names and not be counted as data.
    if (table.row_count() != kRows || table.column_count() != 10)
      state.SkipWithError("unexpected table shape");
    benchmark::DoNotOptimize(table);
  }
  state.counters["rows"] = kRows;
}
// Wall time is reported along with the CPU time of the whole process, so work done on other
// threads is counted too.
BENCHMARK(BM_ReadXlsx100kRows)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
