#pragma once

#include <QWidget>

#include "desktop/dashboard/model/side_panel.h"

class QVBoxLayout;

namespace trelmor::dashboard::view {

// The summary side panel: KPI cards, the monthly revenue chart and the two top/bottom charts
// (or their placeholders), top to bottom.
class SidePanelView : public QWidget {
  Q_OBJECT
 public:
  // Until the first model arrives the panel shows one line saying what will appear.
  explicit SidePanelView(QWidget* parent = nullptr);

  // Clears the panel and builds it from the model.
  void show_model(const SidePanelModel& model);

 signals:
  // A chart's "Сохранить как PNG…": its image and title, for the owner to save.
  void save_image_requested(const QImage& image, const QString& title);

 private:
  QVBoxLayout* layout_;
};

// The line an empty panel shows.
inline constexpr const char* kSidePanelPlaceholder =
    "Здесь появится сводка за последние 12 месяцев: выручка, прибыль, динамика и "
    "Top / Bottom 5 — после анализа с выбранной датой.";

// One card frame: white, 1-pixel DASH_BORDER border, title, value and the change line.
QWidget* kpi_card_widget(const KpiCard& card, QWidget* parent);

}  // namespace trelmor::dashboard::view
