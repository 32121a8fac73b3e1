/*
 * Tells a workbook's format from its leading bytes alone: anything that starts as a zip, even an
 * empty archive, counts as Xlsx, and input shorter than a signature can't match it.
 */
#include "common/io/detail/formats.h"

namespace trelmor {

namespace {
constexpr std::string_view kZipLocalFile("PK\x03\x04", 4);
constexpr std::string_view kZipEmptyArchive("PK\x05\x06", 4);
constexpr std::string_view kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}  // namespace

WorkbookFormat detect_workbook_format(std::string_view bytes) {
  if (bytes.starts_with(kZipLocalFile) || bytes.starts_with(kZipEmptyArchive))
    return WorkbookFormat::Xlsx;
  if (bytes.starts_with(kCompoundFile)) return WorkbookFormat::Xls;
  return WorkbookFormat::Unknown;
}

}  // namespace trelmor
