#pragma once

#include <filesystem>

#include "desktop/analysis/results_storage.h"

namespace trelmor::report {

// What the export can do on this installation. The styled workbook needs the writer's
// styling; without it the export writes the plain workbook instead. Tests switch it off to
// run both paths.
struct ReportCapabilities {
  bool styled_workbook = true;
};

enum class ReportKind { Styled, Plain };

struct ExportResult {
  ReportKind kind;
  size_t sheet_count;
};

// Writes the styled workbook, or the plain one when styling is unavailable. Throws
// ReportError; the target file is then as it was.
ExportResult export_report(const analysis::ResultsStorage& storage,
                           const std::filesystem::path& path,
                           const ReportCapabilities& capabilities = {});

}  // namespace trelmor::report
