#pragma once
// taiWidgetDeck: shows one of its child widgets at a time (a stack of cards).

#include "taiWidgetComposite.h"

#include <vector>

class QStackedWidget;

class taiWidgetDeck : public taiWidgetComposite {
  Q_OBJECT
 public:
  taiWidgetDeck(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  void AddChild(taiWidget* child);          // a card; the deck owns it
  taiWidget* child(int i) const { return (i >= 0 && i < (int)kids_.size()) ? kids_[i] : nullptr; }
  int n_children() const { return (int)kids_.size(); }
  void SetCurrent(int i);
  int current() const;
  QStackedWidget* stack() const { return stack_; }
 private:
  QStackedWidget* stack_;
  std::vector<taiWidget*> kids_;
};
