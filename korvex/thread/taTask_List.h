#pragma once
// taTask_List: the tasks of one thread manager, in task number order.

#include "taList.h"
#include "taTask.h"

class taTask_List : public taList<taTask> {
 public:
  TA_BASEFUNS_NOCOPY(taTask_List, taList<taTask>);
 private:
  void Initialize() {}
  void Destroy() {}
};
