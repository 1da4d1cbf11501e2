#pragma once
// ZscError: what the parser, the checker and the evaluator throw inside the engine when a
// script cannot go on. It never leaves the engine: ZscScript catches it and reports it
// through taMisc::Error with the script's name and line.

#include "taString.h"

class ZscError {
 public:
  int line = 0;
  taString msg;
  ZscError(int ln, const taString& m) : line(ln), msg(m) {}
};
