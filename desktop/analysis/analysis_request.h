#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace trelmor::analysis {

// How the sales measure is formed: a sales column ("sum") or unit price times quantity ("calc").
enum class CalcMode { Sum, Calc };

// The column roles of a run; an empty name means the role is not chosen.
struct ColumnRoles {
  std::string category;
  std::string second_category;
  std::string product;
  std::string date;
  std::string cost;
  std::string sales_or_price;  // the sales column in sum mode, the unit price in calc mode
  std::string quantity;        // read in calc mode only
};

// The analysis options, in the order the settings tab lists them.
enum class AnalysisOption {
  Finance,
  Share,
  VariationCoefficient,
  TopBottomSales,
  TopBottomProfit,
  TopBottomMargin,
  AbcXyzProducts,
  AbcXyzCategories,
  TimeTrends,
  Seasonality,
  Elasticity,
  Correlation,
  Forecast,
};

inline constexpr size_t kAnalysisOptionCount = 13;

// An option's key (as the batch runner's --disable takes it) and its check-button caption.
struct AnalysisOptionInfo {
  AnalysisOption option;
  std::string_view key;
  std::string_view caption;
};

// Every option once, in enumeration order.
const std::array<AnalysisOptionInfo, kAnalysisOptionCount>& analysis_option_table();
const AnalysisOptionInfo& option_info(AnalysisOption option);
std::optional<AnalysisOption> option_from_key(std::string_view key);

// One on/off flag per option; every flag starts on.
class AnalysisOptions {
 public:
  AnalysisOptions() { flags_.fill(true); }
  bool on(AnalysisOption option) const { return flags_[static_cast<size_t>(option)]; }
  void set(AnalysisOption option, bool value) { flags_[static_cast<size_t>(option)] = value; }

 private:
  std::array<bool, kAnalysisOptionCount> flags_{};
};

struct AnalysisRequest {
  ColumnRoles roles;
  CalcMode mode = CalcMode::Sum;
  AnalysisOptions options;
};

}  // namespace trelmor::analysis
