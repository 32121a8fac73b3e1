/*
 * Picks one of the two workbook writers by capability and reports which ran, with its sheet count;
 * the writers' exceptions pass through to the caller.
 */
#include "desktop/report/report_export.h"

#include "desktop/report/plain_report.h"
#include "desktop/report/styled_report.h"

namespace trelmor::report {

ExportResult export_report(const analysis::ResultsStorage& storage,
                           const std::filesystem::path& path,
                           const ReportCapabilities& capabilities) {
  if (capabilities.styled_workbook) return {ReportKind::Styled, write_styled_report(storage, path)};
  return {ReportKind::Plain, write_plain_report(storage, path)};
}

}  // namespace trelmor::report
