#pragma once

#include "common/dates/datetime.h"

namespace trelmor::dashboard {

// The moment `months` calendar months before t: same day of month and time of day, or the
// target month's last day when it is shorter (2024-02-29 minus 12 months is 2023-02-28).
DateTime months_before(DateTime t, int months);

}  // namespace trelmor::dashboard
