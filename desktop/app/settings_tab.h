#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <string>

#include "desktop/analysis/analysis_request.h"
#include "desktop/dashboard/model/side_panel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace trelmor::dashboard::view {
class SidePanelView;
}

namespace trelmor::desktop {

// The settings tab "Настройки и анализ": the scrollable column of numbered sections (loading
// and checking, the column roles with the sales-measure mode, the analysis options, the run
// and export buttons, the log) on the left and the summary side panel on the right. It holds
// what the user has chosen and asks for the operations by its signals; the main window runs
// them. Every control carries its name as object name ("btn_check", "combo_cat",
// "chk_vars.forecast", ...) for tests and accessibility tools.
class SettingsTab : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsTab(QWidget* parent = nullptr);

  // The engine's request as the tab shows it now: the pickers' texts (empty when nothing is
  // chosen), the sales-measure mode and the ticked options.
  analysis::AnalysisRequest request() const;

  // A new table's column names in every picker, none chosen.
  void show_columns(const QStringList& names);
  void show_status(const QString& text, const QString& colour);
  // From the first load on: the check and analyse buttons.
  void enable_table_actions();
  // From the first run that reached its end on: the export button.
  void enable_export();

  // The log pane: a line at its end, kept in view.
  void append_log(const QString& message);
  void clear_log();
  // Brings the whole log section into view (the pane itself would only scroll to its cursor).
  void bring_log_into_view();

  void show_side_panel(const dashboard::SidePanelModel& model);

  // Keyboard shortcuts of the load, analyse and export buttons (Ctrl+O, F5, Ctrl+S), for the
  // window to take on; each presses its button, so a disabled button ignores its key too.
  QList<QAction*> shortcut_actions() const { return shortcut_actions_; }

 signals:
  void load_requested();
  // "Из базы данных…": a table from a query instead of a file.
  void load_query_requested();
  void check_requested();
  void analyze_requested();
  void export_requested();
  // A side-panel chart's "Сохранить как PNG…": its image and title, for the window to save.
  void save_image_requested(const QImage& image, const QString& title);

 private:
  QComboBox* add_picker(QWidget* parent, const QString& caption, int row, const char* name);
  // The captions of the two measure pickers for the chosen mode; the second row appears with
  // the first click on a mode button.
  void toggle_inputs();

  QScrollArea* settings_column_;
  QFrame* dashboard_side_;
  dashboard::view::SidePanelView* side_panel_view_ = nullptr;
  QPushButton* btn_load_;
  QPushButton* btn_load_query_;
  QPushButton* btn_check_;
  QLabel* lbl_status_;
  QGridLayout* columns_grid_;
  QComboBox* combo_cat_;
  QComboBox* combo_cat2_;
  QComboBox* combo_label_;
  QComboBox* combo_date_;
  QComboBox* combo_cost_;
  QString calc_mode_ = "sum";  // "sum": a sales column; "calc": unit price times quantity
  QLabel* lbl_param1_;
  QComboBox* combo_param1_;
  QLabel* lbl_param2_;
  QComboBox* combo_param2_;
  std::map<std::string, QCheckBox*> chk_vars_;  // one check button per option key
  QPushButton* btn_analyze_;
  QPushButton* btn_export_;
  QPlainTextEdit* txt_log_;
  QList<QAction*> shortcut_actions_;
};

}  // namespace trelmor::desktop
