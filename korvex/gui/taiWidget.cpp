/*
 * Base of the value editors: it holds the rep widget, passes the user's edits up to a host and
 * marks refused values.
 */
#include "taiWidget.h"
#include "IWidgetHost.h"

taiWidget::taiWidget(TypeDef* typ_, IWidgetHost* host_, taiWidget* parent, QWidget*, int flags_)
    : QObject(parent), typ(typ_), host(host_), parent_widget(parent), flags(flags_) {}

taiWidget::~taiWidget() = default;

void taiWidget::SetRep(QWidget* w) {
  rep_ = w;
  if (w) tip_ = taString(w->toolTip().toStdString());
}

// The topmost widget's host is told, but is handed the widget that was edited. loading_ is a
// count, so nested loads stay quiet until the last one ends.
void taiWidget::repChanged() {
  if (loading_ > 0) return;
  if (refused_) SetRefused("");
  // a child reports through its parent so that composites see the edit too
  for (taiWidget* p = this; p; p = p->parent_widget)
    if (!p->parent_widget && p->host) { p->host->Changed(this); break; }
}

void taiWidget::SetRefused(const taString& err) {
  refused_ = !err.empty();
  if (!rep_) return;
  if (refused_) {
    rep_->setStyleSheet("background-color: #f6c6c6;");
    rep_->setToolTip(QString::fromStdString(err.str()));
  } else {
    rep_->setStyleSheet("");
    rep_->setToolTip(QString::fromStdString(tip_.str()));
  }
}
