/*
 * Runs a database query on a worker thread while a local event loop keeps the progress box alive.
 * The two sides share an atomic row count, a cancel object and the slots for the result or the
 * exception. The worker ends the loop when it is done, and the outcome is read only after the
 * join.
 */
#include "desktop/intake/query_reading.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include "common/text/number_text.h"

namespace trelmor::desktop {

namespace {

QString rows_text(uint64_t rows) {
  return QString("Выполняется запрос…\nПолучено строк: %1")
      .arg(QString::fromStdString(format_thousands_commas(rows)));
}

}  // namespace

PostgresTable read_query_with_progress(QWidget* parent, const PostgresQuery& query,
                                       const std::string& password) {
  PostgresCancel cancel;
  std::atomic<uint64_t> rows{0};
  PostgresReadOptions options;
  options.password = password;
  options.cancel = &cancel;
  // Only stores the number; widgets belong to the GUI thread, where the ticker below shows it.
  options.progress = [&rows](uint64_t received) { rows.store(received); };

  // The range 0 to 0 gives a busy indicator, as the total number of rows is not known.
  QProgressDialog progress(rows_text(0), "Отмена", 0, 0, parent);
  progress.setObjectName("query_progress");
  progress.setWindowTitle("Из базы данных");
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  // The box stays up, taking the window's input, until the read has ended.
  QObject::disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);
  QObject::connect(&progress, &QProgressDialog::canceled, [&cancel, &progress] {
    cancel.cancel();
    progress.setLabelText("Запрос отменяется…");
  });
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    // Without this test the next tick would overwrite the text about cancelling.
    if (!cancel.cancelled()) progress.setLabelText(rows_text(rows.load()));
  });
  ticker.start(100);
  progress.show();

  QEventLoop loop;
  std::optional<PostgresTable> result;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      result = read_postgres_query(query, options);
    } catch (...) {
      // An exception leaving the thread function would end the program, so it is carried over to
      // the caller's thread.
      failure = std::current_exception();
    }
    // Queued, so that a read finishing before exec() starts still ends the loop; a direct quit()
    // would be lost then.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  ticker.stop();
  progress.hide();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

}  // namespace trelmor::desktop
