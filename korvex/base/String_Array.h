#pragma once
// String_Array: a list of strings.

#include "taArray.h"

class String_Array : public taArray<taString> {
 public:
  // the pieces of str between the delimiters, each with its surrounding blanks trimmed;
  // empty pieces are dropped (so "a; b;" gives a and b); reset_first empties the array
  void FmDelimString(const taString& str, const taString& delim = " ", bool reset_first = true) {
    if (reset_first) Reset();
    if (delim.empty()) { if (str.trim().nonempty()) Add(str.trim()); return; }
    int st = 0;
    while (st <= str.length()) {
      int nx = str.index(delim, st);
      if (nx < 0) nx = str.length();
      taString pc = str.at(st, nx - st).trim();
      if (pc.nonempty()) Add(pc);
      st = nx + delim.length();
    }
  }
  TA_ARRAY_FUNS(String_Array, taString)
};
