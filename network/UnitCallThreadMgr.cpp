#include "UnitCallThreadMgr.h"

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "Unit.h"
#include "UnitCallTask.h"
#include "taMisc.h"

#include <algorithm>
#include <chrono>

TA_TYPE_REG(UnitCallThreadMgr, taThreadMgr,
            "thread manager for UnitCall tasks -- manages threads and tasks, and coordinates threads running the tasks",
            "CAT_Thread INLINE") {
  reg.Member(&UnitCallThreadMgr::alloc_pct, "alloc_pct", "MIN_0 MAX_1 DEF_0 NO_SAVE",
             "proportion (0-1) of units to pre-allocate to the threads -- the rest are nibbled in chunks of "
             "nibble_chunk by the threads that finish first");
  reg.Member(&UnitCallThreadMgr::nibble_chunk, "nibble_chunk", "MIN_1 DEF_8 NO_SAVE",
             "how many units a thread takes each time it nibbles from the units not pre-allocated");
  reg.Member(&UnitCallThreadMgr::compute_thr, "compute_thr", "MIN_0 MAX_1 DEF_0.5 NO_SAVE",
             "threshold on the compute level of a call (0 = lightest, 1 = heaviest): calls below it run on the "
             "calling thread, where the cost of starting the threads is not worth it");
  reg.Member(&UnitCallThreadMgr::min_units, "min_units", "MIN_1 DEF_3000 NO_SAVE",
             "networks with fewer units than this (or layers, for layer-synchronised calls) run on the calling "
             "thread");
  reg.Member(&UnitCallThreadMgr::interleave, "interleave", "DEF_true EXPERT",
             "pre-allocate units to the threads interleaved (unit i to thread i mod n) instead of in blocks; "
             "only for forward whole-network calls");
  reg.Member(&UnitCallThreadMgr::ignore_lay_sync, "ignore_lay_sync", "DEF_false",
             "ignore the layer synchronisation some calls ask for and run them over the whole network at once "
             "-- faster, but a layer may then compute from another layer's values of the previous step");
  reg.Member(&UnitCallThreadMgr::using_threads, "using_threads", "READ_ONLY NO_SAVE",
             "whether the last (or current) call ran on the threads");
}

void UnitCallThreadMgr::Initialize() {
  alloc_pct = 0.0f;
  nibble_chunk = 8;
  compute_thr = 0.5f;
  min_units = 3000;
  interleave = true;
  ignore_lay_sync = false;
  using_threads = false;
  nibble_i.storeRelease(-1);
  nibble_stop = 0;
  n_threads_prev = n_threads;
  task_type = UnitCallTask::StatTypeDef();
}

Network* UnitCallThreadMgr::network() const { return GetMyOwner<Network>(); }

void UnitCallThreadMgr::InitAll() {
  if (threads.size == n_threads - 1 && tasks.size == n_threads) return;
  n_threads_prev = n_threads;
  inherited::InitAll();
  dispatch_s_ = -1.0;
  step_costs_.clear();
  Network* net = network();
  for (int i = 0; i < tasks.size; ++i)
    if (auto* tk = dynamic_cast<UnitCallTask*>(tasks.FastEl(i))) tk->network = net;
}

void UnitCallThreadMgr::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (taMisc::is_loading || n_threads == n_threads_prev) return;
  if (Network* net = network()) net->BuildUnits_Threads();
}

int UnitCallThreadMgr::PreAllocCount(int n_units, int n_tasks, int& per_task) const {
  per_task = 0;
  if (n_tasks < 1 || n_units < 0) return 0;
  int n_alloc = (int)((float)n_units * alloc_pct);
  n_alloc = std::max(n_alloc, n_tasks);
  n_alloc -= n_alloc % n_tasks;
  while (n_alloc > n_units) n_alloc -= n_tasks;
  per_task = n_alloc / n_tasks;
  return n_alloc;
}

bool UnitCallThreadMgr::BadCall_(const UnitCallMeth* meth_call, const char* fun, Network*& net) {
  net = network();
  if (TestError(!meth_call || !meth_call->IsValid(), fun, "no unit method to call")) return true;
  if (TestError(!net, fun, "the thread manager does not belong to a network")) return true;
  return false;
}

bool UnitCallThreadMgr::BadTasks_(const char* fun) {
  if (TestError(tasks.size < 1, fun, "there are no tasks: call InitAll first")) return true;
  for (int i = 0; i < tasks.size; ++i) {
    taTask* tk = tasks.FastEl(i);
    if (TestError(!tk->InheritsFrom(UnitCallTask::StatTypeDef()), fun, "task", taString(i), "is a",
                  tk->GetTypeDef()->name, "and not a UnitCallTask: set task_type back and call InitAll"))
      return true;
  }
  return false;
}

