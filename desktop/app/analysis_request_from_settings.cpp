/*
 * Takes a snapshot of the window's pickers, mode and check boxes as an AnalysisRequest, reading
 * the widgets without changing them.
 */
#include "desktop/app/analysis_request_from_settings.h"

#include <QCheckBox>
#include <QComboBox>

#include "desktop/app/trelmor_app.h"

namespace trelmor::desktop {

namespace {

// A picker showing no text gives an empty string, which run_time_trends takes as no date column.
std::string chosen(const QComboBox* picker) { return picker->currentText().toStdString(); }

}  // namespace

analysis::AnalysisRequest analysis_request_from_settings(const TrelmorApp& app) {
  analysis::AnalysisRequest request;
  request.roles.category = chosen(app.combo_cat);
  request.roles.second_category = chosen(app.combo_cat2);
  request.roles.product = chosen(app.combo_label);
  request.roles.date = chosen(app.combo_date);
  request.roles.cost = chosen(app.combo_cost);
  request.roles.sales_or_price = chosen(app.combo_param1);
  // Any text other than "calc" selects Sum. The mode has to be set before the quantity role, which
  // depends on it.
  request.mode = app.calc_mode == "calc" ? analysis::CalcMode::Calc : analysis::CalcMode::Sum;
  // The quantity picker counts only in price-times-quantity mode.
  if (request.mode == analysis::CalcMode::Calc) request.roles.quantity = chosen(app.combo_param2);
  // Keys that option_from_key does not recognise are skipped; an unchecked box still sets its
  // option, to false.
  for (const auto& [key, check] : app.chk_vars)
    if (const auto option = analysis::option_from_key(key))
      request.options.set(*option, check->isChecked());
  return request;
}

}  // namespace trelmor::desktop
