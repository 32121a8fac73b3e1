#pragma once

#include "desktop/analysis/run_context.h"

namespace trelmor::analysis {

// The steps of one analysis run, in run order. Each checks its own conditions (roles,
// options, mode), stores its tables and logs its lines. The steps with their own failure
// guard in the run (time trends to forecast) simply throw; the run catches and logs.

// Sales measure, total and (with a cost column and option finance) profit and margin.
void derive_sales_measures(RunContext& ctx);

void run_product_statistics(RunContext& ctx);
void run_category_statistics(RunContext& ctx);
void run_second_category_statistics(RunContext& ctx);
// The three steps above, their tables computed at the same time; the same tables, lines
// and order as running them one after another.
void run_group_statistics(RunContext& ctx);

// "Общие_показатели".
void store_overall_indicators(RunContext& ctx);

void run_product_rankings(RunContext& ctx);
void run_category_rankings(RunContext& ctx);

void run_product_abc_xyz(RunContext& ctx);
void run_category_abc_xyz(RunContext& ctx);

void run_time_trends(RunContext& ctx);
void run_seasonality(RunContext& ctx);

void run_elasticity(RunContext& ctx);
void run_correlation(RunContext& ctx);

void run_forecast(RunContext& ctx);

// One "ℹ" line for each group of ticked options that cannot run with the run's roles and
// mode, logged where the group would have run: profit, margin and their rankings without a
// cost column (or with the finance option off); the date steps without a date column; the
// price steps in sum mode.
void log_skipped_profit(RunContext& ctx);
void log_skipped_dates(RunContext& ctx);
void log_skipped_price_steps(RunContext& ctx);

}  // namespace trelmor::analysis
