#include "desktop/dashboard/view/side_panel_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "desktop/dashboard/view/figure_widget.h"

namespace trelmor::dashboard::view {

namespace {

QLabel* card_label(const QString& text, const QString& colour, int points, bool bold,
                   QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Cards name products and categories from the data: shown as written.
  label->setTextFormat(Qt::PlainText);
  QFont font("Arial", points);
  font.setBold(bold);
  label->setFont(font);
  label->setStyleSheet(
      QString("QLabel { background: white; color: %1; border: none; }").arg(colour));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QWidget* half_widget(const SidePanelHalf& half, QWidget* parent) {
  if (half.chart) {
    return new FigureWidget(*half.chart, parent);
  }
  auto* label = new QLabel(QString::fromStdString(half.placeholder), parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(QFont("Arial", 9));
  label->setStyleSheet("QLabel { color: gray; }");
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The row of the two halves: each starts at its own width (the figure's size; a placeholder
// counts as 3 inches) and both share the spare width, or give up the missing width, in equal
// parts, so the wider product chart stays the wider one. 3 pixels of gap on either side of
// the middle.
class HalvesRow : public QWidget {
 public:
  explicit HalvesRow(QWidget* parent) : QWidget(parent) {}
  void add(QWidget* half) { halves_.push_back(half); }
  QSize sizeHint() const override {
    QSize size(kGap, 0);
    for (const QWidget* half : halves_) {
      size.rwidth() += start_width(half);
      size.setHeight(std::max(size.height(), half->sizeHint().height()));
    }
    return size;
  }
  QSize minimumSizeHint() const override { return QSize(2 * kMinimum + kGap, 60); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (halves_.size() != 2) return;
    const int left_start = start_width(halves_[0]), right_start = start_width(halves_[1]);
    const int spare = width() - kGap - left_start - right_start;
    const int most = std::max(kMinimum, width() - kGap - kMinimum);
    const int left = std::clamp(left_start + spare / 2, kMinimum, most);
    halves_[0]->setGeometry(0, 0, left, height());
    halves_[1]->setGeometry(left + kGap, 0, width() - kGap - left, height());
  }

 private:
  static constexpr int kGap = 6;
  static constexpr int kMinimum = 40;
  int start_width(const QWidget* half) const {
    if (qobject_cast<const FigureWidget*>(half)) return half->sizeHint().width();
    return static_cast<int>(3.0 * logicalDpiX());
  }
  std::vector<QWidget*> halves_;
};

// How a screen reader says the card: title, value and change in one breath.
QString spoken_card(const KpiCard& card) {
  QString text = QString::fromStdString(card.title + ": " + card.value_text);
  if (card.delta_text && card.compared)
    text += QString::fromStdString(", изменение " + *card.delta_text + " к предыдущим 12 мес");
  else if (card.delta_text)
    text += QString::fromStdString(", " + *card.delta_text);
  return text;
}

}  // namespace

QWidget* kpi_card_widget(const KpiCard& card, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName("kpi_card");
  frame->setAccessibleName(spoken_card(card));
  frame->setStyleSheet(QString("QFrame#kpi_card { background: white; border: 1px solid %1; }")
                           .arg(QString::fromUtf8(DASH_BORDER.data(), DASH_BORDER.size())));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(10, 6, 10, card.delta_text ? 6 : 4);
  layout->setSpacing(0);
  layout->addWidget(card_label(QString::fromStdString(card.title), "#666", 9, false, frame));
  layout->addWidget(card_label(QString::fromStdString(card.value_text), "#000", 18, true, frame));
  if (card.delta_text) {
    const std::string arrow = card.arrow();
    const std::string line = arrow.empty() ? *card.delta_text : arrow + " " + *card.delta_text;
    layout->addWidget(card_label(QString::fromStdString(line),
                                 QString::fromStdString(card.colour()), 9, card.compared, frame));
  }
  return frame;
}

SidePanelView::SidePanelView(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(6);
  auto* placeholder = new QLabel(QString::fromUtf8(kSidePanelPlaceholder), this);
  placeholder->setObjectName("side_panel_placeholder");
  placeholder->setWordWrap(true);
  placeholder->setAlignment(Qt::AlignCenter);
  placeholder->setStyleSheet("QLabel { color: #666666; }");
  placeholder->setContentsMargins(12, 12, 12, 12);
  layout_->addWidget(placeholder, 1);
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
  connect(monthly, &FigureWidget::save_image_requested, this, &SidePanelView::save_image_requested);
  monthly->setMinimumHeight(monthly->sizeHint().height());
  with_margin(monthly, 0);
  auto* bottom = new HalvesRow(this);
  for (const SidePanelHalf* half : {&model.products, &model.categories}) {
    QWidget* widget = half_widget(*half, bottom);
    if (auto* figure = qobject_cast<FigureWidget*>(widget))
      connect(figure, &FigureWidget::save_image_requested, this,
              &SidePanelView::save_image_requested);
    bottom->add(widget);
  }
  with_margin(bottom, 1);
}

}  // namespace trelmor::dashboard::view
