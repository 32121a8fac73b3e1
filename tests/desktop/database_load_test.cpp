// Loading the rows of a query from the test server into the window.
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>

#include "desktop/intake/database_dialog.h"
#include "tests/desktop/app_fixture.h"
#include "tests/postgres/test_server.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

// Drives the loading of a database query through the window with scripted dialogs in place of a
// user. A test queues its answers first, then clicks btn_load_query, and afterwards reads the
// working table, the status label and the boxes that were recorded. Tests about cancelling or
// failing mostly load a two-row file beforehand and check that it survives. Each case builds its
// own AppFixture, so answers and boxes never carry over from one to another. The test server has
// to be running with its 150-row sales table.
const char* const kSalesColumns[] = {"Дата", "Категория",  "Регион",       "Товар",
                                     "Цена", "Количество", "Себестоимость"};

// Loads a small file first, so that a failed query has something to leave alone.
void load_small_file(AppFixture& f) {
  // Later checks rely on this content: two rows, with "Товар" as the first column.
  f.load(f.write_file("small.csv", "Товар,Сумма\nа,1\nб,2\n"));
  QCOMPARE(f.session().working_table()->row_count(), size_t{2});
}

// Returned by value, so a text saved before a load stays the old one when the label changes.
QString status(const AppFixture& f) { return f.find<QLabel>("lbl_status")->text(); }

}  // namespace

class DatabaseLoad : public QObject {
  Q_OBJECT

