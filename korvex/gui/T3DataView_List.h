#pragma once
// T3DataView_List: the child views of a parent view.

#include "taList.h"
#include "T3DataView.h"

class T3DataView_List : public taList<T3DataView> {
 public:
  TA_BASEFUNS_NOCOPY(T3DataView_List, taList<T3DataView>);
 private:
  void Initialize() {}
  void Destroy() {}
};
