#pragma once

#include <cstddef>
#include <string>

#include "desktop/dashboard/model/chart_model.h"

namespace trelmor::dashboard {

// Texts that tell what a chart shows without seeing it: the pop-up over one entry and the
// description an assistive tool reads. Both repeat the texts drawn on the chart.

// The month a monthly point stands for, as a reader says it: "март 2016".
std::string month_name(DateTime t);
// The same, short, for axis ticks: "мар 2016".
std::string month_short_name(DateTime t);

// An amount as a reader hears it: thousands separated by blanks, no decimals ("742 000"),
// whatever separator the chart draws; "742,000" would be read as two numbers.
std::string spoken_amount(double value);

// One entry under the pointer: "Мебель: 1 234 568", the pie with its share
// ("Мебель: 1 234 568 (23.5%)"), a monthly point with its month ("март 2016: 1 234").
std::string entry_text(const PlotArea& area, const Series& series, size_t entry);

// What the plot area draws: its kind, then its entries with their texts, at most
// `max_entries` per series and a count of the rest.
std::string area_description(const PlotArea& area, size_t max_entries = 15);

}  // namespace trelmor::dashboard
