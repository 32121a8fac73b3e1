/*
 * Writes sales rows as CSV: the constructor opens the file and writes the header, and write builds
 * each row in the reused line_ buffer and hands it over in one fwrite. Write errors surface only
 * in finish, which must be called once, after the last write, because it gives up file_.
 */
#include <algorithm>
#include <stdexcept>

#include "bench/sales_writers.h"

namespace trelmor::salesgen {

SalesCsvWriter::SalesCsvWriter(const std::filesystem::path& path, int columns)
    : path_(path), columns_(std::clamp(columns, 1, kSalesColumnCount)) {
  file_.reset(std::fopen(path.c_str(), "wb"));
  if (!file_) throw std::runtime_error("cannot create " + path.string());
  // The buffer must be set before the first output on the stream.
  std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 20);
  for (int c = 0; c < columns_; ++c) {
    if (c > 0) line_.push_back(',');
    append_field(kSalesColumnNames[static_cast<size_t>(c)]);
  }
  line_.push_back('\n');
  std::fwrite(line_.data(), 1, line_.size(), file_.get());
}

// Кофе "Орион", 250 г becomes "Кофе ""Орион"", 250 г", while text without special characters is
// copied unchanged.
void SalesCsvWriter::append_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    line_.append(text);
    return;
  }
  line_.push_back('"');
  for (const char ch : text) {
    if (ch == '"') line_.push_back('"');
    line_.push_back(ch);
  }
  line_.push_back('"');
}

void SalesCsvWriter::write(const SalesRow& row) {
  line_.clear();
  for (int c = 0; c < columns_; ++c) {
    if (c > 0) line_.push_back(',');
    switch (c) {
      case 0: append_field(format_sales_date(row.date)); break;
      case 1: append_field(row.category); break;
      case 2: append_field(row.region); break;
      case 3: append_field(row.product); break;
      // Numbers bypass append_field, since digits, a minus and a point never need quoting.
      case 4:
        if (row.price_cents) line_.append(format_cents(*row.price_cents));
        break;
      case 5:
        if (row.quantity) line_.append(std::to_string(*row.quantity));
        break;
      case 6:
        if (row.unit_cost_cents) line_.append(format_cents(*row.unit_cost_cents));
        break;
      case 7:
        if (row.amount_cents) line_.append(format_cents(*row.amount_cents));
        break;
      case 8: append_field(row.manager); break;
      case 9: append_field(format_order_number(row.order_number)); break;
    }
  }
  line_.push_back('\n');
  std::fwrite(line_.data(), 1, line_.size(), file_.get());
}

void SalesCsvWriter::finish() {
  const bool failed = std::ferror(file_.get()) != 0;
  // release() keeps the deleter from closing the file again. fclose comes first in the condition
  // so that it runs even after an earlier error, and its own result matters because it flushes the
  // buffer.
  if (std::fclose(file_.release()) != 0 || failed)
    throw std::runtime_error("cannot write " + path_.string());
}

}  // namespace trelmor::salesgen
