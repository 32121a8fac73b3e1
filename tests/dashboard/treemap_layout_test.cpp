/*
 * Checks a treemap layout by its geometry rather than by fixed coordinates, and the colours
 * sampled for its categories. Each data row goes through squarify, and the rectangles must keep
 * the order of the values, share the box area in proportion, stay inside the box and not overlap.
 * Together these mean the box is filled without gaps, up to rounding.
 */
#include <QTest>
#include <algorithm>
#include <stdexcept>

#include "desktop/dashboard/model/treemap_layout.h"
#include "tests/support/qtest_registry.h"

using trelmor::dashboard::set3_colours;
using trelmor::dashboard::squarify;
using trelmor::dashboard::TreemapRect;

// Lets a vector of doubles serve as a test data column. It specialises a Qt template, so it stands
// outside any namespace and ahead of its first use.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Rectangles that lie apart give a negative extent. Both signs are tested because two negative
// extents would multiply to a positive area.
double overlap(const TreemapRect& a, const TreemapRect& b) {
  const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

class TreemapLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void rectangles_data() {
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("one") << std::vector<double>{5} << 100.0 << 100.0;
    QTest::newRow("paper example") << std::vector<double>{6, 6, 4, 3, 2, 2, 1} << 6.0 << 4.0;
    QTest::newRow("ascending") << std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8} << 100.0 << 100.0;
    // Each 1 gets about 0.01 of the 10000 area, still well above the 1e-5 tolerance.
    QTest::newRow("one giant") << std::vector<double>{1e6, 1, 1, 1} << 100.0 << 100.0;
    QTest::newRow("tall box") << std::vector<double>{3, 1, 4, 1, 5, 9, 2, 6} << 10.0 << 300.0;
    QTest::newRow("tiny values") << std::vector<double>{1e-9, 3e-9, 2e-9} << 100.0 << 100.0;
  }
  void rectangles() {
    QFETCH(std::vector<double>, values);
    QFETCH(double, width);
    QFETCH(double, height);
    // The origin is off zero so that a layout ignoring the box position fails the bounds checks.
    const TreemapRect box{3, 7, width, height};
    const std::vector<TreemapRect> rects = squarify(values, box);
    QCOMPARE(rects.size(), values.size());
    double total = 0;
    for (double v : values) total += v;
    // The area tolerance grows with the box, as rounding errors do.
    const double box_area = width * height, eps = box_area * 1e-9;
    for (size_t i = 0; i < rects.size(); ++i) {
      const TreemapRect& r = rects[i];
      // Table order: rectangle i has the area of value i.
      QVERIFY2(std::abs(r.width * r.height - values[i] / total * box_area) <= eps,
               qPrintable(QString("area of %1").arg(i)));
      QVERIFY(r.width > 0 && r.height > 0);
      QVERIFY(r.x >= box.x - 1e-9 && r.y >= box.y - 1e-9);
      QVERIFY(r.x + r.width <= box.x + width + 1e-9);
      QVERIFY(r.y + r.height <= box.y + height + 1e-9);
      for (size_t j = 0; j < i; ++j) QVERIFY(overlap(r, rects[j]) <= eps);
    }
  }
  void squarer_than_slicing() {
    // The paper's example: no rectangle thinner than 1:3 (slicing gives 1:24).
    for (const TreemapRect& r : squarify({6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4}))
      QVERIFY(std::max(r.width / r.height, r.height / r.width) < 3);
  }
  void refused_values() {
    // Besides zero, negative, NaN and infinite values, the last pair is refused although each is
    // finite: their sum overflows a double.
    for (const std::vector<double>& bad :
         std::vector<std::vector<double>>{{1, 0}, {1, -2}, {NAN}, {INFINITY}, {1e308, 1e308}})
      QVERIFY_THROWS_EXCEPTION(std::invalid_argument, squarify(bad, {0, 0, 1, 1}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, squarify({1}, {0, 0, 0, 1}));
    // No values is a valid input and gives no rectangles, unlike a box of zero width.
    QVERIFY(squarify({}, {0, 0, 1, 1}).empty());
  }
  // The expected colours fit position p = i / (n - 1) times 12, cut to a whole number and capped
  // at 11. For n = 5, p = .25 gives 3 and p = 1 gives 12, capped to 11. One category has no such
  // step and takes the first colour.
  void set3_sampling() {
    QCOMPARE(set3_colours(1), std::vector<std::string>{"#8dd3c7"});
    QCOMPARE(set3_colours(2), (std::vector<std::string>{"#8dd3c7", "#ffed6f"}));
    // p = 0, .25, .5, .75, 1 -> colours 0, 3, 6, 9, 11.
    QCOMPARE(set3_colours(5),
             (std::vector<std::string>{"#8dd3c7", "#fb8072", "#b3de69", "#bc80bd", "#ffed6f"}));
    const std::vector<std::string> twelve = set3_colours(12);
    QCOMPARE(twelve.front(), std::string("#8dd3c7"));
    QCOMPARE(twelve[10], std::string("#ccebc5"));
    QCOMPARE(twelve[11], std::string("#ffed6f"));
    // More categories than colours repeat neighbours.
    const std::vector<std::string> many = set3_colours(30);
    // 1 / 29 * 12 is about 0.41, so the second entry still gets colour 0.
    QCOMPARE(many[1], std::string("#8dd3c7"));
    QCOMPARE(many[29], std::string("#ffed6f"));
  }
};

TRELMOR_QTEST(TreemapLayoutTest);
#include "treemap_layout_test.moc"
