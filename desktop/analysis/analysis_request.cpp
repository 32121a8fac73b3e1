#include "desktop/analysis/analysis_request.h"

#include <stdexcept>

namespace trelmor::analysis {

const std::array<std::string_view, AnalysisOptions::kCount>& AnalysisOptions::keys() {
  static constexpr std::array<std::string_view, kCount> kKeys = {
      "finance",        "share",       "var_coeff",   "top_bot_sales", "top_bot_profit",
      "top_bot_margin", "abc_xyz",     "abc_xyz_cat", "time_trends",   "seasonality",
      "elasticity",     "correlation", "forecast"};
  return kKeys;
}

size_t AnalysisOptions::index_of(std::string_view key) {
  const auto& k = keys();
  for (size_t i = 0; i < k.size(); ++i)
    if (k[i] == key) return i;
  throw std::invalid_argument("unknown analysis option: " + std::string(key));
}

bool AnalysisOptions::is_key(std::string_view key) {
  for (auto k : keys())
    if (k == key) return true;
  return false;
}

bool AnalysisOptions::on(std::string_view key) const { return flags_[index_of(key)]; }
void AnalysisOptions::set(std::string_view key, bool value) { flags_[index_of(key)] = value; }

}  // namespace trelmor::analysis
