// The window's own road with the generated 1,000,000-row table, on the offscreen platform:
// from the load press to the status label, the data check and the repair with "mean" and
// "abs", and from the analyse press to the dashboard and side panel with every role and option
// on; then a filter action with a period and one category, and a reset. Prints the times, the log
// repaints during the run and the peak memory. Then a filter panel with 100,000 values in each list
// and in the product box: its build, the product box's drop-down opening, and a choice far down the
// list.
//   bench_gui_flow [--window-only] [SALES.csv]   (default: $TRELMOR_BENCH_DATA/sales_1m.csv)
// --window-only leaves out the headless comparison (which loads and runs the file again).
// With TRELMOR_BENCH_MEMORY=1 each window step is followed by its memory line: resident now,
// the peak so far (the step that raises it is the one to look at) and the heap in use, its
// mapped blocks included.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "common/io/xls_reader_mode.h"
#include "common/memory/large_buffers.h"
#include "desktop/analysis/analysis_run.h"
#include "desktop/app/main_window.h"
#include "desktop/app/settings_tab.h"
#include "desktop/dashboard/model/dashboard_filters.h"
#include "desktop/dashboard/view/filter_panel_view.h"
#include "desktop/intake/data_check_dialog.h"
#include "desktop/workbench/workbench_session.h"
#include "tests/desktop/app_fixture.h"
#include "tests/desktop/scripted_dialogs.h"

using namespace trelmor::desktop;
using trelmor::workbench::MissingRepair;
using trelmor::workbench::NegativeRepair;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

void choose(QComboBox* picker, const char* column) {
  picker->setCurrentIndex(picker->findText(QString::fromUtf8(column)));
}

// CPU time of the process, worker threads included: steadier than the wall clock when other
// work shares the machine.
double process_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// CPU time of this thread: the drop-down's opening waits on its animation, which costs no work.
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// A filter panel whose lists and product box each offer `count` values.
void time_large_filter_panel(size_t count) {
  trelmor::dashboard::FilterEntries entries;
  for (size_t i = 0; i < count; ++i) {
    std::string text = "Товар " + std::to_string(100000 + i);
    entries.values.emplace_back(text);
    entries.texts.push_back(std::move(text));
  }
  trelmor::dashboard::FilterPanelModel model;
  model.period = true;
  model.categories = entries;
  model.categories2 = entries;
  model.products = entries;
  model.category_label = "Категория:";
  model.category2_label = "Регион:";

  QWidget host;
  host.resize(1200, 300);
  host.show();
  auto start = Clock::now();
  double cpu = thread_cpu_ms();
  auto* panel = new trelmor::dashboard::view::FilterPanelView(model, &host);
  panel->show();
  QCoreApplication::processEvents();
  std::printf("filter panel, %zu values each: %6.1f ms  (build and first paint, cpu %.1f ms)\n",
              count, ms_since(start), thread_cpu_ms() - cpu);

  QComboBox* box = panel->product_box();
  start = Clock::now();
  cpu = thread_cpu_ms();
  box->showPopup();
  QCoreApplication::processEvents();
  std::printf("product box drop-down open:   %8.1f ms  (cpu %.1f ms)\n", ms_since(start),
              thread_cpu_ms() - cpu);
  const int last = box->count() - 1;
  start = Clock::now();
  box->view()->setCurrentIndex(box->model()->index(last, 0));
  QTest::keyClick(box->view(), Qt::Key_Return);
  QCoreApplication::processEvents();
  const auto chosen = panel->selection().product;
  std::printf("choose the last product:      %8.1f ms  (%s)\n", ms_since(start),
              chosen ? std::get<std::string>(*chosen).c_str() : "none");

  QListView* list = panel->category_list();
  start = Clock::now();
  list->scrollToBottom();
  list->selectionModel()->select(list->model()->index(last - 1, 0),
                                 QItemSelectionModel::ClearAndSelect);
  QCoreApplication::processEvents();
  std::printf("list: scroll to end, select:  %8.1f ms  (%zu selected)\n", ms_since(start),
              panel->selection().categories.size());
}

