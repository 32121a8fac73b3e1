/*
 * Turns result names into sheet names and quoted sheet references. Lengths are counted in UTF-8
 * code points, not bytes, so Cyrillic names are not cut inside a character. For the styled
 * workbook, styled_listed_tables picks the tables and styled_sheet_names gives each a distinct
 * name at the same index.
 */
#include "desktop/report/sheet_names.h"

#include <unordered_set>

namespace trelmor::report {

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t code_point_count(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += is_continuation_byte(c) ? 0 : 1;
  return count;
}

std::string first_code_points(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_continuation_byte(text[i])) continue;
    // This byte starts the character after the last one wanted, so the cut falls between
    // characters: two code points of "Итог" give "Ит", four bytes.
    if (seen == count) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

std::vector<std::string> styled_listed_tables(const analysis::ResultsStorage& storage) {
  std::vector<std::string> listed;
  for (std::string& name : analysis::presentation_order(storage))
    if (name != kStyledContentsSheet && name != kPlainContentsSheet)
      listed.push_back(std::move(name));
  return listed;
}

std::vector<std::string> styled_sheet_names(const std::vector<std::string>& listed) {
  // The contents sheet's name is taken from the start, so no table can claim it.
  std::unordered_set<std::string> taken{std::string(kStyledContentsSheet)};
  std::vector<std::string> chosen;
  chosen.reserve(listed.size());
  for (const std::string& name : listed) {
    const std::string cut = first_code_points(name, kStyledSheetNameLength);
    std::string candidate = cut;
    // Names with the same cut become cut, cut_1, cut_2 in list order.
    for (size_t suffix = 1; taken.contains(candidate); ++suffix)
      candidate = cut + "_" + std::to_string(suffix);
    taken.insert(candidate);
    chosen.push_back(std::move(candidate));
  }
  return chosen;
}

std::string plain_sheet_name(std::string_view result_name) {
  return first_code_points(result_name, kPlainSheetNameLength);
}

std::string quoted_sheet_name(std::string_view sheet) {
  std::string quoted = "'";
  for (const char c : sheet) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string sheet_a1_location(std::string_view sheet) { return quoted_sheet_name(sheet) + "!A1"; }

}  // namespace trelmor::report
