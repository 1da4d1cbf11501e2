#pragma once
// ScaleRange_List: the saved colour range of every variable a network view has shown.

#include "taList.h"
#include "ScaleRange.h"

class ScaleRange_List : public taList<ScaleRange> {
 public:
  ScaleRange* FindVar(const taString& var) const;
  TA_BASEFUNS_NOCOPY(ScaleRange_List, taList<ScaleRange>);
 private:
  void Initialize() {}
  void Destroy() {}
};
