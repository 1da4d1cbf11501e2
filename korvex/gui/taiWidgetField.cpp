/*
 * Edits a value as one line of text. GetImage fills the line from the value's text form; GetValue
 * reads it back and has CheckText judge it before SetValStr may write it. A refusal goes out
 * twice, through err to the caller and through SetRefused.
 */
#include "taiWidgetField.h"
#include "TypeDef.h"
#include "taiQt.h"

#include <QLineEdit>

taiWidgetField::taiWidgetField(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent,
                               int flags_, const taString& min_val, const taString& max_val)
    : taiWidget(typ_, host_, par, gui_parent, flags_), min_(min_val), max_(max_val) {
  edit_ = new QLineEdit(gui_parent);
  edit_->setReadOnly(readOnly());
  if (readOnly()) edit_->setStyleSheet("");
  if (typ && typ->IsNumeric() && typ->kind != TypeDef::TK_BOOL) edit_->setMaximumWidth(140);
  // textEdited is emitted for typing, not for setText, so a load does not reach repChanged.
  connect(edit_, &QLineEdit::textEdited, this, &taiWidgetField::repChanged);
  SetRep(edit_);
}

void taiWidgetField::GetImage(const void* addr) {
  StartLoad();
  taString v = typ->GetValStr(addr);
  edit_->setText(toQ(v));
  edit_->setCursorPosition(0);
  orig_val = v;
  EndLoad();
}

taString taiWidgetField::CheckText(const taString& txt) const {
  if (!typ) return taString();
  const QString t = toQ(txt).trimmed();
  double v = 0;
  bool ok = true;
  if (typ->IsInt()) {
    // Base 0 goes by the prefix: "0x10" is checked against the bounds as 16.
    qlonglong iv = t.toLongLong(&ok, 0);
    v = (double)iv;
    if (!ok) return "'" + txt + "' is not a whole number";
    if (typ->kind == TypeDef::TK_UINT || typ->kind == TypeDef::TK_UINT64 || typ->kind == TypeDef::TK_BYTE) {
      if (iv < 0) return "'" + txt + "' must not be negative";
    }
    if (typ->kind == TypeDef::TK_INT && (iv < INT32_MIN || iv > INT32_MAX))
      return "'" + txt + "' is out of the range of a whole number";
  } else if (typ->IsFloat()) {
    v = t.toDouble(&ok);
    if (!ok) return "'" + txt + "' is not a number";
  } else {
    return taString();
  }
  // The bounds are inclusive, and one that is empty or not a number checks nothing. With min_ "0"
  // and max_ "1", "1" passes and "1.5" is above the maximum.
  if (!min_.empty()) {
    bool mok = false;
    double mn = toQ(min_).toDouble(&mok);
    if (mok && v < mn) return "'" + txt + "' is below the minimum " + min_;
  }
  if (!max_.empty()) {
    bool mok = false;
    double mx = toQ(max_).toDouble(&mok);
    if (mok && v > mx) return "'" + txt + "' is above the maximum " + max_;
  }
  return taString();
}

bool taiWidgetField::GetValue(void* addr, taString& err) {
  if (readOnly()) return true;
  const taString txt = fromQ(edit_->text());
  err = CheckText(txt);
  // CheckText judged a number without the blanks around it, so they are dropped here too; in a
  // string they belong to the value and stay.
  if (err.empty() && !typ->SetValStr(typ->IsNumeric() ? fromQ(toQ(txt).trimmed()) : txt, addr))
    err = "'" + txt + "' is not a value of type " + typ->name;
  SetRefused(err);
  return err.empty();
}
