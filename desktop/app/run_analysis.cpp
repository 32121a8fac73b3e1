// The analyse button: validation boxes, the run through the engine with its log lines shown
// as they come, and the closing steps that enable export and build the dashboard.
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <iostream>
#include <variant>

#include "desktop/analysis/analysis_run.h"
#include "desktop/app/analysis_request_from_settings.h"
#include "desktop/app/trelmor_app.h"
#include "desktop/intake/busy_cursor.h"
#include "desktop/intake/user_dialogs.h"

namespace trelmor::desktop {

void TrelmorApp::run_analysis() {
  const analysis::AnalysisRequest request = analysis_request_from_settings(*this);
  Table* working_table = df ? &*df : nullptr;
  if (const auto refusal = analysis::validate_request(working_table, request)) {
    dialogs.warning(root, QString::fromStdString(refusal->title),
                    QString::fromStdString(refusal->text));
    return;
  }

  BusyCursor busy;
  // The run's lines are what the user waits for: bring the whole log section into view first
  // (the pane itself would only be scrolled to its text cursor).
  settings_column->ensureWidgetVisible(txt_log->parentWidget(), 0, 0);
  txt_log->clear();
  results_storage = {};
  const analysis::RunResult result = analysis::run_analysis(
      working_table, request, [this](const std::string& line) { log(line); });
  const auto& outcome = std::get<analysis::AnalysisOutcome>(result);
  results_storage = outcome.storage;
  if (!outcome.completed) {
    // Ends the run here: what was stored and logged so far stays.
    std::cerr << "run_analysis: " << outcome.failure << std::endl;
    return;
  }

  btn_export->setEnabled(true);
  const analysis::ColumnRoles& roles = outcome.roles;
  build_dashboard(outcome.prod_stats, outcome.cat_stats, outcome.cat2_stats, outcome.has_profit,
                  outcome.total_sales, roles.date, roles.category, roles.second_category,
                  roles.product);
  refresh_side_dashboard();
}

}  // namespace trelmor::desktop