void print_memory(const char* step) {
  if (qEnvironmentVariableIntValue("TRELMOR_BENCH_MEMORY") != 1) return;
  double rss_kib = 0, peak_kib = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      std::sscanf(line, "VmRSS: %lf", &rss_kib);
      std::sscanf(line, "VmHWM: %lf", &peak_kib);
    }
    std::fclose(status);
  }
  const struct mallinfo2 heap = mallinfo2();
  std::printf("  memory after %-15s %7.1f MiB, peak so far %7.1f MiB, heap in use %7.1f MiB\n",
              step, rss_kib / 1024, peak_kib / 1024,
              static_cast<double>(heap.uordblks + heap.hblkhd) / (1 << 20));
}

}  // namespace

int main(int argc, char** argv) {
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  std::string path;
  bool window_only = false;
  if (argc > 1 && std::string(argv[1]) == "--window-only") {
    window_only = true;
    --argc;
    ++argv;
  }
  if (argc > 1) {
    path = argv[1];
  } else if (const char* data = std::getenv("TRELMOR_BENCH_DATA")) {
    path = std::string(data) + "/sales_1m.csv";
  } else {
    std::fprintf(stderr, "usage: %s SALES.csv (or set TRELMOR_BENCH_DATA)\n", argv[0]);
    return 2;
  }
  // As the program does at its start.
  trelmor::keep_large_buffers_for_reuse();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  QApplication application(qt_argc, argv);

  ScriptedDialogs dialogs;
  MainWindow window(dialogs);
  const trelmor::workbench::WorkbenchSession& session = window.session();
  window.resize(1200, 900);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;

  dialogs.open_answers << QString::fromStdString(path);
  auto start = Clock::now();
  QTest::mouseClick(control<QPushButton>(window, "btn_load"), Qt::LeftButton);
  const double load_ms = ms_since(start);
  print_memory("load");
  if (!session.working_table()) {
    std::fprintf(stderr, "load failed: %s\n",
                 dialogs.boxes.empty() ? "?" : qPrintable(dialogs.boxes.back().text));
    return 1;
  }
  std::printf("load press -> status label: %8.1f ms  (%s)\n", load_ms,
              qPrintable(control<QLabel>(window, "lbl_status")->text()));

  start = Clock::now();
  QTest::mouseClick(control<QPushButton>(window, "btn_check"), Qt::LeftButton);
  const double check_ms = ms_since(start);
  auto* dialog = window.findChild<DataCheckDialog*>();
  QTest::mouseClick(control<QRadioButton>(*dialog, "nan_mean"), Qt::LeftButton);
  QTest::mouseClick(control<QRadioButton>(*dialog, "neg_abs"), Qt::LeftButton);
  start = Clock::now();
  QTest::mouseClick(control<QPushButton>(*dialog, "btn_apply"), Qt::LeftButton);
  const double repair_ms = ms_since(start);
  print_memory("check, repair");
  std::printf("check press -> report shown:  %8.1f ms\n", check_ms);
  std::printf("repair (mean, abs):           %8.1f ms  (%s)\n", repair_ms,
              qPrintable(dialogs.boxes.back().text.section('\n', 1)));

  QTest::mouseClick(control<QRadioButton>(window, "radio_calc"), Qt::LeftButton);
  choose(control<QComboBox>(window, "combo_cat"), "Категория");
  choose(control<QComboBox>(window, "combo_cat2"), "Регион");
  choose(control<QComboBox>(window, "combo_label"), "Товар");
  choose(control<QComboBox>(window, "combo_date"), "Дата");
  choose(control<QComboBox>(window, "combo_cost"), "Себестоимость");
  choose(control<QComboBox>(window, "combo_param1"), "Цена");
  choose(control<QComboBox>(window, "combo_param2"), "Количество");
  auto* log_pane = control<QPlainTextEdit>(window, "txt_log");
  PaintCounter counter;
  log_pane->viewport()->installEventFilter(&counter);
  // When each log line lands: the dashboard's build runs between the run's last line and its
  // own, the side panel after it.
  std::vector<Clock::time_point> line_times;
  QObject::connect(log_pane, &QPlainTextEdit::blockCountChanged,
                   [&line_times](int) { line_times.push_back(Clock::now()); });
  start = Clock::now();
  double cpu = process_cpu_ms();
  QTest::mouseClick(control<QPushButton>(window, "btn_analyze"), Qt::LeftButton);
  const double run_ms = ms_since(start);
  const auto run_end = Clock::now();
  print_memory("run");
  auto* pages = control<QTabWidget>(window, "dashboard_nb");
  std::printf(
      "analyse press -> last line:   %8.1f ms  (%d log lines, %d log repaints, %d pages, cpu "
      "%.1f ms)\n",
      run_ms, log_pane->blockCount() - 1, counter.paints, pages->count(), process_cpu_ms() - cpu);

  if (line_times.size() >= 2) {
    const auto built = line_times.back();
    std::printf("build_dashboard:              %8.1f ms  (from the run's last log line)\n",
                std::chrono::duration<double, std::milli>(built - line_times.end()[-2]).count());
    std::printf("side panel refresh:           %8.1f ms\n",
                std::chrono::duration<double, std::milli>(run_end - built).count());
  }

  // A typed period start, then a click on the first category runs the filter action.
  control<QLineEdit>(window, "filter_date_from")->setText("2024-01-01");
  auto* categories = control<QListView>(window, "category_listbox");
  start = Clock::now();
  cpu = process_cpu_ms();
  categories->selectionModel()->select(categories->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect);
  const double filter_ms = ms_since(start);
  print_memory("filter action");
  std::printf("filter action (period, 1 cat): %7.1f ms  (%zu of %zu rows, %d pages, cpu %.1f ms)\n",
              filter_ms, session.working_table()->row_count(),
              session.dashboard()->snapshot().row_count(), pages->count(), process_cpu_ms() - cpu);
  QPushButton* reset = nullptr;
  for (QPushButton* button :
       control<trelmor::dashboard::view::FilterPanelView>(window, "filter_panel")
           ->findChildren<QPushButton*>())
    reset = button;
  start = Clock::now();
  cpu = process_cpu_ms();
  QTest::mouseClick(reset, Qt::LeftButton);
  print_memory("reset");
  std::printf("reset:                        %8.1f ms  (%zu rows, cpu %.1f ms)\n", ms_since(start),
              session.working_table()->row_count(), process_cpu_ms() - cpu);

  // A product chosen in the product box runs the filter action.
  auto* products = control<QComboBox>(window, "filter_product");
  products->setCurrentIndex(1);
  start = Clock::now();
  cpu = process_cpu_ms();
  emit products->activated(1);
  print_memory("product filter");
  std::printf(
      "filter action (1 product):    %8.1f ms  (%zu rows, %d products offered, cpu %.1f ms)\n",
      ms_since(start), session.working_table()->row_count(), products->count() - 1,
      process_cpu_ms() - cpu);
  products->setCurrentIndex(0);
  start = Clock::now();
  cpu = process_cpu_ms();
  emit products->activated(0);
  print_memory("all products");
  std::printf("filter action (all products): %8.1f ms  (%zu rows, cpu %.1f ms)\n", ms_since(start),
              session.working_table()->row_count(), process_cpu_ms() - cpu);

  time_large_filter_panel(100'000);
  if (window_only) {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory:                  %8.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
  }

  // The same steps on a session without the window, in the same process and under the same
  // machine load, so that the window's own share can be told apart from a busy machine.
  trelmor::workbench::WorkbenchSession headless;
  start = Clock::now();
  headless.load(path);
  std::printf("headless load:                %8.1f ms\n", ms_since(start));
  start = Clock::now();
  headless.repair(MissingRepair::Mean, NegativeRepair::Abs);
  std::printf("headless repair:              %8.1f ms\n", ms_since(start));
  const trelmor::analysis::AnalysisRequest request =
      control<SettingsTab>(window, "frame_main")->request();
  start = Clock::now();
  const auto result = headless.run(request, [](const std::string&) {});
  std::printf("headless run:                 %8.1f ms\n", ms_since(start));
  const auto& outcome = std::get<trelmor::analysis::AnalysisOutcome>(result);
  start = Clock::now();
  cpu = process_cpu_ms();
  headless.build_dashboard(outcome.roles);
  headless.dashboard_pages(outcome.statistics);
  headless.refresh_side_panel();
  std::printf("headless dashboard and side panel: %4.1f ms  (cpu %.1f ms)\n", ms_since(start),
              process_cpu_ms() - cpu);

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory:                  %8.1f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
