#pragma once

#include <QWidget>

#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/dashboard_filters.h"

class QTabWidget;

namespace trelmor::dashboard::view {
// The line the dashboard tab shows before the first run.
inline constexpr const char* kDashboardPlaceholder =
    "Здесь появятся графики продаж — доли и Treemap категорий, категории, продукты и "
    "динамика по месяцам — после первого анализа.";
}  // namespace trelmor::dashboard::view

namespace trelmor::dashboard::view {

class FilterPanelView;

// The dashboard tab's content: the filter panel across the top and the inner notebook of
// chart pages below it, growing with the tab.
class DashboardView : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardView(const FilterPanelModel& filters, QWidget* parent = nullptr);
  // The tab before the first run: one line saying what will appear here, no filter panel
  // (filter_panel() is null) and an empty notebook.
  explicit DashboardView(QWidget* parent = nullptr);

  // Replaces every page with the given ones and shows the first.
  void show_pages(const DashboardPages& pages);

  FilterPanelView* filter_panel() const { return filter_panel_; }
  QTabWidget* notebook() const { return notebook_; }

 signals:
  // The filter panel asks for the filter action or the reset; the window runs them.
  void filter_requested();
  void reset_requested();
  // A chart's "Сохранить как PNG…": its image and title, for the owner to save.
  void save_image_requested(const QImage& image, const QString& title);

 private:
  FilterPanelView* filter_panel_ = nullptr;
  QTabWidget* notebook_;
};

}  // namespace trelmor::dashboard::view