void UnitCallThreadMgr::Run(const UnitCallMeth* meth_call, float comp_level, bool backwards, bool layer_sync) {
  Network* net;
  if (BadCall_(meth_call, "Run", net)) return;
  const int t = tasks.size;
  const int n_flat = net->units_flat.size;
  const bool stay = compute_thr > comp_level || n_flat < min_units || n_flat < t;
  // without tasks (InitAll not yet run) there is nothing to share the work with
  if (n_threads == 1 || stay || t < 1) {
    const bool time_it = get_timing && n_threads == 1 && !stay;
    if (time_it) StartTimers(false);
    RunThread0(meth_call, backwards);
    if (time_it) EndTimers();
    return;
  }
  const bool lay_sync = layer_sync && !ignore_lay_sync;
  if (backwards) {
    if (lay_sync) RunThreads_BkwdLaySync(meth_call);
    else RunThreads_BkwdNetSync(meth_call);
  } else {
    if (lay_sync) RunThreads_FwdLaySync(meth_call);
    else RunThreads_FwdNetSync(meth_call);
  }
}

void UnitCallThreadMgr::RunRange0_(const UnitCallMeth* meth_call, Network* net, int st, int ed) {
  Unit* const* flat = net->units_flat.Els();
  const UnitCallMeth& mc = *meth_call;
  if (st <= ed) {
    for (int i = st; i <= ed; ++i)
      if (!flat[i]->skips_unit_calls()) mc.call(flat[i], net, -1);
  } else {
    for (int i = st; i >= ed; --i)
      if (!flat[i]->skips_unit_calls()) mc.call(flat[i], net, -1);
  }
}

void UnitCallThreadMgr::RunThread0(const UnitCallMeth* meth_call, bool backwards) {
  Network* net;
  if (BadCall_(meth_call, "RunThread0", net)) return;
  using_threads = false;
  const int last = net->units_flat.size - 1;
  if (last < 1) return;
  if (backwards) RunRange0_(meth_call, net, last, 1);
  else RunRange0_(meth_call, net, 1, last);
}

void UnitCallThreadMgr::StartAndSync_(const UnitCallMeth* meth_call, int nibble_st, int nib_stop) {
  for (int i = 0; i < tasks.size; ++i) static_cast<UnitCallTask*>(tasks.FastEl(i))->meth_call = meth_call;
  nibble_stop = nib_stop;
  nibble_i.storeRelease(nibble_st);
  RunThreads();
  RunTask0();
  SyncThreads();
}

double UnitCallThreadMgr::NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {
// a split pays when one task's cost is this many dispatches: with two tasks the split run
// takes about a dispatch plus half the work
constexpr double kPayDispatches = 4.0;
// runs a step stays on the calling thread after a split run of it did not pay
constexpr int kHoldRuns = 32;
// split runs between two measurements of a step's cost on the calling thread
constexpr int kProbeEvery = 256;
}  // namespace

double UnitCallThreadMgr::DispatchCost() {
  if (dispatch_s_ >= 0.0) return dispatch_s_;
  if (tasks.size < 2 || InOwnTask_()) return 0.0;
  auto nop = [](void*, int, int, int) {};
  double t[9];
  for (int i = 0; i < 3; ++i) RunRanges(nop, nullptr, tasks.size, 1, true);
  for (double& ti : t) {
    const double t0 = NowSeconds();
    RunRanges(nop, nullptr, tasks.size, 1, true);
    ti = NowSeconds() - t0;
  }
  std::sort(t, t + 9);
  dispatch_s_ = t[4];
  return dispatch_s_;
}

bool UnitCallThreadMgr::Pays(PassCost& pc, double work, float comp_level, int n_units) {
  if (!UseThreads(comp_level, n_units) || InOwnTask_()) return false;
  if (min_units <= 1) return true;
  if (pc.hold > 0) {
    --pc.hold;
    return false;
  }
  // unknown: measured on the calling thread first
  if (pc.s_per_work < 0.0 || work <= 0.0) return false;
  if (pc.s_per_work * work <= kPayDispatches * DispatchCost()) return false;
  if (++pc.since_probe >= kProbeEvery) {
    pc.since_probe = 0;
    return false;
  }
  return true;
}

void UnitCallThreadMgr::Paid(PassCost& pc, double work, bool threaded, double wall_s) {
  if (work <= 0.0) return;
  if (threaded) {
    if (pc.s_per_work >= 0.0 && wall_s > pc.s_per_work * work && min_units > 1) pc.hold = kHoldRuns;
    return;
  }
  const double x = wall_s / work;
  pc.s_per_work = pc.s_per_work < 0.0 ? x : 0.75 * pc.s_per_work + 0.25 * x;
}

