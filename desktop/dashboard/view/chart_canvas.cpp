#include "desktop/dashboard/view/chart_canvas.h"

#include <QContextMenuEvent>

#include "desktop/dashboard/view/chart_interaction.h"
#include "desktop/dashboard/view/figure_widget.h"

namespace trelmor::dashboard::view {

ChartCanvas::ChartCanvas(const PlotArea& area, QWidget* parent)
    // Built with its chart: a view made without one makes a default chart of its own,
    // which setChart() would release and leave behind.
    : QChartView(build_chart(area, [this](const QString& text) { show_hover_text(this, text); }),
                 parent),
      title_(QString::fromStdString(area.title)) {
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  setBackgroundBrush(Qt::white);
  setFocusPolicy(Qt::StrongFocus);
  describe_chart(this, area);
  new FocusRing(this);
}

void ChartCanvas::contextMenuEvent(QContextMenuEvent* event) {
  run_chart_menu(this, event->globalPos(),
                 [this](const QImage& image) { emit save_image_requested(image, title_); });
  event->accept();
}

}  // namespace trelmor::dashboard::view
