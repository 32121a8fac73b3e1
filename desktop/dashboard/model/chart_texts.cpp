/*
 * Puts a chart into words from the same series data that the drawing uses. area_description starts
 * with the kind of chart and adds the entries of each series through the internal entry_text; the
 * public entry_text gives a single entry through the same function. The two differ in one flag,
 * which decides whether a line's entry repeats its legend. Amounts pass through spoken_amount, so
 * they read alike in both.
 */
#include "desktop/dashboard/model/chart_texts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/text/number_text.h"

namespace trelmor::dashboard {

namespace {

constexpr std::array<const char*, 12> kMonths = {"январь",   "февраль", "март",   "апрель",
                                                 "май",      "июнь",    "июль",   "август",
                                                 "сентябрь", "октябрь", "ноябрь", "декабрь"};
constexpr std::array<const char*, 12> kShortMonths = {"янв", "фев", "мар", "апр", "май", "июн",
                                                      "июл", "авг", "сен", "окт", "ноя", "дек"};

// A centre text wins over everything else, so an area holding a notice is described by that
// notice. Otherwise the first series names the kind for the whole area.
std::string kind_text(const PlotArea& area) {
  if (!area.centre_text.empty()) return area.centre_text;
  if (area.series.empty()) return "Пустая диаграмма";
  switch (area.series.front().kind) {
    case SeriesKind::Pie: return "Круговая диаграмма";
    case SeriesKind::VerticalBars: return "Столбчатая диаграмма";
    case SeriesKind::HorizontalBars: return "Линейчатая диаграмма";
    case SeriesKind::Line: return "График по месяцам";
    case SeriesKind::Treemap: return "Treemap";
  }
  return {};
}

std::string entry_text(const Series& s, size_t i, bool with_legend);

// A treemap entry needs both a rectangle and a text, so the shorter list sets the count; the other
// kinds count their values.
size_t entry_count(const Series& s) {
  return s.kind == SeriesKind::Treemap ? std::min(s.rects.size(), s.value_texts.size())
                                       : s.values.size();
}

}  // namespace

std::string month_name(DateTime t) {
  // Months count from 1 and the array from 0: March is 3, giving index 2, "март". at() throws on a
  // month outside 1 to 12 instead of reading past the array.
  const CivilDate d = to_civil(t).date;
  return std::string(kMonths.at(static_cast<size_t>(d.month - 1))) + " " + std::to_string(d.year);
}

std::string month_short_name(DateTime t) {
  const CivilDate d = to_civil(t).date;
  return std::string(kShortMonths.at(static_cast<size_t>(d.month - 1))) + " " +
         std::to_string(d.year);
}

std::string spoken_amount(double value) { return format_thousands_blanks(value); }

namespace {

std::string entry_text(const Series& s, size_t i, bool with_legend) {
  // The drawn labels may group thousands with commas, which a voice reads as a list of
  // numbers: every amount here is written again with blanks.
  const auto amount = [&]() -> std::string {
    return i < s.values.size() ? spoken_amount(s.values[i]) : std::string();
  };
  switch (s.kind) {
    case SeriesKind::Pie: {
      // A pie must have a label and a value for each entry, as at() throws without them. The share
      // in brackets is optional.
      std::string text = s.labels.at(i) + ": " + spoken_amount(s.values.at(i));
      if (i < s.value_texts.size()) text += " (" + s.value_texts[i] + ")";
      return text;
    }
    case SeriesKind::Line: {
      const std::string month = i < s.dates.size() ? month_name(s.dates[i]) : std::string();
      // A point without a value becomes NaN, so it takes the same "нет данных" path as a point
      // whose value is not finite.
      const double v = i < s.values.size() ? s.values[i] : NAN;
      const std::string value = std::isfinite(v) ? amount() : "нет данных";
      return (s.legend.empty() || !with_legend ? month : s.legend + ", " + month) + ": " + value;
    }
    case SeriesKind::Treemap: {
      // The rectangle's label is its category; its size is its total.
      std::string text = i < s.value_texts.size() ? s.value_texts[i] : std::string();
      if (i < s.values.size()) text += ": " + spoken_amount(s.values[i]);
      return text;
    }
    case SeriesKind::VerticalBars:
    case SeriesKind::HorizontalBars:
      return (i < s.labels.size() ? s.labels[i] : std::string()) + ": " + amount();
  }
  return {};
}

}  // namespace

std::string entry_text(const PlotArea&, const Series& s, size_t i) {
  // A single entry stands alone, with nothing before it to name the line, so the legend is
  // included.
  return entry_text(s, i, true);
}

std::string area_description(const PlotArea& area, size_t max_entries) {
  std::string text = kind_text(area);
  for (const Series& s : area.series) {
    const size_t n = entry_count(s);
    if (n == 0) continue;
    // With several series each one opens a new sentence with its legend; a single series follows
    // the chart kind directly after a colon.
    text += area.series.size() > 1 && !s.legend.empty() ? ". " + s.legend + ": " : ": ";
    // Both counts start again for each series, so the limit holds per series. With a limit of 2
    // and 5 visible entries the text names two and ends with "; и ещё 3".
    size_t told = 0, left = 0;
    for (size_t i = 0; i < n; ++i) {
      // A month before the visible range is not drawn.
      if (s.kind == SeriesKind::Line && area.x.date_min && i < s.dates.size() &&
          s.dates[i] < *area.x.date_min)
        continue;
      // Tested after the hidden months are skipped, so those neither use up the limit nor add to
      // the count of the rest.
      if (told == max_entries) {
        ++left;
        continue;
      }
      if (told++ > 0) text += "; ";
      // The series' name leads its entries once.
      text += entry_text(s, i, false);
    }
    if (left > 0) text += "; и ещё " + std::to_string(left);
  }
  return text;
}

}  // namespace trelmor::dashboard