void UnitCallThreadMgr::RunStep(const UnitCallMeth* meth_call, float comp_level, bool backwards, bool layer_sync) {
  Network* net;
  if (BadCall_(meth_call, "RunStep", net)) return;
  PassCost* pc = nullptr;
  for (auto& e : step_costs_)
    if (e.first.meth == meth_call->meth && e.first.backwards == backwards && e.first.layer_sync == layer_sync) {
      pc = &e.second;
      break;
    }
  if (!pc) {
    step_costs_.push_back({StepKey{meth_call->meth, backwards, layer_sync}, PassCost{}});
    pc = &step_costs_.back().second;
  }
  const int n = net->units_flat.size;
  const double t0 = NowSeconds();
  if (!Pays(*pc, n, comp_level, n)) {
    const bool time_it = get_timing && n_threads == 1 && !(compute_thr > comp_level || n < min_units);
    if (time_it) StartTimers(false);
    RunThread0(meth_call, backwards);
    if (time_it) EndTimers();
  } else if (backwards || (layer_sync && !ignore_lay_sync)) {
    Run(meth_call, comp_level, backwards, layer_sync);
  } else {
    // pieces of about eight per task: few enough that taking them costs little against their
    // work, enough that the tasks share the units evenly
    StepRun run{meth_call, net};
    const int chunk = std::max(nibble_chunk, (n - 1) / (8 * tasks.size) + 1);
    using_threads = RunRanges(&UnitCallThreadMgr::StepRange_, &run, n - 1, chunk, true);
  }
  Paid(*pc, n, using_threads, NowSeconds() - t0);
}

void UnitCallThreadMgr::StepRange_(void* ctx, int st, int ed, int thread_no) {
  auto* run = static_cast<StepRun*>(ctx);
  Unit* const* flat = run->net->units_flat.Els();
  const UnitCallMeth& mc = *run->meth_call;
  for (int i = st + 1; i <= ed; ++i)
    if (!flat[i]->skips_unit_calls()) mc.call(flat[i], run->net, thread_no);
}

bool UnitCallThreadMgr::RunRangesStep(RangeFun fun, void* ctx, int n, int chunk, PassCost& pc, double work,
                                      float comp_level) {
  Network* net = network();
  const int n_units = net ? net->units_flat.size : 0;
  const bool thr = n > std::max(1, chunk) && Pays(pc, work, comp_level, n_units);
  const double t0 = NowSeconds();
  const bool ran = RunRanges(fun, ctx, n, chunk, thr);
  Paid(pc, work, ran, NowSeconds() - t0);
  return ran;
}

static void SetTaskRange(taTask_List& tasks, int i, int st, int ed, int inc) {
  auto* tk = static_cast<UnitCallTask*>(tasks.FastEl(i));
  tk->uidx_st = st;
  tk->uidx_ed = ed;
  tk->uidx_inc = inc;
}

void UnitCallThreadMgr::RunThreads_FwdNetSync(const UnitCallMeth* meth_call) {
  Network* net;
  if (BadCall_(meth_call, "RunThreads_FwdNetSync", net) || BadTasks_("RunThreads_FwdNetSync")) return;
  using_threads = true;
  const int t = tasks.size;
  const int n_flat = net->units_flat.size;
  int per_task;
  const int n_alloc = PreAllocCount(n_flat - 1, t, per_task);
  for (int i = 0; i < t; ++i) {
    if (interleave) SetTaskRange(tasks, i, 1 + i, n_alloc - t + 2 + i, t);
    else SetTaskRange(tasks, i, 1 + i * per_task, 1 + i * per_task + per_task, 1);
  }
  StartAndSync_(meth_call, n_alloc + 1, n_flat);
}

void UnitCallThreadMgr::RunThreads_BkwdNetSync(const UnitCallMeth* meth_call) {
  Network* net;
  if (BadCall_(meth_call, "RunThreads_BkwdNetSync", net) || BadTasks_("RunThreads_BkwdNetSync")) return;
  using_threads = true;
  const int t = tasks.size;
  const int last = net->units_flat.size - 1;
  int per_task;
  const int n_alloc = PreAllocCount(last, t, per_task);
  for (int i = 0; i < t; ++i) SetTaskRange(tasks, i, last - i, last - n_alloc + t - i, -t);
  StartAndSync_(meth_call, last - n_alloc, 1);
}

// The layer's contiguous flat range; false for a layer that is not in the table (lesioned
// or not yet built). The count is bounded by the table so a stale layer cannot overrun it.
static bool LayerFlatRange(Layer* lay, Network* net, int& st, int& n) {
  if (lay->lesioned()) return false;
  st = lay->units_flat_idx;
  n = lay->units.leaves;
  if (st < 1 || n < 1) return false;
  n = std::min(n, net->units_flat.size - st);
  return n > 0;
}

