#pragma once
// Loop: the base of the loop elements. Its body text is its children (loop_code); the
// opening and closing text of the loop itself come from the kind of loop.

#include "ProgEl.h"
#include "ProgEl_List.h"

class Loop : public ProgEl {
 public:
  ProgEl_List loop_code;   // the body, run once per pass

  void GenZscBody_impl(Program* prog) override;
  void GetChildLists(std::vector<ProgEl_List*>& lists) override { lists.push_back(&loop_code); }
  taString GetTypeDecoKey() const override { return "ProgCtrl"; }

  TA_BASEFUNS(Loop, ProgEl);
 public:
  void Copy_(const Loop& cp) { loop_code = cp.loop_code; }
 private:
  void Initialize() {}
  void Destroy() {}
};
