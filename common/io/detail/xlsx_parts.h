#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/io/detail/excel_dates.h"
#include "common/io/detail/xlsx_zip.h"

namespace trelmor {

// Where the parts of the first worksheet are, found through the package relationships.
struct WorkbookLayout {
  std::string sheet_part;           // e.g. "xl/worksheets/sheet1.xml"
  std::string sheet_name;           // as the workbook names it
  std::string shared_strings_part;  // empty when the workbook has none
  std::string styles_part;          // empty when the workbook has none
  ExcelDateSystem date_system = ExcelDateSystem::From1900;
};

// Reads _rels/.rels, the workbook part and its relationships. The first sheet in workbook
// order that is a worksheet (chart sheets are passed over) is the one read.
WorkbookLayout read_workbook_layout(ZipArchive& archive);

// The shared string table: rich-text runs joined, phonetic runs left out.
class SharedStrings {
 public:
  size_t size() const { return ends_.size(); }
  std::string_view at(size_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(pool_).substr(begin, ends_[index] - begin);
  }
  void add(std::string_view text) {
    pool_ += text;
    ends_.push_back(pool_.size());
  }

 private:
  std::string pool_;
  std::vector<size_t> ends_;
};

SharedStrings read_shared_strings(ZipArchive& archive, const std::string& part);

// For each cell format (index into cellXfs), 1 when its number format shows dates or times.
std::vector<uint8_t> read_date_styles(ZipArchive& archive, const std::string& part);

// Joins a relationship target to the folder of the part that holds it: "worksheets/a.xml"
// from "xl/" is "xl/worksheets/a.xml", "/xl/a.xml" is absolute, ".." steps up.
std::string resolve_part_target(std::string_view base_folder, std::string_view target);

}  // namespace trelmor
