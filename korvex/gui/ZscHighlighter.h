#pragma once
// ZscHighlighter: colours ZSC script text as the language reads it: keywords, builtin type
// names, numbers, string and character literals, and // and /* */ comments (a block comment
// goes on over lines). Used by the program editor's code fields and its script view.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class ZscHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  enum Kind { KEYWORD, TYPE, NUMBER, STRING, COMMENT, N_KINDS };
  explicit ZscHighlighter(QTextDocument* doc);
  const QTextCharFormat& format(Kind k) const { return fmt_[k]; }
  static bool IsKeyword(const QString& w);
  static bool IsTypeName(const QString& w);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QTextCharFormat fmt_[N_KINDS];
};
