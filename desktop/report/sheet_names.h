#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/analysis/results_storage.h"

namespace trelmor::report {

// The contents sheets of the styled and the plain workbook.
inline constexpr std::string_view kStyledContentsSheet = "📑 Содержание";
inline constexpr std::string_view kPlainContentsSheet = "Содержание";

// Sheet names are cut to this many characters: 27 in the styled workbook leaves room for a
// "_N" suffix under the format's limit of 31, which the plain workbook uses whole.
inline constexpr size_t kStyledSheetNameLength = 27;
inline constexpr size_t kPlainSheetNameLength = 31;

// Characters are Unicode code points; the text is UTF-8.
size_t code_point_count(std::string_view text);
std::string first_code_points(std::string_view text, size_t count);

// The tables the styled workbook lists: the presentation order without the two contents
// names, which would clash with the contents sheet.
std::vector<std::string> styled_listed_tables(const analysis::ResultsStorage& storage);

// One sheet name per listed table, in the same order: the first 27 characters, and when
// that clashes with the contents sheet or an earlier choice, the cut followed by "_1",
// "_2", ... up to the first free one.
std::vector<std::string> styled_sheet_names(const std::vector<std::string>& listed);

// The plain workbook's sheet name: the first 31 characters, nothing made unique.
std::string plain_sheet_name(std::string_view result_name);

// A sheet's name as cell references write it: in single quotes, a quote inside it doubled.
std::string quoted_sheet_name(std::string_view sheet);

// An in-workbook hyperlink to cell A1 of a sheet, as the workbook stores it after the "#"
// of "#'sheet'!A1" (a quote inside the name is doubled, as sheet references require).
std::string sheet_a1_location(std::string_view sheet);

}  // namespace trelmor::report
