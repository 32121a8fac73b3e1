#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace trelmor::analysis {

// How the sales measure is formed: a sales column ("sum") or unit price times quantity ("calc").
enum class CalcMode { Sum, Calc };

// The column roles picked on the settings tab; an empty name means the role is not chosen.
struct ColumnRoles {
  std::string cat_col;   // first category
  std::string cat2_col;  // second category
  std::string lbl_col;   // product
  std::string date_col;
  std::string cost_col;
  std::string param1;  // sales column (sum mode) or unit price (calc mode)
  std::string param2;  // quantity (calc mode only)
};

// The thirteen analysis option flags, keyed as on the settings tab; every flag starts on.
class AnalysisOptions {
 public:
  static constexpr size_t kCount = 13;
  // finance, share, var_coeff, top_bot_sales, top_bot_profit, top_bot_margin, abc_xyz,
  // abc_xyz_cat, time_trends, seasonality, elasticity, correlation, forecast
  static const std::array<std::string_view, kCount>& keys();
  static bool is_key(std::string_view key);

  AnalysisOptions() { flags_.fill(true); }
  // Both throw std::invalid_argument for a key that is not an option.
  bool on(std::string_view key) const;
  void set(std::string_view key, bool value);

 private:
  static size_t index_of(std::string_view key);
  std::array<bool, kCount> flags_{};
};

struct AnalysisRequest {
  ColumnRoles roles;
  CalcMode mode = CalcMode::Sum;
  AnalysisOptions options;
};

}  // namespace trelmor::analysis
