/*
 * Steps a moment back by calendar months using one running month count.
 */
#include "desktop/dashboard/model/calendar_months.h"

#include <algorithm>

namespace trelmor::dashboard {

DateTime months_before(DateTime t, int months) {
  CivilDateTime c = to_civil(t);
  // 2024-01-31 minus 2 months: 24288 - 2 = 24286, so year 2023, month 11, and day 31 becomes 30.
  const int index = c.date.year * 12 + (c.date.month - 1) - months;
  // Floor division keeps years before 0 right.
  const int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  c.date.year = year;
  c.date.month = index - year * 12 + 1;
  c.date.day = std::min(c.date.day, days_in_month(c.date.year, c.date.month));
  return make_datetime(c);
}

}  // namespace trelmor::dashboard
