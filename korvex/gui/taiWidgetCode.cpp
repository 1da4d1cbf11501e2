/*
 * A code editor built on QPlainTextEdit, and the value widget around it. The editor has a
 * multi-line form that indents as one types and a one-line form that turns pasted line breaks into
 * spaces. GetImage loads the value's text, edits reach the host through repChanged, and GetValue
 * stores the text through the type or marks the widget refused.
 */
#include "taiWidgetCode.h"
#include "TypeDef.h"
#include "ZscHighlighter.h"
#include "taiQt.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

#include <algorithm>

iCodeEdit::iCodeEdit(bool multi_line, QWidget* parent) : QPlainTextEdit(parent), multi_line_(multi_line) {
  setObjectName("iCodeEdit");
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setLineWrapMode(multi_line ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  setTabChangesFocus(!multi_line);
  hl_ = new ZscHighlighter(document());
  if (!multi_line) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(LinesHeight(1));
  } else {
    setMinimumHeight(LinesHeight(4));
  }
}

// Adds the frame, the document margin and the contents margins to the text lines. The constructor
// and both size hints share it, so the fixed or minimum height agrees with what layouts are told.
int iCodeEdit::LinesHeight(int lines) const {
  const int fw = frameWidth() * 2;
  const int margins = (int)document()->documentMargin() * 2 + contentsMargins().top() + contentsMargins().bottom();
  return fontMetrics().lineSpacing() * lines + fw + margins + 2;
}

QSize iCodeEdit::sizeHint() const {
  QSize s = QPlainTextEdit::sizeHint();
  s.setHeight(multi_line_ ? LinesHeight(10) : LinesHeight(1));
  return s;
}

QSize iCodeEdit::minimumSizeHint() const {
  QSize s = QPlainTextEdit::minimumSizeHint();
  s.setHeight(multi_line_ ? LinesHeight(4) : LinesHeight(1));
  return s;
}

void iCodeEdit::keyPressEvent(QKeyEvent* e) {
  const bool ret = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  // Tested before the one-line branch, so both forms pass a modified Enter on; Shift is not in the
  // mask, so Shift+Enter counts as a plain one.
  if (ret && (mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
    e->ignore();   // the window's shortcut (Apply) or the dialog's default button
    return;
  }
  if (!multi_line_) {
    if (ret) {
      e->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  if (ret && !isReadOnly()) {
    // the new line starts where the one it breaks does
    const QString line = textCursor().block().text();
    // With the cursor at the end of "  if (x) {", k is 2 and the brace adds two more, so the new
    // line starts with four spaces.
    int k = 0;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    // after an opening brace one level deeper
    const bool opens = line.left(textCursor().positionInBlock()).trimmed().endsWith('{');
    textCursor().insertText("\n" + line.left(k) + (opens ? "  " : ""));
    ensureCursorVisible();
    return;
  }
  if (e->text() == "}" && !isReadOnly()) {
    // a closing brace at the start of a line goes back to the level of its block
    QTextCursor c = textCursor();
    const QString before = c.block().text().left(c.positionInBlock());
    if (!before.isEmpty() && before.trimmed().isEmpty()) {
      // With four blanks before the cursor two are taken, leaving the brace after two; a single
      // blank gives up just itself.
      const int back = std::min(2, (int)before.size());
      // KeepAnchor selects the blanks, so inserting the brace replaces them.
      c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, back);
      c.insertText("}");
      setTextCursor(c);
      return;
    }
  }
  if (e->key() == Qt::Key_Tab && mods == Qt::NoModifier && !isReadOnly()) {
    textCursor().insertText("  ");
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void iCodeEdit::insertFromMimeData(const QMimeData* src) {
  if (multi_line_ || !src || !src->hasText()) {
    QPlainTextEdit::insertFromMimeData(src);
    return;
  }
  QString t = src->text();
  // The pair goes first, so a "\r\n" becomes one space and not two.
  t.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
  textCursor().insertText(t);
}

taiWidgetCode::taiWidgetCode(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_,
                             bool multi_line)
    : taiWidget(typ_, host_, par, gui_parent, flags_) {
  edit_ = new iCodeEdit(multi_line, gui_parent);
  edit_->setReadOnly(readOnly());
  connect(edit_, &QPlainTextEdit::textChanged, this, &taiWidgetCode::repChanged);
  SetRep(edit_);
}

void taiWidgetCode::GetImage(const void* addr) {
  StartLoad();
  const taString v = typ->GetValStr(addr);
  // setPlainText resets the cursor and the undo history, so an unchanged text is left alone.
  if (toQ(v) != edit_->toPlainText()) edit_->setPlainText(toQ(v));
  orig_val = v;
  EndLoad();
}

bool taiWidgetCode::GetValue(void* addr, taString& err) {
  if (readOnly()) return true;
  QString txt = edit_->toPlainText();
  // A stored value loaded by GetImage may hold line breaks that never went through the paste
  // filter; the one-line form flattens them here.
  if (!edit_->multiLine()) txt.replace('\n', ' ');
  if (!typ->SetValStr(fromQ(txt), addr)) {
    err = "the code cannot be stored in a " + typ->name;
    SetRefused(err);
    return false;
  }
  SetRefused("");
  return true;
}
