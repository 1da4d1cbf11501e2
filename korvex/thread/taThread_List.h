#pragma once
// taThread_List: a manager's thread records, one per pool-run task.

#include "taList.h"
#include "taThread.h"

class taThread_List : public taList<taThread> {
 public:
  TA_BASEFUNS_NOCOPY(taThread_List, taList<taThread>);
 private:
  void Initialize() {}
  void Destroy() {}
};
