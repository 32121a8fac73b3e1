#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QPoint;

namespace trelmor::dashboard {
struct PlotArea;
}

namespace trelmor::dashboard::view {

// What every drawn chart offers beyond its picture: its title as accessible name and a
// description of what it draws, a frame while it has the keyboard focus, the text of the
// entry under the pointer, and a context menu to save or copy its image.

// Called with the text of the entry under the pointer, or an empty text when it leaves.
using HoverSink = std::function<void(const QString&)>;

// Name and description for assistive tools, from the plot area as drawn. The widget is
// then read as one chart (role Chart, no parts of its own to step through).
void describe_chart(QWidget* chart, const PlotArea& area);

// The Menu key or Shift+F10: the chart's menu is asked for from the keyboard.
bool is_menu_key(const QKeyEvent* event);
// Where a menu asked for from the keyboard opens: the middle of the chart.
QPoint keyboard_menu_position(const QWidget* chart);

// Shows the entry's text at the pointer and keeps it as the widget's tooltip.
void show_hover_text(QWidget* chart, const QString& text);

// The chart as an image, without the focus frame.
QImage chart_image(QWidget* chart);

// "Сохранить как PNG…" (hands the image to `save`) and "Копировать" (to the clipboard).
void run_chart_menu(QWidget* chart, const QPoint& global_position,
                    const std::function<void(const QImage&)>& save);

// A two-pixel frame in the highlight colour over a widget while it has the focus; it lets
// every mouse event through.
class FocusRing : public QWidget {
  Q_OBJECT
 public:
  explicit FocusRing(QWidget* target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* target_;
};

}  // namespace trelmor::dashboard::view
