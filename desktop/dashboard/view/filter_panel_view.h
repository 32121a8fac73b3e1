#pragma once

#include <QGroupBox>

#include "desktop/dashboard/model/dashboard_filters.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;

namespace trelmor::dashboard::view {

// The filter panel "Панель фильтров": period entries (calendar pickers or plain entries with
// the hint), the two category lists (model-based, extended selection), the product box and
// the reset button. It only holds the values; the window runs the actions it asks for.
class FilterPanelView : public QGroupBox {
  Q_OBJECT
 public:
  FilterPanelView(const FilterPanelModel& model, QWidget* parent = nullptr);

  // Every filter value as it stands now.
  FilterSelection selection() const;

  // The reset's widget effects; none of them asks for a filter action.
  void clear_period();
  void set_product_all();
  void clear_category_selection();
  void clear_category2_selection();

  // The line "Показано {shown} из {total} строк" below the reset button: the rows the
  // filters leave of the snapshot's rows, and how many of them have no readable date.
  // Hidden until the first call.
  void set_rows_shown(const RowsShown& rows);
  QLabel* rows_shown_label() const { return rows_shown_; }

  QListView* category_list() const { return category_list_; }
  QListView* category2_list() const { return category2_list_; }
  QComboBox* product_box() const { return product_box_; }
  QLineEdit* date_from() const { return date_from_; }
  QLineEdit* date_to() const { return date_to_; }

 signals:
  // A Return in a period entry, a picked date, a user's change of a list selection, a
  // product chosen in the box.
  void filter_requested();
  void reset_requested();

 private:
  QWidget* period_column();
  QWidget* list_column(const std::string& label, const FilterEntries& entries, QListView*& list);
  QWidget* product_column();
  QWidget* period_entry(QWidget* parent, QLineEdit*& edit, const QString& name,
                        const QString& calendar_name);
  void open_calendar(QLineEdit* target, const QString& title);

  FilterPanelModel model_;
  QLineEdit* date_from_ = nullptr;
  QLineEdit* date_to_ = nullptr;
  QListView* category_list_ = nullptr;
  QListView* category2_list_ = nullptr;
  QComboBox* product_box_ = nullptr;
  QLabel* rows_shown_ = nullptr;
};

}  // namespace trelmor::dashboard::view
