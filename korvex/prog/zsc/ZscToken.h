#pragma once
// ZscToken: one token of script text, with the line it starts on (1-based).

#include "taString.h"

class ZscToken {
 public:
  enum Kind {
    T_END = 0, T_IDENT, T_INT, T_FLOAT, T_STRING, T_CHAR,
    // punctuation and operators
    T_LPAREN, T_RPAREN, T_LBRACE, T_RBRACE, T_LBRACKET, T_RBRACKET, T_SEMI, T_COMMA,
    T_DOT, T_ARROW, T_SCOPE, T_QUEST, T_COLON,
    T_PLUS, T_MINUS, T_STAR, T_SLASH, T_PERCENT, T_INC, T_DEC,
    T_ASSIGN, T_PLUS_EQ, T_MINUS_EQ, T_STAR_EQ, T_SLASH_EQ, T_PERCENT_EQ,
    T_EQ, T_NE, T_LT, T_LE, T_GT, T_GE, T_NOT, T_ANDAND, T_OROR,
    T_AMP, T_PIPE, T_CARET, T_TILDE, T_SHL, T_SHR,
    T_ERROR,   // a character or literal that cannot start a token; text says what
  };

  Kind kind = T_END;
  taString text;          // identifier, decoded string literal, or the token as written
  long long ival = 0;     // T_INT, T_CHAR
  double fval = 0.0;      // T_FLOAT
  bool is_float32 = false;  // a float literal with an f suffix
  int line = 0;

  static taString KindText(Kind k);   // how a token kind is written, for messages
  taString Describe() const;          // the token as a message shows it
};
