#pragma once
// ZscLexer: splits script text into tokens in one pass up front, keeping the line of every
// token. Comments (// and /* */) are dropped. String literals take the escapes \" \\ \n \t
// \r \0 and \'; an unterminated literal or comment becomes a T_ERROR token.

#include "ZscToken.h"
#include <vector>

class ZscLexer {
 public:
  static std::vector<ZscToken> Tokenize(const taString& text);
};
