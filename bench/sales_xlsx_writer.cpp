/*
 * Writes sales rows to an XLSX sheet through libxlsxwriter. The constructor sets up the workbook,
 * the cell formats and the header in row 0; write adds one row per call at next_row_, and finish
 * assembles the file. Library error codes from cell writes and closing go through check, which
 * turns them into exceptions. No write may follow finish, which gives up the workbook.
 */
#include <xlsxwriter.h>

#include <algorithm>
#include <stdexcept>

#include "bench/sales_writers.h"

namespace trelmor::salesgen {

SalesXlsxWriter::SalesXlsxWriter(const std::filesystem::path& path, int columns)
    : path_(path), columns_(std::clamp(columns, 1, kSalesColumnCount)) {
  lxw_workbook_options options{};
  // In this mode a row is flushed once a later one begins, so cells must be written in ascending
  // row order, as next_row_ ensures.
  options.constant_memory = LXW_TRUE;
  workbook_ = workbook_new_opt(path.c_str(), &options);
  if (!workbook_) throw std::runtime_error("cannot create " + path.string());

  lxw_doc_properties properties{};
  properties.created = 1704067200;  // 2024-01-01T00:00:00Z, so equal rows give equal bytes
  check(workbook_set_properties(workbook_, &properties), "document properties");

  sheet_ = workbook_add_worksheet(workbook_, "Продажи");
  if (!sheet_) throw std::runtime_error("cannot add a worksheet to " + path.string());
  // The formats belong to the workbook, which frees them when it is closed.
  date_ = workbook_add_format(workbook_);
  format_set_num_format(date_, "yyyy-mm-dd");
  date_time_ = workbook_add_format(workbook_);
  format_set_num_format(date_time_, "yyyy-mm-dd hh:mm:ss");
  money_ = workbook_add_format(workbook_);
  format_set_num_format(money_, "0.00");
  lxw_format* bold = workbook_add_format(workbook_);
  format_set_bold(bold);

  // Widths are in characters and follow the order of kSalesColumnNames.
  constexpr std::array<double, kSalesColumnCount> kWidths = {19, 18, 16, 30, 11,
                                                             11, 14, 13, 18, 13};
  for (int c = 0; c < columns_; ++c) {
    const auto col = static_cast<lxw_col_t>(c);
    check(worksheet_set_column(sheet_, col, col, kWidths[static_cast<size_t>(c)], nullptr),
          "column width");
    text_.assign(kSalesColumnNames[static_cast<size_t>(c)]);
    check(worksheet_write_string(sheet_, 0, col, text_.c_str(), bold), "header");
  }
}

SalesXlsxWriter::~SalesXlsxWriter() {
  // An unfinished workbook is still closed to free it; its file may be incomplete.
  if (workbook_) workbook_close(workbook_);
}

// The header does not declare lxw_error, so the code arrives as an int and is cast back here to
// get its message.
void SalesXlsxWriter::check(int error, const char* what) const {
  if (error != LXW_NO_ERROR)
    throw std::runtime_error("cannot write " + path_.string() + " (" + what +
                             "): " + lxw_strerror(static_cast<lxw_error>(error)));
}

void SalesXlsxWriter::write_text(std::uint32_t row, std::uint16_t col, std::string_view text) {
  text_.assign(text);  // libxlsxwriter wants NUL-terminated text
  check(worksheet_write_string(sheet_, row, col, text_.c_str(), nullptr), "text cell");
}

void SalesXlsxWriter::write_cents(std::uint32_t row, std::uint16_t col,
                                  std::optional<std::int64_t> cents) {
  // An absent amount leaves the cell unwritten, so it is truly empty rather than zero.
  if (!cents) return;
  check(worksheet_write_number(sheet_, row, col, static_cast<double>(*cents) / 100.0, money_),
        "number cell");
}

void SalesXlsxWriter::write(const SalesRow& r) {
  // next_row_ is a zero-based sheet row and starts at 1 below the header, so 1,048,575 is both the
  // last valid index and the number of data rows.
  if (next_row_ > kMaxRows) throw std::runtime_error("a worksheet holds at most 1,048,575 rows");
  const std::uint32_t row = next_row_++;
  for (int c = 0; c < columns_; ++c) {
    const auto col = static_cast<std::uint16_t>(c);
    switch (c) {
      case 0:
        if (r.date.kind == DateKind::Unreadable) {
          write_text(row, col, r.date.unreadable);
        } else {
          const CivilDateTime& m = r.date.moment;
          // Unlike the other date parts, seconds are a double in lxw_datetime.
          lxw_datetime dt{m.date.year, m.date.month, m.date.day,
                          m.hour,      m.minute,     static_cast<double>(m.second)};
          // Both kinds are stored as date numbers; the cell format decides whether the time is
          // shown.
          check(worksheet_write_datetime(sheet_, row, col, &dt,
                                         r.date.kind == DateKind::DateTime ? date_time_ : date_),
                "date cell");
        }
        break;
      case 1: write_text(row, col, r.category); break;
      case 2: write_text(row, col, r.region); break;
      case 3: write_text(row, col, r.product); break;
      case 4: write_cents(row, col, r.price_cents); break;
      case 5:
        if (r.quantity)
          check(worksheet_write_number(sheet_, row, col, static_cast<double>(*r.quantity), nullptr),
                "number cell");
        break;
      case 6: write_cents(row, col, r.unit_cost_cents); break;
      case 7: write_cents(row, col, r.amount_cents); break;
      case 8: write_text(row, col, r.manager); break;
      // The order number is stored as text, which keeps its prefix and leading zeros.
      case 9: write_text(row, col, format_order_number(r.order_number)); break;
    }
  }
}

void SalesXlsxWriter::finish() {
  lxw_workbook* workbook = workbook_;
  // workbook_close frees the workbook even when it reports an error, so the pointer is cleared
  // first to keep the destructor from closing it again.
  workbook_ = nullptr;
  check(workbook_close(workbook), "closing");
}

}  // namespace trelmor::salesgen
