#pragma once
// taiWidgetFieldRegexp: a text field holding a regular expression, with a button that opens
// the regular-expression dialog on it. The dialog's labels come from the regexp populator,
// set up from the field owner (by default the object the host edits). A value that is not a
// valid expression is refused with the reason, since it would match nothing.
//
// The populator is owned when the field made it (a member's TYPE_ directive), not when a
// panel hands in one it shares between fields.

#include "taiWidget.h"

#include <memory>

class QLineEdit;
class QToolButton;
class iDialogRegexpPopulator;
class taBase;

class taiWidgetFieldRegexp : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetFieldRegexp(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags,
                       iDialogRegexpPopulator* populator = nullptr, bool owns_populator = false);
  ~taiWidgetFieldRegexp() override;

  QLineEdit* rep() const { return edit_; }
  QToolButton* editButton() const { return button_; }
  void SetFieldOwner(const taBase* owner) { field_owner_ = owner; }
  const taBase* fieldOwner() const;
  void SetRegexpPopulator(iDialogRegexpPopulator* populator);   // not owned
  iDialogRegexpPopulator* regexpPopulator() const { return populator_; }

  QString text() const;
  void setText(const QString& text);   // an edit, as if typed

  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
  // "" when text is a valid expression, else why not
  static taString CheckExpression(const QString& text);

 public slots:
  void btnEdit_clicked();   // runs the dialog modally

 private:
  QLineEdit* edit_;
  QToolButton* button_;
  iDialogRegexpPopulator* populator_;
  std::unique_ptr<iDialogRegexpPopulator> owned_;
  const taBase* field_owner_ = nullptr;
};
