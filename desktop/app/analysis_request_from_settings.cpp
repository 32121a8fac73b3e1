#include "desktop/app/analysis_request_from_settings.h"

#include <QCheckBox>
#include <QComboBox>

#include "desktop/app/trelmor_app.h"

namespace trelmor::desktop {

namespace {

std::string chosen(const QComboBox* picker) { return picker->currentText().toStdString(); }

}  // namespace

analysis::AnalysisRequest analysis_request_from_settings(const TrelmorApp& app) {
  analysis::AnalysisRequest request;
  request.roles.cat_col = chosen(app.combo_cat);
  request.roles.cat2_col = chosen(app.combo_cat2);
  request.roles.lbl_col = chosen(app.combo_label);
  request.roles.date_col = chosen(app.combo_date);
  request.roles.cost_col = chosen(app.combo_cost);
  request.roles.param1 = chosen(app.combo_param1);
  request.mode = app.calc_mode == "calc" ? analysis::CalcMode::Calc : analysis::CalcMode::Sum;
  // The quantity picker counts only in price-times-quantity mode.
  if (request.mode == analysis::CalcMode::Calc) request.roles.param2 = chosen(app.combo_param2);
  for (const auto& [key, check] : app.chk_vars) request.options.set(key, check->isChecked());
  return request;
}

}  // namespace trelmor::desktop
