/*
 * Connects the two tabs, the dialogs and the session: a tab's signal starts an action here, the
 * session computes, and the result is handed back to the tabs. A file chosen, a file dropped and a
 * database query all end in show_loaded_table(), which turns the dashboard's filters off;
 * run_analysis() then builds a new dashboard with working ones. Until that run, the results and
 * the export still belong to the table analysed before. User actions other than saving a chart
 * image run inside report_failure_and_go_on().
 */
#include "desktop/app/main_window.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>
#include <iostream>
#include <variant>

#include "common/io/replacing_save.h"
#include "common/io/save_bytes.h"
#include "common/text/number_text.h"
#include "desktop/app/dashboard_tab.h"
#include "desktop/app/report_failure.h"
#include "desktop/app/settings_tab.h"
#include "desktop/intake/busy_cursor.h"
#include "desktop/intake/data_check_dialog.h"
#include "desktop/intake/query_reading.h"
#include "desktop/intake/user_dialogs.h"
#include "desktop/report/report_error.h"
#include "desktop/workbench/csv_dialect_offer.h"

namespace trelmor::desktop {

namespace {

// On Linux the path takes the UTF-8 bytes from toStdString() unchanged, so names with Cyrillic
// letters work.
std::filesystem::path file_system_path(const QString& path) {
  return std::filesystem::path(path.toStdString());
}

// Lets the window lay out and repaint what changed, but leaves clicks and keys for after the
// operation.
void repaint_now() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The one local table file a drag carries, or an empty text: the endings the open dialog
// offers, in any letter case (the reader then goes by the exact ending, as for a chosen file).
QString dropped_table(const QMimeData* data) {
  // Several files dropped together are refused rather than one of them being picked.
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return {};
  // suffix() is the text after the last dot, so "sales.2024.CSV" gives "csv" and is taken.
  const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
  if (suffix != "csv" && suffix != "xls" && suffix != "xlsx") return {};
  return url.toLocalFile();
}

// The report name the save dialog suggests: the analysed table's name with a report mark.
QString report_name(const QString& table_name) {
  // "sales" becomes "sales_отчёт.xlsx"; an empty name gives the bare "отчёт.xlsx".
  return table_name.isEmpty() ? QString("отчёт.xlsx") : table_name + "_отчёт.xlsx";
}

}  // namespace

// The dialogs come from outside and are used through the window's whole life; main() creates them
// before the window, so they are destroyed after it.
MainWindow::MainWindow(UserDialogs& dialogs, dashboard::Facilities facilities,
                       report::ReportCapabilities report_capabilities, QWidget* parent)
    : QMainWindow(parent),
      session_(facilities),
      report_capabilities_(report_capabilities),
      dialogs_(dialogs) {
  setWindowTitle("Trelmor v6.91 (Enhanced Analysis)");
  resize(1200, 900);
  setMinimumSize(1000, 700);

  notebook_ = new QTabWidget(this);
  notebook_->setObjectName("notebook");
  setCentralWidget(notebook_);
  // The tabs are made without a parent; addTab() hands them to the notebook, which deletes them
  // with itself.
  settings_ = new SettingsTab;
  dashboard_ = new DashboardTab;
  notebook_->addTab(settings_, "Настройки и анализ");
  notebook_->addTab(dashboard_, "Дашборд 📊");
  notebook_->setCurrentIndex(0);

  connect(settings_, &SettingsTab::load_requested, this, &MainWindow::load_file);
  connect(settings_, &SettingsTab::load_query_requested, this, &MainWindow::load_query);
  connect(settings_, &SettingsTab::check_requested, this, &MainWindow::open_data_check);
  connect(settings_, &SettingsTab::analyze_requested, this, &MainWindow::run_analysis);
  connect(settings_, &SettingsTab::export_requested, this, &MainWindow::export_excel);
  connect(dashboard_, &DashboardTab::filter_requested, this, &MainWindow::apply_filters);
  connect(dashboard_, &DashboardTab::reset_requested, this, &MainWindow::reset_filters);
  connect(settings_, &SettingsTab::save_image_requested, this, &MainWindow::save_chart_image);
  connect(dashboard_, &DashboardTab::save_image_requested, this, &MainWindow::save_chart_image);

  // The load, analyse and export keys work from either tab.
  addActions(settings_->shortcut_actions());
  setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

// The analysis calls this while it keeps the event loop waiting, so each line has to be painted at
// once or the log would appear all together at the end.
void MainWindow::log(const QString& message) {
  settings_->append_log(message);
  repaint_now();
}

void MainWindow::load_file() {
  report_failure_and_go_on("load_file", [this] {
    const QString path = dialogs_.open_file(this, {"Excel и CSV", "*.xlsx *.xls *.csv"});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    load_path(path);
  });
}

// A drag that does not carry exactly one table file is left unaccepted, so the user sees before
// letting go that it will not be taken.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!dropped_table(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!dropped_table(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// The data is tested again at the drop, and the load then runs as from the open dialog, under the
// same failure name.
void MainWindow::dropEvent(QDropEvent* event) {
  const QString path = dropped_table(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  report_failure_and_go_on("load_file", [this, &path] { load_path(path); });
}

// Reads the file strictly first. The other dialect is offered in two cases: the reading failed, or
// it worked but the table looks misread. Both go through load_in_offered_dialect(), and
// show_loaded_table() is reached once there is a table.
void MainWindow::load_path(const QString& path) {
  const std::filesystem::path file = file_system_path(path);
  const Table* table = nullptr;
  try {
    BusyCursor busy;
    table = &session_.load(file);
  } catch (const std::exception& e) {
    // Nothing has changed yet: the previous table, pickers and label stay, unless the user
    // agrees to read a spreadsheet's CSV in the way it is written.
    const std::optional<const Table*> offered = load_in_offered_dialect(file);
    // The user agreed and the second reading failed too. Its error box has already been shown, so
    // the first error is not added to it.
    if (offered && *offered == nullptr) return;
    // There was nothing to offer, or the user declined: the error of the first reading is the one
    // to show.
    if (!offered) {
      // The reader's message is technical and English; a plain sentence comes first.
      const auto notice = workbench::binary_csv_notice(file);
      dialogs_.error(this, "Ошибка",
                     QString("%1\n\n%2")
                         .arg(notice ? QString::fromStdString(*notice)
                                     : QString("Не удалось прочитать таблицу из файла."),
                              QString::fromStdString(e.what())));
      return;
    }
    table = *offered;
  }
  // Read strictly, a ';' file can come out as one column named by the whole header line.
  if (workbench::looks_misread(*table))
    if (const auto reread = load_in_offered_dialect(file); reread && *reread) table = *reread;
  // After a misread table, this is still the strict reading if the user declined the offer or the
  // second reading failed.
  show_loaded_table(*table);
}

// The result has three states, and callers must tell them apart: nullopt when there is no offer or
// the user said no, a null pointer when the agreed reading failed and its error was shown, and
// otherwise the table, which the session owns.
std::optional<const Table*> MainWindow::load_in_offered_dialect(const std::filesystem::path& file) {
  std::optional<workbench::CsvDialectOffer> offer;
  {
    // The inner block ends the busy cursor before the question is asked.
    BusyCursor busy;
    offer = workbench::csv_dialect_offer(file);
  }
  if (!offer || !dialogs_.ask_yes_no(this, "Формат CSV", QString::fromStdString(offer->question)))
    return std::nullopt;
  try {
    BusyCursor busy;
    return &session_.load(file, offer->dialect);
  } catch (const std::exception& e) {
    dialogs_.error(this, "Ошибка",
                   QString("Не удалось прочитать таблицу из файла.\n\n%1")
                       .arg(QString::fromStdString(e.what())));
    return nullptr;
  }
}

// Common end of loading from a file and from a database. The inner block refills the pickers, the
// status and the notice under the busy cursor, and closes before the box about missing values
// opens.
void MainWindow::show_loaded_table(const Table& table) {
  {
    BusyCursor busy;
    QStringList names;
    for (const std::string& name : table.name_texts()) names << QString::fromStdString(name);
    settings_->show_columns(names);
    settings_->show_status(
        QString("%1 | %2 строк")
            .arg(QString::fromStdString(session_.table_name()),
                 QString::fromStdString(format_thousands_commas(table.row_count()))),
        "green");
    settings_->enable_table_actions();
    // Before the first analysis there is no filter panel, and this does nothing.
    dashboard_->disable_filters();
    show_results_source();
  }
  if (table.has_missing())
    dialogs_.information(this, "Предупреждение",
                         "Есть ошибки данных. Рекомендуется проверка качества.");
}

// A load replaces the working table but not the results, so the user must be told when the two
// differ. When they do not, the empty text removes a notice left by an earlier load.
void MainWindow::show_results_source() {
  if (!session_.results_from_another_table()) {
    dashboard_->show_results_notice({});
    return;
  }
  const QString analysed = QString::fromStdString(session_.results_table_name());
  const QString loaded = QString::fromStdString(session_.table_name());
  dashboard_->show_results_notice(
      QString("ℹ Показаны результаты анализа таблицы «%1». Загружена таблица «%2»: "
              "запустите анализ, чтобы увидеть её результаты.")
          .arg(analysed, loaded));
  log(QString("ℹ Загружена таблица «%1». Результаты, дашборд и экспорт до следующего анализа "
              "относятся к таблице «%2».")
          .arg(loaded, analysed));
}

// Two nested try blocks: the inner one handles just the server's request for a password, the outer
// one every standard exception. A second attempt that fails throws from inside the inner handler
// and so still reaches the outer one, which shows the error box.
void MainWindow::load_query() {
  report_failure_and_go_on("load_query", [this] {
    const std::optional<PostgresQuery> query = dialogs_.database_query(this);
    if (!query) return;
    std::optional<PostgresTable> read;
    try {
      try {
        // The first attempt goes without a password, so the user is asked for one just when the
        // server wants it.
        read = read_query_with_progress(this, *query, {});
      } catch (const PostgresPasswordNeeded&) {
        const std::optional<QString> typed =
            dialogs_.password(this, "Пароль", "Сервер базы данных просит пароль:");
        // Cancelling the password box ends the load quietly, with the previous table still in
        // place.
        if (!typed) return;
        std::string password = typed->toStdString();
        read = read_query_with_progress(this, *query, password);
        std::fill(password.begin(), password.end(), '\0');
      }
    } catch (const std::exception& e) {
      // Nothing has changed yet, as after a file that cannot be read.
      dialogs_.error(this, "Ошибка",
                     QString("Не удалось загрузить таблицу из базы данных.\n\n%1")
                         .arg(QString::fromStdString(e.what())));
      return;
    }
    // The value is set here, because each path that leaves it empty has returned above. The table
    // is moved into the session rather than copied.
    show_loaded_table(session_.load_table(std::move(read->table), read->source_name));
  });
}

// Does nothing without a table. The column report uses the date column chosen in the settings at
// this moment; a later change of the picker does not alter an open dialog's text.
void MainWindow::open_data_check() {
  report_failure_and_go_on("open_data_check", [this] {
    if (!session_.working_table()) return;
    BusyCursor busy;
    auto* dialog = new DataCheckDialog(
        this, QString::fromStdString(session_.column_report(settings_->request().roles.date)),
        dialogs_);
    connect(dialog, &DataCheckDialog::repair_requested, this, &MainWindow::repair);
    data_check_dialog_ = dialog;
    // Modal, yet this returns at once: the dialog lives in the main event loop.
    dialog->show();
  });
}

// Runs when the open dialog asks for a repair. The session changes the working table, the dialog
// is told how many values were fixed, and the status line follows.
void MainWindow::repair(workbench::MissingRepair missing, workbench::NegativeRepair negative) {
  report_failure_and_go_on("run_fix", [&] {
    size_t fixed = 0;
    {
      BusyCursor busy;
      fixed = session_.repair(missing, negative);
    }
    if (data_check_dialog_) data_check_dialog_->finish_repair(fixed);
    // Counted after the repair, so the status describes the table as it now stands.
    const size_t rows = session_.working_table() ? session_.working_table()->row_count() : 0;
    settings_->show_status(QString("Очищено | %1 строк").arg(static_cast<qulonglong>(rows)),
                           "blue");
  });
}

// The request is checked before anything is cleared, so a refused one leaves the log, the results
// and the dashboard as they were. After a completed run the export is enabled, the dashboard is
// rebuilt and the side panel follows.
void MainWindow::run_analysis() {
  report_failure_and_go_on("run_analysis", [this] {
    const analysis::AnalysisRequest request = settings_->request();
    if (const auto refusal = session_.check_request(request)) {
      dialogs_.warning(this, QString::fromStdString(refusal->title),
                       QString::fromStdString(refusal->text));
      return;
    }

    BusyCursor busy;
    // The run's lines are what the user waits for: bring the whole log section into view.
    settings_->bring_log_into_view();
    settings_->clear_log();
    // The run reports its lines through the callback while it works, and log() paints each of
    // them.
    const analysis::RunResult result =
        session_.run(request, [this](const std::string& line) { log(line); });
    // Refusals were turned away above, so the outcome is expected here; std::get throws
    // std::bad_variant_access if the result holds anything else.
    const auto& outcome = std::get<analysis::AnalysisOutcome>(result);
    // An unfinished run is reported on the error stream without a box, and the dashboard of the
    // previous run stays on screen.
    if (!outcome.completed) {
      // Ends the run here: what was stored and logged so far stays.
      std::cerr << "run_analysis: " << outcome.failure << std::endl;
      return;
    }
    settings_->enable_export();
    // The results now come from the loaded table, so the notice about an earlier one no longer
    // applies.
    dashboard_->show_results_notice({});
    build_dashboard(outcome);
    refresh_side_panel();
  });
}

// The session's dashboard comes first, because start() needs its filter panel model. start() must
// then run before the pages are shown: it replaces the whole view, and pages shown earlier would
// go with the old one.
void MainWindow::build_dashboard(const analysis::AnalysisOutcome& outcome) {
  const dashboard::DashboardSession& built = session_.build_dashboard(outcome.roles);
  dashboard_->start(built.filter_panel());
  show_pages(session_.dashboard_pages(outcome.statistics));
  show_rows_shown();
  log(QString("Дашборд успешно построен! 📊"));
}

// Without a row count from the session, the line in the filter panel keeps its text.
void MainWindow::show_rows_shown() {
  if (const auto rows = session_.rows_shown()) dashboard_->show_rows(*rows);
}

// Serves the first build and the reset, where pages are certain to exist; show_filter_action() has
// its own version because its pages are optional.
void MainWindow::show_pages(const dashboard::DashboardPages& pages) {
  // The dynamics page's caught failure.
  for (const std::string& line : pages.output_lines) std::cout << line << std::endl;
  dashboard_->show_pages(pages);
  repaint_now();
}

void MainWindow::refresh_side_panel() {
  if (const auto model = session_.refresh_side_panel()) settings_->show_side_panel(*model);
}

// Hands the filter values as they stand to the session and shows what comes back. Before the first
// build, or when the session returns no action, nothing on screen changes.
void MainWindow::apply_filters() {
  report_failure_and_go_on("apply_filters_and_update", [this] {
    if (!dashboard_->has_filters()) return;
    const auto action = session_.apply_filters(dashboard_->selection());
    if (action) show_filter_action(*action);
  });
}

// Shared by the filter action and by the product step of a reset.
void MainWindow::show_filter_action(const dashboard::DashboardSession::FilterActionResult& action) {
  for (const std::string& line : action.output_lines) std::cout << line << std::endl;
  if (action.pages) {
    dashboard_->show_pages(*action.pages);
    show_rows_shown();
    repaint_now();
  }
  // The session hands over a side panel failure as a stored exception. It is thrown after the
  // pages are shown, so the user still gets the new pages, and it then reaches the wrapper around
  // the calling action.
  if (action.side_panel_failure) std::rethrow_exception(action.side_panel_failure);
  if (action.side_panel) settings_->show_side_panel(*action.side_panel);
}

// The session does the reset from the values the user had set, so the widgets are cleared around
// it in two steps: period and product before the call, category selections after it.
void MainWindow::reset_filters() {
  report_failure_and_go_on("reset_filters", [this] {
    if (!dashboard_->has_filters()) return;
    // Read before the widgets are cleared, or the session would get the emptied period and
    // product.
    dashboard::FilterSelection selection = dashboard_->selection();
    dashboard_->clear_period_and_product();
    const auto reset = session_.reset_filters(selection);
    if (!reset) return;
    dashboard_->clear_category_selections();
    // The product step may have produced pages of its own; they are shown first and then replaced
    // by the pages of the full reset.
    if (reset->product_write) show_filter_action(*reset->product_write);
    show_pages(reset->pages);
    show_rows_shown();
    if (reset->side_panel_failure) std::rethrow_exception(reset->side_panel_failure);
    if (reset->side_panel) settings_->show_side_panel(*reset->side_panel);
  });
}

// Exports the stored results, which may belong to an earlier table than the one loaded now; this
// is why the suggested name and the closing box both use the analysed table's name.
void MainWindow::export_excel() {
  report_failure_and_go_on("export_excel", [this] {
    if (session_.results().empty()) {
      dialogs_.warning(this, "Нет данных", "Сначала выполните анализ.");
      return;
    }
    const QString path = dialogs_.save_file(this, "Сохранить расширенный отчёт",
                                            {{"Excel файл", "*.xlsx"}, {"CSV файл", "*.csv"}},
                                            "xlsx", report_name(analysed_table_root()));
    if (path.isEmpty()) return;

    if (!report_capabilities_.styled_workbook) {
      dialogs_.warning(this, "Установите библиотеку оформления книг (libxlsxwriter)",
                       "Интерактивное содержание отчёта (гиперссылки, оформление) требует "
                       "библиотеку оформления книг libxlsxwriter.\n"
                       "Установка: sudo apt-get install libxlsxwriter-dev\n\n"
                       "Будет создан стандартный отчёт без гиперссылок.");
      // The path is already chosen, so the plain export does not ask again, and it shows its own
      // result box.
      export_plain_report(path);
      return;
    }

    const QString file_name = QFileInfo(path).fileName();
    size_t sheet_count = 0;
    try {
      // The cursor ends with the try block, before either an error box or the success box opens.
      BusyCursor busy;
      sheet_count =
          session_.export_report(file_system_path(path), report_capabilities_).sheet_count;
    } catch (const report::ReportError& e) {
      // A refused write gets a sentence about access rights, other failures the library's text.
      // Anything but a ReportError goes on to the wrapper.
      if (e.kind() == report::ReportFailure::Refused)
        dialogs_.error(this, "Ошибка доступа",
                       "❌ Нет прав для записи файла.\nВозможно, файл открыт в другой программе.");
      else
        dialogs_.error(this, "Ошибка экспорта",
                       QString("❌ Не удалось сохранить файл:\n\n%1").arg(e.what()));
      return;
    }

    log("💾 Расширенный отчёт сохранён: " + file_name);
    dialogs_.information(
        this, "Успешный экспорт",
        QString("✅ Отчёт успешно сохранён!\n\n📄 Файл: %1\n📊 Листов: %2\n📋 Данные: %3\n")
            .arg(file_name)
            .arg(static_cast<qulonglong>(sheet_count))
            .arg(QString::fromStdString(session_.results_table_name())));
    if (!dialogs_.ask_yes_no(this, "Открыть файл", "Хотите открыть сохранённый файл для проверки?"))
      return;
    // The report is saved either way; a desktop without an opener only gets told so.
    if (!dialogs_.open_with_default_application(path))
      dialogs_.warning(this, "Открыть файл",
                       QString("Отчёт сохранён, но открыть его не удалось: %1").arg(path));
  });
}

// The name without its origin or ending, used for the suggested report. For a file, just the last
// ending is dropped: "sales.2024.xlsx" gives "sales.2024".
QString MainWindow::analysed_table_root() const {
  const QString name = QString::fromStdString(session_.results_table_name());
  // "PostgreSQL: sales @ host" gives its database's name.
  static const QString kQuery = "PostgreSQL: ";
  // In "PostgreSQL: sales @ host" the 12 characters of the prefix are cut, and the part before the
  // first " @ " is "sales".
  if (name.startsWith(kQuery)) return name.mid(kQuery.size()).section(" @ ", 0, 0);
  return QFileInfo(name).completeBaseName();
}

void MainWindow::export_plain_report(const QString& path) {
  // A copy, so that dropping the styling for this report does not change what the window knows
  // about the library.
  report::ReportCapabilities plain = report_capabilities_;
  plain.styled_workbook = false;
  try {
    BusyCursor busy;
    session_.export_report(file_system_path(path), plain);
  } catch (const report::ReportError& e) {
    dialogs_.error(this, "Ошибка", QString("Не удалось создать файл: %1").arg(e.what()));
    return;
  }
  dialogs_.information(this, "Экспорт завершён",
                       "Создан отчёт без интерактивных функций.\n"
                       "Для улучшенного экспорта установите библиотеку оформления книг "
                       "libxlsxwriter.");
}

// Encodes the picture in memory first and writes the file afterwards, so a picture that cannot be
// encoded leaves the chosen file untouched.
void MainWindow::save_chart_image(const QImage& image, const QString& title) {
  // A chart title such as "Top / Bottom 5 категорий" is no file name as it stands.
  QString suggested = title;
  // Each character that file systems commonly forbid becomes an underscore: "Top / Bottom 5" is
  // suggested as "Top _ Bottom 5.png".
  for (const QChar bad : QString("/\\:*?\"<>|")) suggested.replace(bad, '_');
  const QString path =
      dialogs_.save_file(this, "Сохранить как PNG…", {{"Изображение PNG", "*.png"}}, "png",
                         suggested.trimmed() + ".png");
  if (path.isEmpty()) return;
  // Saved as the reports are: a file is replaced whole, so a failed save keeps the old one; a
  // pipe or a device is written in place; another user's entry in a shared folder is refused.
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    dialogs_.error(
        this, "Ошибка",
        QString("Не удалось сохранить изображение %1: не удалось закодировать PNG").arg(path));
    return;
  }
  try {
    save_bytes(file_system_path(path),
               std::string_view(png.constData(), static_cast<size_t>(png.size())));
  } catch (const SaveError& e) {
    dialogs_.error(this, "Ошибка", QString("Не удалось сохранить изображение: %1").arg(e.what()));
  }
}

}  // namespace trelmor::desktop
