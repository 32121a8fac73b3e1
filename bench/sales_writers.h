#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/sales_generator.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writers of generated sales rows; both take the first `columns` columns (1..10) in the
// order of kSalesColumnNames and throw std::runtime_error when the file cannot be written.
namespace trelmor::salesgen {

// UTF-8 CSV with LF line ends; a field holding a comma, quote or line break is quoted with
// its quotes doubled; an empty cell is an empty field.
class SalesCsvWriter {
 public:
  SalesCsvWriter(const std::filesystem::path& path, int columns);
  void write(const SalesRow& row);
  // Flushes and closes the file.
  void finish();

 private:
  struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  void append_field(std::string_view text);

  std::filesystem::path path_;
  int columns_;
  std::unique_ptr<std::FILE, CloseFile> file_;
  std::string line_;
};

// XLSX in constant-memory mode (rows streamed to disk, so a million rows fit), one sheet
// "Продажи" with a bold header. Dates are date cells ("yyyy-mm-dd"), time-stamped ones
// date-time cells ("yyyy-mm-dd hh:mm:ss"), unreadable ones text; money has two decimals.
// The document's creation time is fixed so that the same rows give the same bytes.
class SalesXlsxWriter {
 public:
  static constexpr std::uint64_t kMaxRows = 1'048'575;  // below the header row

  SalesXlsxWriter(const std::filesystem::path& path, int columns);
  ~SalesXlsxWriter();
  SalesXlsxWriter(const SalesXlsxWriter&) = delete;
  SalesXlsxWriter& operator=(const SalesXlsxWriter&) = delete;

  void write(const SalesRow& row);
  // Assembles and writes the file.
  void finish();

 private:
  void write_text(std::uint32_t row, std::uint16_t col, std::string_view text);
  void write_cents(std::uint32_t row, std::uint16_t col, std::optional<std::int64_t> cents);
  void check(int error, const char* what) const;

  std::filesystem::path path_;
  int columns_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* date_time_ = nullptr;
  lxw_format* money_ = nullptr;
  std::uint32_t next_row_ = 1;
  std::string text_;
};

}  // namespace trelmor::salesgen
