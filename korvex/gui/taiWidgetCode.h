#pragma once
// taiWidgetCode: the editor of a member that holds ZSC code, highlighted as the language
// reads it, in a fixed-pitch font. A block of statements (CODE_BLOCK) gets several lines:
// Return keeps the indentation of the line it breaks (one level more after a {), a } that
// starts a line goes back one level, Tab indents by two blanks. An expression (CODE_EXPR)
// stays one line: Return breaks nothing and pasted line breaks become blanks. Ctrl+Return is
// left to the window, where it applies the panel.

#include "taiWidget.h"

#include <QPlainTextEdit>

class ZscHighlighter;

class iCodeEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  iCodeEdit(bool multi_line, QWidget* parent = nullptr);
  bool multiLine() const { return multi_line_; }
  ZscHighlighter* highlighter() const { return hl_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void insertFromMimeData(const QMimeData* src) override;
 private:
  int LinesHeight(int lines) const;
  bool multi_line_;
  ZscHighlighter* hl_;
};

class taiWidgetCode : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetCode(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags, bool multi_line);
  iCodeEdit* rep() const { return edit_; }
  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
 private:
  iCodeEdit* edit_;
};
