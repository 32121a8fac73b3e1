/*
 * Lays out the dashboard as a tabbed notebook with either a filter panel or a placeholder text
 * above it, depending on the constructor used. show_pages fills the notebook in both cases and can
 * be called again, replacing the earlier pages. Requests from the filter panel and the figures are
 * passed on as the view's own signals, so an owner connects to this widget alone.
 */
#include "desktop/dashboard/view/dashboard_view.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "desktop/dashboard/view/figure_widget.h"
#include "desktop/dashboard/view/filter_panel_view.h"

namespace trelmor::dashboard::view {

DashboardView::DashboardView(const FilterPanelModel& filters, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  filter_panel_ = new FilterPanelView(filters, this);
  auto* filter_margin = new QVBoxLayout;
  filter_margin->setContentsMargins(10, 5, 10, 5);
  filter_margin->addWidget(filter_panel_);
  layout->addLayout(filter_margin);
  notebook_ = new QTabWidget(this);
  auto* notebook_margin = new QVBoxLayout;
  notebook_margin->setContentsMargins(10, 10, 10, 10);
  notebook_margin->addWidget(notebook_);
  layout->addLayout(notebook_margin, 1);
  connect(filter_panel_, &FilterPanelView::filter_requested, this,
          &DashboardView::filter_requested);
  connect(filter_panel_, &FilterPanelView::reset_requested, this, &DashboardView::reset_requested);
}

DashboardView::DashboardView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  auto* placeholder = new QLabel(QString::fromUtf8(kDashboardPlaceholder), this);
  placeholder->setObjectName("dashboard_placeholder");
  placeholder->setWordWrap(true);
  placeholder->setAlignment(Qt::AlignCenter);
  placeholder->setStyleSheet("QLabel { color: #666666; }");
  layout->addWidget(placeholder, 1);
  notebook_ = new QTabWidget(this);
  // Hidden until show_pages has something to put in it, so that the placeholder has the room to
  // itself.
  notebook_->hide();
  layout->addWidget(notebook_);
}

void DashboardView::show_pages(const DashboardPages& pages) {
  // removeTab() does not delete the page, so its pointer is taken first. deleteLater() waits for
  // the event loop, which lets a page finish handling an event that led to this call.
  while (notebook_->count() > 0) {
    QWidget* page = notebook_->widget(0);
    notebook_->removeTab(0);
    page->deleteLater();
  }
  for (const ChartPage& page : pages.pages) {
    // The frame has no parent yet; addTab() gives it to the notebook.
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* figure = new FigureWidget(page.figure, frame);
    connect(figure, &FigureWidget::save_image_requested, this,
            &DashboardView::save_image_requested);
    layout->addWidget(figure);
    notebook_->addTab(frame, QString::fromStdString(page.caption));
  }
  notebook_->setCurrentIndex(0);
  notebook_->show();
  // The label is made only by the constructor without filters, so finding none is normal.
  if (auto* placeholder = findChild<QLabel*>("dashboard_placeholder")) placeholder->hide();
}

}  // namespace trelmor::dashboard::view
