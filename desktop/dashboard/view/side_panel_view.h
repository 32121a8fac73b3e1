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
  explicit SidePanelView(QWidget* parent = nullptr);

  // Clears the panel and builds it from the model.
  void show_model(const SidePanelModel& model);

 private:
  QVBoxLayout* layout_;
};

// One card frame: white, 1-pixel DASH_BORDER border, title, value and the change line.
QWidget* kpi_card_widget(const KpiCard& card, QWidget* parent);

}  // namespace trelmor::dashboard::view
