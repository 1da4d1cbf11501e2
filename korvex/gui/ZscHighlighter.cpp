/*
 * Colours script text one block at a time, scanning from left to right. Comments are tested first,
 * then quotes, numbers and words, so a keyword inside a comment or a string gets no colour of its
 * own. What passes from one block to the next is the block state, which tells that a comment is
 * still open; when it changes, Qt highlights the following block again.
 */
#include "ZscHighlighter.h"

#include <QSet>

namespace {
constexpr int kInComment = 1;   // block state: inside a /* comment at the end of the line
}

ZscHighlighter::ZscHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc) {
  fmt_[KEYWORD].setForeground(QColor(0x1a, 0x3a, 0x9a));
  fmt_[KEYWORD].setFontWeight(QFont::Bold);
  fmt_[TYPE].setForeground(QColor(0x8a, 0x22, 0x8a));
  fmt_[NUMBER].setForeground(QColor(0xb0, 0x50, 0x00));
  fmt_[STRING].setForeground(QColor(0x1a, 0x7a, 0x1a));
  fmt_[COMMENT].setForeground(QColor(0x70, 0x70, 0x70));
  fmt_[COMMENT].setFontItalic(true);
}

bool ZscHighlighter::IsKeyword(const QString& w) {
  static const QSet<QString> kw{"if", "else", "for", "while", "do", "break", "continue", "return",
                                "true", "false", "NULL", "null", "nullptr", "this"};
  return kw.contains(w);
}

bool ZscHighlighter::IsTypeName(const QString& w) {
  static const QSet<QString> ty{"int", "float", "double", "bool", "String", "taString", "Variant",
                                "uint", "long", "int64_t", "char", "byte", "void"};
  return ty.contains(w);
}

void ZscHighlighter::highlightBlock(const QString& text) {
  const int n = text.size();
  int i = 0;
  if (previousBlockState() == kInComment) {
    const int end = text.indexOf("*/");
    if (end < 0) {
      setFormat(0, n, fmt_[COMMENT]);
      setCurrentBlockState(kInComment);
      return;
    }
    setFormat(0, end + 2, fmt_[COMMENT]);
    i = end + 2;
  }
  setCurrentBlockState(0);
  auto ident = [](QChar c) { return c.isLetterOrNumber() || c == '_'; };
  while (i < n) {
    const QChar c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      setFormat(i, n - i, fmt_[COMMENT]);
      return;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const int end = text.indexOf("*/", i + 2);
      if (end < 0) {
        setFormat(i, n - i, fmt_[COMMENT]);
        setCurrentBlockState(kInComment);
        return;
      }
      setFormat(i, end + 2 - i, fmt_[COMMENT]);
      i = end + 2;
      continue;
    }
    if (c == '"' || c == '\'') {
      // A backslash skips two characters, so an escaped quote does not end the string. When the
      // quote is unclosed, or a backslash ends the line, j runs to n or n + 1 and the min below
      // brings it back to n.
      int j = i + 1;
      while (j < n && text[j] != c) j += text[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, n);
      setFormat(i, j - i, fmt_[STRING]);
      i = j;
      continue;
    }
    if (c.isDigit() || (c == '.' && i + 1 < n && text[i + 1].isDigit())) {
      // Letters are taken too, so 0x1F and 10f are one number. A sign is taken right after e or E,
      // as in 2.5e-3, while 1+2 gives two numbers.
      int j = i;
      while (j < n && (ident(text[j]) || text[j] == '.' ||
                       ((text[j] == '+' || text[j] == '-') && (text[j - 1] == 'e' || text[j - 1] == 'E'))))
        ++j;
      setFormat(i, j - i, fmt_[NUMBER]);
      i = j;
      continue;
    }
    if (ident(c)) {
      int j = i;
      while (j < n && ident(text[j])) ++j;
      // The word is looked up whole, so "format" is not coloured for the "for" in it.
      const QString w = text.mid(i, j - i);
      if (IsKeyword(w)) setFormat(i, j - i, fmt_[KEYWORD]);
      else if (IsTypeName(w)) setFormat(i, j - i, fmt_[TYPE]);
      i = j;
      continue;
    }
    ++i;
  }
}
