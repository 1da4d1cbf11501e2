/*
 * Does one task's share of a run in one of two ways. When the manager has a range function set,
 * the task only takes pieces of that range; otherwise it walks its own stride of the flat unit
 * table and then competes for the remaining units. No lock is needed, because the fetch-and-add on
 * the shared counter hands each chunk to one task.
 */
#include "UnitCallTask.h"

#include "Unit.h"

#include <algorithm>

TA_TYPE_REG(UnitCallTask, taTask, "task for the threaded unit computation of a network", "TOKENS CAT_Thread") {
  reg.Member(&UnitCallTask::network, "network", "", "the network operated on");
  reg.Member(&UnitCallTask::uidx_st, "uidx_st", "", "flat index of the first pre-assigned unit");
  reg.Member(&UnitCallTask::uidx_ed, "uidx_ed", "",
             "end of the pre-assigned units: exclusive when uidx_inc is positive, inclusive when it is 0 or negative");
  reg.Member(&UnitCallTask::uidx_inc, "uidx_inc", "", "step between pre-assigned units (negative: backwards)");
}

void UnitCallTask::Initialize() {
  uidx_st = -1;
  uidx_ed = -1;
  uidx_inc = -1;
  meth_call = nullptr;
}

void UnitCallTask::Destroy() {
  network.CutLinks();
  meth_call = nullptr;
}

void UnitCallTask::InitLinks() {
  inherited::InitLinks();
  network.Init(this);
}

void UnitCallTask::CutLinks() {
  network.CutLinks();
  meth_call = nullptr;
  inherited::CutLinks();
}

void UnitCallTask::run() {
  UnitCallThreadMgr* mg = ucall_mgr();
  // Range runs need neither network nor meth_call, so this test comes before those are checked.
  if (mg && mg->range_fun) {
    mg->RunRangesTask_(task_id);
    return;
  }
  Network* net = network.ptr();
  if (!mg || !net || !meth_call) return;
  const UnitCallMeth& mc = *meth_call;
  Unit* const* flat = net->units_flat.Els();
  const int n_flat = net->units_flat.size;
  // a chunk below 1 would never move the counter on
  const int chunk = std::max(1, mg->nibble_chunk);
  const int stop = mg->nibble_stop;
  const int thr = task_id;
  auto call = [&](int i) {
    Unit* u = flat[i];
    if (!u->skips_unit_calls()) mc.call(u, net, thr);
  };
  if (uidx_inc > 0) {
    // the bounds only matter for a task run by hand with stale indices
    const int ed = std::min(uidx_ed, n_flat);
    // Slot 0 is the null unit and must not be called.
    for (int i = uidx_st; i < ed; i += uidx_inc)
      if (i >= 1) call(i);
    while (true) {
      const int s = mg->nibble_i.fetchAndAddOrdered(chunk);
      if (s >= stop) break;
      // With chunk 8 and stop 21, a counter value of 17 gives units 17 to 20.
      const int e = std::min(s + chunk, stop);
      for (int i = s; i < e; ++i) call(i);
      if (e == stop) break;
    }
  } else {
    // A step of 0 could never advance, so such a task only nibbles.
    if (uidx_inc < 0) {
      const int ed = std::max(uidx_ed, 1);
      for (int i = uidx_st; i >= ed; i += uidx_inc)
        if (i < n_flat) call(i);
    }
    while (true) {
      const int s = mg->nibble_i.fetchAndAddOrdered(-chunk);
      if (s < stop) break;
      // Here stop is inclusive: s = 5 with stop 1 gives units 5 down to 1.
      const int e = std::max(s - chunk + 1, stop);
      for (int i = s; i >= e; --i) call(i);
      if (e == stop) break;
    }
  }
}
