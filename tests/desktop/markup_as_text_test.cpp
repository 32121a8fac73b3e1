// Texts from a data file or its name are shown as written wherever the window shows them:
// markup in a category, a column or a file name is never laid out.
#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QTabWidget>

#include "desktop/dashboard/view/filter_panel_view.h"
#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

const QString kBold = "<b>Жирная</b>";
const QString kImage = "<img src=\"/etc/hostname\" width=40000 height=40000>";

// Two categories of markup, one of them thousands of nested tables deep, a second category
// column whose name is markup, and a date.
QByteArray marked_up_sales() {
  QString deep;
  for (int i = 0; i < 3000; ++i) deep += "<table><tr><td>";
  QByteArray csv = "Дата,Категория,<u>Регион</u>,Товар,Сумма\n";
  const QStringList categories = {kBold, kImage, deep};
  for (int i = 0; i < 9; ++i)
    csv += QString("2024-0%1-10,\"%2\",\"%3\",P%4,%5\n")
               .arg(1 + i % 3)
               .arg(QString(categories[i % 3]).replace("\"", "\"\""), kBold)
               .arg(i)
               .arg(10 * (i + 1))
               .toUtf8();
  return csv;
}

}  // namespace

class MarkupAsText : public QObject {
  Q_OBJECT

 private slots:
  void markup_from_the_data_is_shown_as_written() {
    AppFixture f;
    f.window.resize(1366, 768);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const QString file = "<font color=red size=6><b>x.csv";
    f.load(f.write_file(file, marked_up_sales()));
    auto* status = f.find<QLabel>("lbl_status");
    QCOMPARE(status->textFormat(), Qt::PlainText);
    QVERIFY(status->text().startsWith(file + " | "));

    AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
    AppFixture::choose(f.find<QComboBox>("combo_cat2"), "<u>Регион</u>");
    AppFixture::choose(f.find<QComboBox>("combo_label"), "Товар");
    AppFixture::choose(f.find<QComboBox>("combo_date"), "Дата");
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
    f.click("btn_analyze");
    // The deep category reached the dashboard without taking the program down.
    QCOMPARE(f.log_lines().last(), QString("Дашборд успешно построен! 📊"));
    f.find<QTabWidget>("notebook")->setCurrentIndex(1);

    // Every label that shows data is plain text.
    for (QLabel* label : f.window.findChildren<QLabel*>())
      if (label->text().contains("<u>") || label->text().contains("<b>"))
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text().left(80)));
    // Category axes, chart titles and legends get the names escaped; drawn, they read as
    // written.
    const auto* pages = f.find<QTabWidget>("dashboard_nb");
    int axes = 0;
    for (int p = 0; p < pages->count(); ++p)
      for (const QChartView* view : pages->widget(p)->findChildren<QChartView*>()) {
        QChart* chart = view->chart();
        QVERIFY2(!chart->title().contains('<'), qPrintable(chart->title()));
        for (QAbstractAxis* axis : chart->axes())
          if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
            ++axes;
            for (const QString& c : categories->categories())
              QVERIFY2(!c.contains('<'), qPrintable(c.left(80)));
          }
      }
    QVERIFY(axes > 0);
    // A bar's hover text is a tooltip that shows the name as written.
    bool escaped_tooltip = false;
    for (int p = 0; p < pages->count(); ++p)
      for (QChartView* view : pages->widget(p)->findChildren<QChartView*>())
        for (QAbstractSeries* series : view->chart()->series())
          if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
            for (QBarSet* set : bars->barSets())
              for (int i = 0; i < set->count(); ++i) {
                emit set->hovered(true, i);
                for (QWidget* w : pages->widget(p)->findChildren<QWidget*>())
                  escaped_tooltip = escaped_tooltip || w->toolTip().contains("&lt;b&gt;Жирная");
              }
    QVERIFY(escaped_tooltip);
  }
};

TRELMOR_QTEST(MarkupAsText);
#include "markup_as_text_test.moc"
