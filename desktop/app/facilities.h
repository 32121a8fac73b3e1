#pragma once

namespace trelmor::desktop {

// The two optional facilities, found once at start and fixed for the run. The program runs
// in full without either: the period filter falls back to text entries and the overview
// page to a notice instead of the treemap.
struct Facilities {
  bool has_calendar_picker = true;  // HAS_CALENDAR_PICKER
  bool has_treemap_layout = true;   // HAS_TREEMAP_LAYOUT
};

// What this build of the toolkit and of the dashboard offers.
Facilities detect_facilities();

}  // namespace trelmor::desktop
