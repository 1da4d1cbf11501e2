#pragma once
// taiWidgetField: a line of text for numbers, strings and any value with a text form. Numbers
// are checked for their kind and for the member's MIN_/MAX_ bounds before they are written.

#include "taiWidget.h"

class QLineEdit;

class taiWidgetField : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetField(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent,
                 int flags, const taString& min_val = "", const taString& max_val = "");
  QLineEdit* rep() const { return edit_; }
  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
  // the check GetValue makes, on a text: "" when the text is a valid value
  taString CheckText(const taString& txt) const;
 private:
  QLineEdit* edit_;
  taString min_, max_;
};
