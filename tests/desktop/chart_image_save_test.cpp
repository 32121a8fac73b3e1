// Saves from the window into pipes: "Сохранить как PNG…" streams the image into a pipe as the
// report export does, and a pipe that nobody reads ends either save with an error box
// instead of holding the window. A save that waits all the same is let go by a late reader,
// so that the test fails instead of hanging.
#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "desktop/dashboard/view/dashboard_view.h"
#include "tests/desktop/app_fixture.h"
#include "tests/support/fifo_peers.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

namespace fs = std::filesystem;

// Opens the pipe for reading after `patience` unless stopped first, so that a writer waiting
// for a reader goes on; everything written is thrown away.
class LateReader {
 public:
  LateReader(fs::path pipe, std::chrono::seconds patience)
      : thread_([this, pipe, patience] {
          const auto until = std::chrono::steady_clock::now() + patience;
          while (!stopped_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (stopped_) return;
          came_ = true;
          const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          char piece[1 << 16];
          while (!stopped_) {
            if (::read(fd, piece, sizeof piece) <= 0)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          ::close(fd);
        }) {}
  ~LateReader() { stop(); }
  // Whether the reader had to come.
  bool stop() {
    stopped_ = true;
    if (thread_.joinable()) thread_.join();
    return came_;
  }

 private:
  std::atomic<bool> stopped_{false};
  std::atomic<bool> came_{false};
  std::thread thread_;
};

void run_small(AppFixture& f) {
  f.load(f.write_file("sales.csv", kSmallSales));
  AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
  AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
  f.click("btn_analyze");
  if (f.session().results().empty()) qFatal("the run left no results");
  f.dialogs.boxes.clear();
}

QImage red_image() {
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(Qt::red);
  return image;
}

dashboard::view::DashboardView* dashboard_view(const AppFixture& f) {
  auto* view = f.window.findChild<dashboard::view::DashboardView*>();
  if (view == nullptr) qFatal("no dashboard view");
  return view;
}

}  // namespace

class ChartImageSave : public QObject {
  Q_OBJECT

 private slots:
  // The image reaches the pipe's reader, and the pipe stays a pipe.
  void a_chart_image_is_streamed_into_a_pipe() {
    AppFixture f;
    run_small(f);
    const fs::path pipe = fs::path(f.folder.filePath("chart.png").toStdString());
    test_support::FifoReader reader(pipe);
    f.dialogs.save_answers << QString::fromStdString(pipe.string());
    emit dashboard_view(f)->save_image_requested(red_image(), "Обзор");
    const std::string got = reader.finish();
    QVERIFY(f.dialogs.boxes.empty());
    QVERIFY(fs::is_fifo(pipe));
    const QImage saved = QImage::fromData(reinterpret_cast<const uchar*>(got.data()),
                                          static_cast<int>(got.size()), "PNG");
    QCOMPARE(saved.size(), QSize(40, 30));
    QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::red));
  }

  void a_pipe_without_reader_ends_the_save_with_a_box_data() {
    QTest::addColumn<bool>("image");
    QTest::newRow("chart image") << true;
    QTest::newRow("report export") << false;
  }

  void a_pipe_without_reader_ends_the_save_with_a_box() {
    QFETCH(bool, image);
    AppFixture f;
    run_small(f);
    const fs::path pipe = fs::path(f.folder.filePath("nobody-reads").toStdString());
    test_support::make_fifo(pipe);
    f.dialogs.save_answers << QString::fromStdString(pipe.string());
    LateReader late(pipe, std::chrono::seconds(20));
    if (image)
      emit dashboard_view(f)->save_image_requested(red_image(), "Обзор");
    else
      f.invoke("export_excel");
    QVERIFY2(!late.stop(), "the save waited for a reader");
    QVERIFY(fs::is_fifo(pipe));
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].kind, QString("error"));
    QVERIFY2(f.dialogs.boxes[0].text.contains(QString::fromStdString(
                 pipe.string() + ": no program reads from this pipe; start its reader first")),
             qPrintable(f.dialogs.boxes[0].text));
  }
};

TRELMOR_QTEST(ChartImageSave);
#include "chart_image_save_test.moc"
