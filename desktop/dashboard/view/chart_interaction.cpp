/*
 * Gives a chart widget its accessible identity, hover text, image menu and focus frame, whatever
 * its widget class. describe_chart marks the widget with a property, and the accessibility factory
 * answers only for widgets so marked. The menu takes its picture through chart_image, which looks
 * for the FocusRing among the chart's direct children and hides it for the moment of the grab.
 */
#include "desktop/dashboard/view/chart_interaction.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include "desktop/dashboard/model/chart_texts.h"
#include "desktop/dashboard/view/markup_free.h"

namespace trelmor::dashboard::view {

namespace {

constexpr const char* kChartProperty = "trelmor_chart";

// A chart as assistive tools see it: one named, described element of role Chart. The
// widgets it is drawn with inside (a view's viewport, the focus frame) are not parts a
// reader could use.
class AccessibleChart : public QAccessibleWidget {
 public:
  explicit AccessibleChart(QWidget* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* chart_interface(const QString&, QObject* object) {
  // Qt can ask about objects of any kind here; a null answer leaves an unmarked one to the other
  // factories.
  if (object == nullptr || !object->isWidgetType() || !object->property(kChartProperty).toBool())
    return nullptr;
  return new AccessibleChart(static_cast<QWidget*>(object));
}

}  // namespace

void describe_chart(QWidget* chart, const PlotArea& area) {
  // The static initialiser runs once, so the factory is installed with the first chart and not
  // again for later ones.
  static const bool installed = [] {
    QAccessible::installFactory(chart_interface);
    return true;
  }();
  (void)installed;
  // The mark is set before the name: a name change can make Qt ask for the interface, and Qt keeps
  // the one it first gets for an object.
  chart->setProperty(kChartProperty, true);
  const std::string name = area.title.empty() ? area.centre_text : area.title;
  chart->setAccessibleName(QString::fromStdString(name));
  chart->setAccessibleDescription(QString::fromStdString(area_description(area)));
}

bool is_menu_key(const QKeyEvent* event) {
  return event->key() == Qt::Key_Menu ||
         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

QPoint keyboard_menu_position(const QWidget* chart) {
  return chart->mapToGlobal(chart->rect().center());
}

void show_hover_text(QWidget* chart, const QString& text) {
  const QString shown = plain_tooltip(text);
  chart->setToolTip(shown);
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(QCursor::pos(), shown, chart);
}

QImage chart_image(QWidget* chart) {
  FocusRing* ring = chart->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
  const bool ring_shown = ring != nullptr && ring->isVisible();
  // grab() draws child widgets too, so a visible ring would end up in the image. It is shown again
  // only if it was visible before.
  if (ring_shown) ring->hide();
  const QImage image = chart->grab().toImage();
  if (ring_shown) ring->show();
  return image;
}

void run_chart_menu(QWidget* chart, const QPoint& global_position,
                    const std::function<void(const QImage&)>& save) {
  QMenu menu(chart);
  menu.setObjectName("chart_menu");
  QAction* save_action = menu.addAction("Сохранить как PNG…");
  QAction* copy_action = menu.addAction("Копировать");
  save_action->setEnabled(static_cast<bool>(save));
  // exec() returns once the menu is closed, with null when nothing was chosen; null matches
  // neither action, so no image is made.
  const QAction* chosen = menu.exec(global_position);
  if (chosen == save_action && save) save(chart_image(chart));
  if (chosen == copy_action) QApplication::clipboard()->setImage(chart_image(chart));
}

// The ring is a child of its target, so it is deleted with it and its geometry is in the target's
// own coordinates. Its first visibility is read from the target, which may already have the focus.
FocusRing::FocusRing(QWidget* target) : QWidget(target), target_(target) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(target->rect());
  setVisible(target->hasFocus());
  target->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_) {
    if (event->type() == QEvent::Resize) setGeometry(target_->rect());
    if (event->type() == QEvent::FocusIn) {
      setGeometry(target_->rect());
      // Children added after the ring would otherwise cover it.
      raise();
      show();
    }
    if (event->type() == QEvent::FocusOut) hide();
  }
  return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  // The pen is centred on its path, so insetting by one keeps both pixels inside: at width 100 the
  // sides run at 1 and 99 and cover 0 to 2 and 98 to 100.
  painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace trelmor::dashboard::view
