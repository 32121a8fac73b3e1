// Loading a sales table: the open dialog, the reader, the pickers and the status label.
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <exception>

#include "common/io/table_loader.h"
#include "common/text/number_text.h"
#include "desktop/app/trelmor_app.h"
#include "desktop/intake/busy_cursor.h"
#include "desktop/intake/user_dialogs.h"

namespace trelmor::desktop {

// The file is read into a local table first and replaces df only when the whole read has
// succeeded. The pickers, the label and the buttons are then brought in line with the new table.
void TrelmorApp::load_file() {
  const QString path = dialogs.open_file(root, {"Excel и CSV", "*.xlsx *.xls *.csv"});
  if (path.isEmpty()) return;

  Table table;
  {
    // The inner block ends the wait cursor before the warning about missing cells is shown.
    BusyCursor busy;
    try {
      table = load_table_file(std::filesystem::path(path.toStdString()));
    } catch (const std::exception& e) {
      // Nothing has changed yet: the previous table, pickers and label stay.
      dialogs.error(root, "Ошибка", QString::fromStdString(e.what()));
      return;
    }
    df = std::move(table);

    QStringList names;
    for (const std::string& name : df->name_texts()) names << QString::fromStdString(name);
    for (QComboBox* picker :
         {combo_cat, combo_cat2, combo_label, combo_date, combo_cost, combo_param1, combo_param2}) {
      // The old table's column names must go first, or the new ones would be added after them.
      picker->clear();
      picker->addItems(names);
      // Filling an empty combo box selects its first item; -1 leaves the column unchosen.
      picker->setCurrentIndex(-1);
    }
    // Both values go into one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    lbl_status->setText(QString("%1 | %2 строк")
                            .arg(QFileInfo(path).fileName(),
                                 QString::fromStdString(format_thousands_commas(df->row_count()))));
    lbl_status->setStyleSheet("color: green;");
    btn_check->setEnabled(true);
    btn_analyze->setEnabled(true);
    disable_dashboard_filters();
  }
  if (df->has_missing())
    dialogs.information(root, "Предупреждение",
                        "Есть ошибки данных. Рекомендуется проверка качества.");
}

}  // namespace trelmor::desktop
