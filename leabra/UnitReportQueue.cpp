/*
 * Collects reports under a mutex, then takes the whole batch at once, orders it and folds repeats
 * into single reports.
 */
#include "UnitReportQueue.h"

#include <algorithm>

#include "taBase.h"
#include "taMisc.h"

void UnitReportQueue::Add(int unit_idx, const taBase* obj, const char* fun, const taString& msg) {
  std::lock_guard<std::mutex> lk(mu_);
  items_.push_back({unit_idx, obj, fun, msg});
}

bool UnitReportQueue::Empty() const {
  std::lock_guard<std::mutex> lk(mu_);
  return items_.empty();
}

void UnitReportQueue::Flush() {
  std::vector<Item> items;
  {
    // Swapping under a short lock leaves sorting and reporting unlocked, so a report that itself
    // calls Add cannot deadlock; its item waits for the next Flush.
    std::lock_guard<std::mutex> lk(mu_);
    items.swap(items_);
  }
  if (items.empty()) return;
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.unit_idx < b.unit_idx; });
  std::vector<bool> done(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i) {
    if (done[i]) continue;
    int n = 0;
    // The same obj and msg from units 3, 7 and 9 become one report for unit 3 "and 2 more"; fun is
    // not compared.
    for (size_t j = i; j < items.size(); ++j) {
      if (!done[j] && items[j].obj == items[i].obj && items[j].msg == items[i].msg) {
        done[j] = true;
        ++n;
      }
    }
    taMisc::TestError(items[i].obj, true, items[i].fun, items[i].msg, "(unit", taString(items[i].unit_idx),
                      n > 1 ? taString("and ") + taString(n - 1) + " more)" : taString(")"));
  }
}
