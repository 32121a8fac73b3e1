#include "desktop/app/facilities.h"

#include <QtWidgets/qtwidgetsglobal.h>

namespace trelmor::desktop {

dashboard::Facilities detect_facilities() {
  dashboard::Facilities found;
  // The calendar picker is an optional feature of the toolkit's build.
#if QT_CONFIG(calendarwidget)
  found.calendar_picker = true;
#else
  found.calendar_picker = false;
#endif
  // The squarified treemap layout is part of the dashboard and always built with it.
  found.treemap_layout = true;
  return found;
}

}  // namespace trelmor::desktop
