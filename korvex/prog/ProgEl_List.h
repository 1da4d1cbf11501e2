#pragma once
// ProgEl_List: a sequence of program elements (a program's code, a loop's body ...).

#include "taList.h"
#include "ProgEl.h"

class ProgEl_List : public taList<ProgEl> {
 public:
  // each element's text, in order
  void GenZsc(Program* prog);

  TA_BASEFUNS(ProgEl_List, taList<ProgEl>);
 public:
  void Copy_(const ProgEl_List&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
