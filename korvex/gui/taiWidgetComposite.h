#pragma once
// taiWidgetComposite: a widget made of child widgets laid out in a row (InitLayout,
// AddChildWidget ..., EndLayout). The children are owned by the composite.

#include "taiWidget.h"

#include <vector>

class QBoxLayout;

class taiWidgetComposite : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetComposite(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent,
                     int flags, bool vertical = false);
  void InitLayout();
  // adds the child's widget to the row; spacing < 0 takes the default
  void AddChildWidget(QWidget* w, int spacing = -1);
  void EndLayout();
  QWidget* widgetRep() const { return GetRep(); }
  void GetImage(const void*) override {}
  bool GetValue(void*, taString&) override { return true; }
 protected:
  QBoxLayout* lay_ = nullptr;
  bool vertical_;
};
