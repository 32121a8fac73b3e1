#pragma once

#include <QWidget>

#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/dashboard_filters.h"

class QTabWidget;

namespace trelmor::dashboard::view {

class FilterPanelView;

// The dashboard tab's content: the filter panel across the top and the inner notebook of
// chart pages below it, growing with the tab.
class DashboardView : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardView(const FilterPanelModel& filters, QWidget* parent = nullptr);

  // Replaces every page with the given ones and shows the first.
  void show_pages(const DashboardPages& pages);

  FilterPanelView* filter_panel() const { return filter_panel_; }
  QTabWidget* notebook() const { return notebook_; }

 signals:
  // The filter panel asks for the filter action or the reset; the window runs them.
  void filter_requested();
  void reset_requested();

 private:
  FilterPanelView* filter_panel_;
  QTabWidget* notebook_;
};

}  // namespace trelmor::dashboard::view
