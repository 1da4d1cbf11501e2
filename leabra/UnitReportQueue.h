#pragma once
// UnitReportQueue: errors raised by per-unit steps, which may run on worker threads, held
// until the pass is over and then reported on the calling thread (where report sinks, dialogs
// included, expect them), in unit order and once per distinct message, so the reports are
// the same for any thread count.

#include <mutex>
#include <vector>

#include "taString.h"

class taBase;

class UnitReportQueue {
 public:
  // from any thread: obj reports fun's error msg about the unit at flat index unit_idx
  void Add(int unit_idx, const taBase* obj, const char* fun, const taString& msg);
  // on the calling thread, after the pass: reports and empties the queue
  void Flush();
  bool Empty() const;

 private:
  struct Item {
    int unit_idx;
    const taBase* obj;
    const char* fun;
    taString msg;
  };
  mutable std::mutex mu_;
  std::vector<Item> items_;
};
