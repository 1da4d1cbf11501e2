#pragma once
// ProgLine: one line of a program's generated script, as an element handed it over. The
// indentation is kept apart from the code so that the text can be laid out (two blanks a
// level) and the code compared exactly; line numbers (from 1) are those of the script text.

#include "taString.h"

class taBase;

struct ProgLine {
  enum LineFlags {
    PL_NONE = 0,
    PL_MAIN_LINE = 0x0008,   // the element's main line: errors on it point at the element
    PL_TRACE = 0x0010,       // a verbose-trace line the program added
  };
  taBase* el = nullptr;      // the element that wrote it (not kept alive: lines are regenerated)
  taString code;
  int flags = 0;
  taString desc;
  int indent = 0;
  int line_no = 0;
  bool IsMainLine() const { return (flags & PL_MAIN_LINE) != 0; }
};
