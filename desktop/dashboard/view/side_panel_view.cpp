#include "desktop/dashboard/view/side_panel_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "desktop/dashboard/view/figure_widget.h"

namespace trelmor::dashboard::view {

namespace {

QLabel* card_label(const QString& text, const QString& colour, int points, bool bold,
                   QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font("Arial", points);
  font.setBold(bold);
  label->setFont(font);
  label->setStyleSheet(
      QString("QLabel { background: white; color: %1; border: none; }").arg(colour));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QWidget* half_widget(const SidePanelHalf& half, QWidget* parent) {
  if (half.chart) return new FigureWidget(*half.chart, parent);
  auto* label = new QLabel(QString::fromStdString(half.placeholder), parent);
  label->setFont(QFont("Arial", 9));
  label->setStyleSheet("QLabel { color: gray; }");
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

QWidget* kpi_card_widget(const KpiCard& card, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName("kpi_card");
  frame->setStyleSheet(QString("QFrame#kpi_card { background: white; border: 1px solid %1; }")
                           .arg(QString::fromUtf8(DASH_BORDER.data(), DASH_BORDER.size())));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(10, 6, 10, card.delta_text ? 6 : 4);
  layout->setSpacing(0);
  layout->addWidget(card_label(QString::fromStdString(card.title), "#666", 9, false, frame));
  layout->addWidget(card_label(QString::fromStdString(card.value_text), "#000", 18, true, frame));
  if (card.delta_text)
    layout->addWidget(card_label(QString::fromStdString(card.arrow() + " " + *card.delta_text),
                                 QString::fromStdString(card.colour()), 9, true, frame));
  return frame;
}

SidePanelView::SidePanelView(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(6);
}

void SidePanelView::show_model(const SidePanelModel& model) {
  // The rows are nested layouts whose widgets belong to the panel: delete those widgets
  // themselves, at once, so no old card stays on show or in the widget tree.
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  const auto with_margin = [this](QWidget* w, int stretch) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(w);
    layout_->addLayout(row, stretch);
  };
  for (const KpiCard& card : model.cards) with_margin(kpi_card_widget(card, this), 0);
  auto* monthly = new FigureWidget(model.monthly_revenue, this);
  monthly->setMinimumHeight(monthly->sizeHint().height());
  with_margin(monthly, 0);
  auto* bottom = new QWidget(this);
  auto* halves = new QHBoxLayout(bottom);
  halves->setContentsMargins(0, 0, 0, 0);
  halves->setSpacing(6);  // 3 pixels on either side of the middle
  halves->addWidget(half_widget(model.products, bottom), 1);
  halves->addWidget(half_widget(model.categories, bottom), 1);
  with_margin(bottom, 1);
}

}  // namespace trelmor::dashboard::view
