/*
 * Lays child widgets out in a row or column inside one plain widget. The layout is made on first
 * need, so the order of InitLayout and AddChildWidget does not matter.
 */
#include "taiWidgetComposite.h"

#include <QBoxLayout>

taiWidgetComposite::taiWidgetComposite(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent,
                                       int flags_, bool vertical)
    : taiWidget(typ_, host_, par, gui_parent, flags_), vertical_(vertical) {
  SetRep(new QWidget(gui_parent));
}

void taiWidgetComposite::InitLayout() {
  if (lay_) return;
  lay_ = vertical_ ? (QBoxLayout*)new QVBoxLayout(GetRep()) : (QBoxLayout*)new QHBoxLayout(GetRep());
  lay_->setContentsMargins(0, 0, 0, 0);
}

void taiWidgetComposite::AddChildWidget(QWidget* w, int spacing) {
  InitLayout();
  // No gap goes before the first widget.
  if (spacing > 0 && lay_->count() > 0) lay_->addSpacing(spacing);
  lay_->addWidget(w);
}

void taiWidgetComposite::EndLayout() {
  InitLayout();
  // The stretch takes the spare width, so the widgets stay packed at the row's start.
  if (!vertical_) lay_->addStretch();
}
