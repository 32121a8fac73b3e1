// The export button: the save dialog, the workbook written by the report library, and the
// boxes, log line and question around it.
#include <QFileInfo>
#include <QMainWindow>

#include "desktop/app/trelmor_app.h"
#include "desktop/intake/busy_cursor.h"
#include "desktop/intake/user_dialogs.h"
#include "desktop/report/report_error.h"
#include "desktop/report/report_export.h"

namespace trelmor::desktop {

namespace {

// toStdString() gives UTF-8, and on Linux a path keeps those bytes as they are, so Cyrillic file
// names come through intact.
std::filesystem::path file_system_path(const QString& path) {
  return std::filesystem::path(path.toStdString());
}

}  // namespace

// Nothing is written until there are results and a chosen path. Then the report goes out either
// styled or, without the workbook library, through _export_excel_fallback().
void TrelmorApp::export_excel() {
  if (results_storage.empty()) {
    dialogs.warning(root, "Нет данных", "Сначала выполните анализ.");
    return;
  }
  const QString path = dialogs.save_file(root, "Сохранить расширенный отчёт",
                                         {{"Excel файл", "*.xlsx"}, {"CSV файл", "*.csv"}}, "xlsx");
  if (path.isEmpty()) return;

  if (!report_capabilities.styled_workbook) {
    dialogs.warning(root, "Установите библиотеку оформления книг (libxlsxwriter)",
                    "Интерактивное содержание отчёта (гиперссылки, оформление) требует "
                    "библиотеку оформления книг libxlsxwriter.\n"
                    "Установка: sudo apt-get install libxlsxwriter-dev\n\n"
                    "Будет создан стандартный отчёт без гиперссылок.");
    // The fallback gets the path already chosen, so the user is asked once. It shows its own
    // closing box, and the steps below are skipped.
    _export_excel_fallback(path);
    return;
  }

  const QString file_name = QFileInfo(path).fileName();
  size_t sheet_count = 0;
  try {
    // The busy cursor is tied to the try block: it is destroyed before a catch handler runs and
    // before the success box, so no box opens under it.
    BusyCursor busy;
    sheet_count =
        report::export_report(results_storage, file_system_path(path), report_capabilities)
            .sheet_count;
  } catch (const report::ReportError& e) {
    // A refused write gets a plain sentence about access rights; other kinds show the exception's
    // own text. Exceptions of other types go on to the caller.
    if (e.kind() == report::ReportFailure::Refused)
      dialogs.error(root, "Ошибка доступа",
                    "❌ Нет прав для записи файла.\nВозможно, файл открыт в другой программе.");
    else
      dialogs.error(root, "Ошибка экспорта",
                    QString("❌ Не удалось сохранить файл:\n\n%1").arg(e.what()));
    return;
  }

  log("💾 Расширенный отчёт сохранён: " + file_name);
  dialogs.information(root, "Успешный экспорт",
                      QString("✅ Отчёт успешно сохранён!\n\n📄 Файл: %1\n📊 Листов: %2\n")
                          .arg(file_name)
                          .arg(static_cast<qulonglong>(sheet_count)));
  if (!dialogs.ask_yes_no(root, "Открыть файл", "Хотите открыть сохранённый файл для проверки?"))
    return;
  // The report is saved either way; a desktop without an opener only gets told so.
  if (!dialogs.open_with_default_application(path))
    dialogs.warning(root, "Открыть файл",
                    QString("Отчёт сохранён, но открыть его не удалось: %1").arg(path));
}

// Writes the same results without styling. A failure of either kind gives one box with the
// exception's text, and there is no offer to open the file afterwards.
void TrelmorApp::_export_excel_fallback(const QString& path) {
  // The flag is cleared on a copy, so the capabilities found for the program stay unchanged for
  // the next export.
  report::ReportCapabilities plain = report_capabilities;
  plain.styled_workbook = false;
  try {
    BusyCursor busy;
    report::export_report(results_storage, file_system_path(path), plain);
  } catch (const report::ReportError& e) {
    dialogs.error(root, "Ошибка", QString("Не удалось создать файл: %1").arg(e.what()));
    return;
  }
  dialogs.information(root, "Экспорт завершён",
                      "Создан отчёт без интерактивных функций.\n"
                      "Для улучшенного экспорта установите библиотеку оформления книг "
                      "libxlsxwriter.");
}

}  // namespace trelmor::desktop