 private slots:
  // The dialog gives what was typed, and loads nothing without a query.
  void the_dialog_needs_a_query() {
    // The empty second value is the query, so the button has to start disabled.
    DatabaseDialog dialog(nullptr, {"service=old", ""});
    auto* load = control<QPushButton>(dialog, "btn_db_load");
    QCOMPARE(load->text(), QString("Загрузить"));
    QVERIFY(!load->isEnabled());
    // Blanks and line breaks alone count as no query.
    control<QPlainTextEdit>(dialog, "db_query")->setPlainText("  \n ");
    QVERIFY(!load->isEnabled());
    control<QPlainTextEdit>(dialog, "db_query")->setPlainText("SELECT 1\nFROM t");
    QVERIFY(load->isEnabled());
    // The blanks around the connection are trimmed off, while the line break inside the query is
    // kept.
    control<QLineEdit>(dialog, "db_connection")->setText(" host=db dbname=sales ");
    const PostgresQuery query = dialog.query();
    QCOMPARE(query.connection, std::string("host=db dbname=sales"));
    QCOMPARE(query.sql, std::string("SELECT 1\nFROM t"));
    // On screen, a click of the mouse on "Загрузить" accepts it.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Saving the picture does not create folders, so the path is made first; mkpath also succeeds
    // when it exists.
    QDir().mkpath(TRELMOR_SCREENSHOT_DIR);
    QVERIFY(dialog.grab().save(QString(TRELMOR_SCREENSHOT_DIR) + "/database-dialog.png"));
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void a_query_loads_as_a_file_does() {
    AppFixture f;
    f.dialogs.database_answers << PostgresQuery{test_server::connection(), "SELECT * FROM sales"};
    f.click("btn_load_query");
    const Table* table = f.session().working_table();
    QVERIFY(table != nullptr);
    QCOMPARE(table->row_count(), size_t{150});
    // Only the start and the end of the status are compared, so the test does not depend on the
    // full path after the slash.
    QVERIFY(status(f).startsWith("PostgreSQL: sales @ /"));
    QVERIFY2(status(f).endsWith(" | 150 строк"), qPrintable(status(f)));
    QVERIFY(f.find<QLabel>("lbl_status")->styleSheet().contains("green"));
    auto* picker = f.find<QComboBox>("combo_cat");
    QCOMPARE(picker->count(), 7);
    for (int i = 0; i < 7; ++i) QCOMPARE(picker->itemText(i), QString(kSalesColumns[i]));
    QVERIFY(f.find<QPushButton>("btn_check")->isEnabled());
    QVERIFY(f.find<QPushButton>("btn_analyze")->isEnabled());
    // One price is NULL: the same notice as for a file with an empty cell.
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].title, QString("Предупреждение"));
  }

  void cancelling_the_dialog_changes_nothing() {
    AppFixture f;
    load_small_file(f);
    const QString before = status(f);
    // No database answer is queued, which the scripted dialog treats as cancelling.
    f.click("btn_load_query");
    QCOMPARE(status(f), before);
    QCOMPARE(f.session().working_table()->row_count(), size_t{2});
    QVERIFY(f.dialogs.boxes.empty());
  }

  void failures_show_the_servers_message_and_change_nothing() {
    // Three stages of failure: SQL the server cannot parse, a statement PostgreSQL accepts but
    // which yields no columns, and a connection that is never made. The last one needs port 1 to
    // have no listener.
    const struct {
      PostgresQuery query;
      const char* message;
    } cases[] = {
        {{test_server::connection(), "SELEC 1"}, "syntax error"},
        {{test_server::connection(), "SELECT FROM sales"}, "the query returns no columns"},
        {{"host=127.0.0.1 port=1", "SELECT 1"}, "Connection refused"},
    };
    for (const auto& c : cases) {
      AppFixture f;
      load_small_file(f);
      const QString before = status(f);
      f.dialogs.database_answers << c.query;
      f.click("btn_load_query");
      QCOMPARE(f.dialogs.boxes.size(), size_t{1});
      QCOMPARE(f.dialogs.boxes[0].kind, QString("error"));
      QCOMPARE(f.dialogs.boxes[0].title, QString("Ошибка"));
      QVERIFY2(f.dialogs.boxes[0].text.contains(c.message), qPrintable(f.dialogs.boxes[0].text));
      QCOMPARE(status(f), before);
      QCOMPARE(f.session().working_table()->row_count(), size_t{2});
      // The sales table would put "Дата" first, so "Товар" shows that the pickers still list the
      // file's columns.
      QCOMPARE(f.find<QComboBox>("combo_cat")->itemText(0), QString("Товар"));
    }
  }

  void the_password_is_asked_for_and_never_shown() {
    const QString password = QString::fromStdString(test_server::analyst_password());
    const QString wrong = "wrong-" + password;
    // This connection leads to the password question; the tests that use connection() queue no
    // password and load without one.
    const PostgresQuery query{test_server::tcp_connection(), "SELECT \"Товар\" FROM sales"};
    {
      AppFixture f;
      f.dialogs.database_answers << query;
      f.dialogs.password_answers << password;
      f.click("btn_load_query");
      QCOMPARE(f.session().working_table()->row_count(), size_t{150});
      // The password question is itself recorded as a box, so a successful load leaves exactly
      // one.
      QCOMPARE(f.dialogs.boxes.size(), size_t{1});
      QCOMPARE(f.dialogs.boxes[0].kind, QString("password"));
    }
    {
      AppFixture f;
      f.dialogs.database_answers << query;
      f.dialogs.password_answers << wrong;
      f.click("btn_load_query");
      QVERIFY(f.session().working_table() == nullptr);
      // The question and then the error: a wrong password is not followed by a second question.
      QCOMPARE(f.dialogs.boxes.size(), size_t{2});
      QCOMPARE(f.dialogs.boxes[1].title, QString("Ошибка"));
      QVERIFY(f.dialogs.boxes[1].text.contains("password authentication failed"));
      for (const ShownBox& box : f.dialogs.boxes) QVERIFY(!box.text.contains(wrong));
      QCOMPARE(status(f), QString("Файл не выбран"));
    }
    {
      // Cancelling the password box ends the load without a box of its own.
      AppFixture f;
      f.dialogs.database_answers << query;
      f.click("btn_load_query");
      QVERIFY(f.session().working_table() == nullptr);
      QCOMPARE(f.dialogs.boxes.size(), size_t{1});
      QCOMPARE(f.dialogs.boxes[0].kind, QString("password"));
    }
  }

  void cancel_stops_a_long_query() {
    AppFixture f;
    load_small_file(f);
    f.dialogs.database_answers << PostgresQuery{test_server::connection(), "SELECT pg_sleep(30)"};
    bool pressed = false;
    // The timer is set before the click because the click returns only when the load has ended; it
    // fires from the event loop that runs meanwhile. Half a second leaves time for the progress
    // dialog to appear.
    QTimer::singleShot(500, [&] {
      auto* progress = f.window.findChild<QProgressDialog*>("query_progress");
      // Returning early leaves pressed false, so the test fails below once the load is over.
      if (progress == nullptr || !progress->isVisible()) return;
      auto* button = progress->findChild<QPushButton*>();
      if (button == nullptr || button->text() != "Отмена") return;
      pressed = true;
      button->click();
    });
    QElapsedTimer took;
    took.start();
    f.click("btn_load_query");
    // Tells a load stopped by the button from one that ended early for another reason.
    QVERIFY(pressed);
    // Well before the 30 seconds the query would take.
    QVERIFY(took.elapsed() < 20'000);
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].title, QString("Ошибка"));
    QVERIFY2(f.dialogs.boxes[0].text.contains("cancelled"), qPrintable(f.dialogs.boxes[0].text));
    QCOMPARE(f.session().working_table()->row_count(), size_t{2});
  }
};

// The class is defined in a .cpp file, so its moc output is included below; without it the members
// declared by Q_OBJECT would have no definitions.
TRELMOR_QTEST(DatabaseLoad);
#include "database_load_test.moc"
