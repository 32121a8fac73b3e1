#include "common/io/table_loader.h"

#include "common/io/csv_reader.h"
#include "common/io/workbook_reader.h"

namespace trelmor {

Table load_table_file(const std::filesystem::path& path) {
  // The ending decides, exactly and case-sensitively: "data.XLSX" is read as CSV.
  const std::string name = path.filename().string();
  if (name.ends_with(".xlsx") || name.ends_with(".xls")) return read_workbook_file(path);
  return read_csv_file(path);
}

}  // namespace trelmor