// A layer that receives from itself reads its own units while they change: its units run on
// one task, in order, so that what each reads does not depend on the thread count.
static bool ReadsOwnLayer(const Layer* lay) {
  for (int i = 0; i < lay->projections.size; ++i) {
    const Projection* p = lay->projections.FastEl(i);
    if (p && p->from.ptr() == lay) return true;
  }
  return false;
}

void UnitCallThreadMgr::RunLayerThreads_(const UnitCallMeth* meth_call, Network* net, int st, int n,
                                         bool backwards, bool serial) {
  const int t = tasks.size;
  const int last = st + n - 1;
  if (serial || n < min_units || n < t) {
    if (backwards) RunRange0_(meth_call, net, last, st);
    else RunRange0_(meth_call, net, st, last);
    return;
  }
  int per_task;
  const int n_alloc = PreAllocCount(n, t, per_task);
  if (backwards) {
    for (int i = 0; i < t; ++i) SetTaskRange(tasks, i, last - i, last - n_alloc + t - i, -t);
    StartAndSync_(meth_call, last - n_alloc, st);
  } else {
    for (int i = 0; i < t; ++i) SetTaskRange(tasks, i, st + i, st + n_alloc - t + 1 + i, t);
    StartAndSync_(meth_call, st + n_alloc, st + n);
  }
}

void UnitCallThreadMgr::RunThreads_FwdLaySync(const UnitCallMeth* meth_call) {
  Network* net;
  if (BadCall_(meth_call, "RunThreads_FwdLaySync", net) || BadTasks_("RunThreads_FwdLaySync")) return;
  using_threads = true;
  FOREACH_LEAF(Layer, lay, net->layers) {
    int st, n;
    if (LayerFlatRange(lay, net, st, n)) RunLayerThreads_(meth_call, net, st, n, false, ReadsOwnLayer(lay));
  }
}

void UnitCallThreadMgr::RunThreads_BkwdLaySync(const UnitCallMeth* meth_call) {
  Network* net;
  if (BadCall_(meth_call, "RunThreads_BkwdLaySync", net) || BadTasks_("RunThreads_BkwdLaySync")) return;
  using_threads = true;
  for (int li = net->layers.leaves - 1; li >= 0; --li) {
    Layer* lay = net->layers.Leaf(li);
    int st, n;
    if (lay && LayerFlatRange(lay, net, st, n)) RunLayerThreads_(meth_call, net, st, n, true, ReadsOwnLayer(lay));
  }
}

bool UnitCallThreadMgr::UseThreads(float comp_level, int n_units) const {
  const int t = tasks.size;
  if (n_threads == 1 || t < 2) return false;
  return !(compute_thr > comp_level || n_units < min_units || n_units < t);
}

void UnitCallThreadMgr::RunLayer(const UnitCallMeth* meth_call, Layer* lay, float comp_level, bool backwards) {
  Network* net;
  if (BadCall_(meth_call, "RunLayer", net) || !lay) return;
  int st, n;
  if (!LayerFlatRange(lay, net, st, n)) return;
  // the whole-network thresholds of Run first, then the layer's own as in the synchronised paths
  if (ReadsOwnLayer(lay) || !UseThreads(comp_level, net->units_flat.size) || BadTasks_("RunLayer")) {
    using_threads = false;
    if (backwards) RunRange0_(meth_call, net, st + n - 1, st);
    else RunRange0_(meth_call, net, st, st + n - 1);
    return;
  }
  using_threads = true;
  RunLayerThreads_(meth_call, net, st, n, backwards, false);
}

bool UnitCallThreadMgr::RunRanges(RangeFun fun, void* ctx, int n, int chunk, bool threaded) {
  if (!fun || n <= 0) return false;
  if (chunk < 1) chunk = 1;
  if (!threaded || tasks.size < 2 || n <= chunk || InOwnTask_()) {
    for (int st = 0; st < n; st += chunk) fun(ctx, st, std::min(st + chunk, n), -1);
    return false;
  }
  range_fun = fun;
  range_ctx = ctx;
  range_n = n;
  range_chunk = chunk;
  nibble_i.storeRelease(0);
  RunThreads();
  RunTask0();
  SyncThreads();
  range_fun = nullptr;
  range_ctx = nullptr;
  return true;
}

void UnitCallThreadMgr::RunRangesTask_(int thread_no) {
  const int n = range_n;
  const int chunk = range_chunk;
  while (true) {
    const int s = nibble_i.fetchAndAddOrdered(chunk);
    if (s >= n) break;
    range_fun(range_ctx, s, std::min(s + chunk, n), thread_no);
  }
}
