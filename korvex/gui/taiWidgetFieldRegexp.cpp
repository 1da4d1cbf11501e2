/*
 * Edits a regular expression as text, with a button that runs a modal dialog on it. GetImage loads
 * the text, and GetValue writes it back only if CheckExpression finds it valid. The populator
 * feeds the dialog; without one the button is disabled and btnEdit_clicked does nothing.
 */
#include "taiWidgetFieldRegexp.h"
#include "IWidgetHost.h"
#include "TypeDef.h"
#include "iDialogRegexp.h"
#include "iDialogRegexpPopulator.h"
#include "taiQt.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegExp>
#include <QToolButton>

taiWidgetFieldRegexp::taiWidgetFieldRegexp(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent,
                                           int flags_, iDialogRegexpPopulator* populator, bool owns_populator)
    : taiWidget(typ_, host_, par, gui_parent, flags_), populator_(populator) {
  // owned_ only decides who deletes the populator; the code works through populator_ in both
  // cases.
  if (owns_populator) owned_.reset(populator);
  auto* w = new QWidget(gui_parent);
  auto* lay = new QHBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  edit_ = new QLineEdit(w);
  edit_->setReadOnly(readOnly());
  button_ = new QToolButton(w);
  button_->setText("...");
  button_->setToolTip("edit the regular expression against the labels it matches");
  button_->setEnabled(populator_ != nullptr);
  // the button that lists the labels stays beside the text: in a panel wider than its view
  // (a long row of flags) a field across the whole width put it out of sight
  edit_->setMaximumWidth(edit_->fontMetrics().averageCharWidth() * 72);
  lay->addWidget(edit_, 1);
  lay->addWidget(button_);
  lay->addStretch(0);
  connect(edit_, &QLineEdit::textEdited, this, &taiWidgetFieldRegexp::repChanged);
  connect(button_, &QToolButton::clicked, this, &taiWidgetFieldRegexp::btnEdit_clicked);
  SetRep(w);
}

// Defined here, where iDialogRegexpPopulator is a complete type, since the unique_ptr member needs
// that to delete it.
taiWidgetFieldRegexp::~taiWidgetFieldRegexp() = default;

const taBase* taiWidgetFieldRegexp::fieldOwner() const {
  if (field_owner_) return field_owner_;
  return host ? host->Base() : nullptr;
}

void taiWidgetFieldRegexp::SetRegexpPopulator(iDialogRegexpPopulator* populator) {
  // Passing the populator already owned keeps it owned. A different one, or null, deletes the
  // owned one first, and the new one stays the caller's.
  if (owned_.get() != populator) owned_.reset();
  populator_ = populator;
  button_->setEnabled(populator_ != nullptr);
}

QString taiWidgetFieldRegexp::text() const { return edit_->text(); }

void taiWidgetFieldRegexp::setText(const QString& t) {
  if (edit_->text() == t) return;
  edit_->setText(t);
  // QLineEdit::setText does not emit textEdited, so the edit is reported by hand.
  repChanged();
}

void taiWidgetFieldRegexp::GetImage(const void* addr) {
  StartLoad();
  const taString v = typ ? typ->GetValStr(addr) : taString();
  edit_->setText(toQ(v));
  edit_->setCursorPosition(0);
  orig_val = v;
  EndLoad();
}

taString taiWidgetFieldRegexp::CheckExpression(const QString& text) {
  // Only the syntax is judged, so an empty text passes as valid.
  QRegExp re(text, Qt::CaseSensitive, QRegExp::RegExp);
  if (re.isValid()) return taString();
  return "'" + fromQ(text) + "' is not a valid regular expression (" + fromQ(re.errorString()) +
         ") and would match nothing";
}

bool taiWidgetFieldRegexp::GetValue(void* addr, taString& err) {
  if (readOnly()) return true;
  const QString t = edit_->text();
  err = CheckExpression(t);
  if (err.empty() && typ && !typ->SetValStr(fromQ(t), addr)) err = "'" + fromQ(t) + "' is not a value of type " + typ->name;
  SetRefused(err);
  return err.empty();
}

void taiWidgetFieldRegexp::btnEdit_clicked() {
  if (!populator_) return;
  // The dialog starts from the text now in the field, which may not have been applied yet.
  iDialogRegexp dlg(this, edit_->text(), populator_, fieldOwner(), readOnly(), false, GetRep());
  dlg.exec();
}
