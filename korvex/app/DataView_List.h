#pragma once
// DataView_List: an owned list of views (a frame's views, a view's children, a project's
// frames).

#include "taList.h"
#include "taDataView.h"

class DataView_List : public taList<taDataView> {
 public:
  TA_BASEFUNS_NOCOPY(DataView_List, taList<taDataView>);
 private:
  void Initialize() {}
  void Destroy() {}
};
