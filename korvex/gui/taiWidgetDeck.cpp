/*
 * Stacks child widgets and shows one at a time; AddChild fills kids_ and the stack together, so an
 * index means the same card in both.
 */
#include "taiWidgetDeck.h"

#include <QBoxLayout>
#include <QStackedWidget>

taiWidgetDeck::taiWidgetDeck(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_)
    : taiWidgetComposite(typ_, host_, par, gui_parent, flags_) {
  InitLayout();
  stack_ = new QStackedWidget(GetRep());
  lay_->addWidget(stack_);
}

void taiWidgetDeck::AddChild(taiWidget* c) {
  if (!c) return;
  c->setParent(this);
  kids_.push_back(c);
  stack_->addWidget(c->GetRep());
}

void taiWidgetDeck::SetCurrent(int i) {
  // An index out of range keeps the current card.
  if (i >= 0 && i < stack_->count()) stack_->setCurrentIndex(i);
}

int taiWidgetDeck::current() const { return stack_->currentIndex(); }
