#include "desktop/app/facilities.h"

#include <QtWidgets/qtwidgetsglobal.h>

namespace trelmor::desktop {

Facilities detect_facilities() {
  Facilities found;
  // The calendar picker is an optional feature of the toolkit's build.
#if QT_CONFIG(calendarwidget)
  found.has_calendar_picker = true;
#else
  found.has_calendar_picker = false;
#endif
  // The squarified treemap layout is part of the dashboard and always built with it.
  found.has_treemap_layout = true;
  return found;
}

}  // namespace trelmor::desktop
