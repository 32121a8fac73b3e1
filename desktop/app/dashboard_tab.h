#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/dashboard_filters.h"

namespace trelmor::dashboard::view {
class DashboardView;
}

namespace trelmor::desktop {

// The dashboard tab "Дашборд 📊": one line saying what will come until the first dashboard
// build, then the filter
// panel over the chart pages. It shows what the session computed and asks for the filter
// action and the reset by its signals. The filter widgets carry their names as object names
// ("filter_date_from", "category_listbox", "filter_product", ...), the pages' notebook is
// "dashboard_nb".
class DashboardTab : public QWidget {
  Q_OBJECT

 public:
  explicit DashboardTab(QWidget* parent = nullptr);

  // A new filter panel and an empty notebook; the previous ones go first.
  void start(const dashboard::FilterPanelModel& panel);
  bool has_filters() const { return view_ != nullptr; }
  void show_pages(const dashboard::DashboardPages& pages);
  // The filter panel's line "Показано N из M строк": the working table's rows of the
  // snapshot's, and how many of them have no readable date.
  void show_rows(const dashboard::RowsShown& rows);

  // Every filter value as it stands now.
  dashboard::FilterSelection selection() const;
  // The reset's widget effects; none of them asks for a filter action.
  void clear_period_and_product();
  void clear_category_selections();
  // After another table is loaded the filters would bring back the last run's rows under the
  // new file's name; they stay off until the next run builds the dashboard again.
  void disable_filters();
  // A line above the dashboard saying that what it shows comes from an earlier table; an
  // empty text hides it.
  void show_results_notice(const QString& text);

 signals:
  void filter_requested();
  void reset_requested();
  // A chart's "Сохранить как PNG…": its image and title, for the window to save.
  void save_image_requested(const QImage& image, const QString& title);

 private:
  // The line shown before the first dashboard build; gone with it.
  dashboard::view::DashboardView* placeholder_ = nullptr;
  dashboard::view::DashboardView* view_ = nullptr;
  QLabel* results_notice_ = nullptr;
};

}  // namespace trelmor::desktop
