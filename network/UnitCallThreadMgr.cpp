/*
 * Decides whether a pass over the network's units runs on the calling thread or is split over the
 * tasks, and carries out the split. Run goes by fixed thresholds, while RunStep and RunRangesStep
 * also ask Pays, which compares measured costs, and report the time taken to Paid. BeginSeq and
 * EndSeq bracket a sequence of steps and can keep all of it on the calling thread through
 * all_on_caller. Splits share one counter and one set of task fields, so only one may be open at a
 * time. InitAll has to build the tasks before anything can be split.
 */
#include "UnitCallThreadMgr.h"

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "Unit.h"
#include "UnitCallTask.h"
#include "taMisc.h"

#include <algorithm>
#include <chrono>
#include <cmath>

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
  // There is one thread fewer than tasks because the calling thread runs task 0. When both counts
  // already fit, the measured costs are kept; a rebuild drops them, as they hold for one thread
  // count only.
  if (threads.size == n_threads - 1 && tasks.size == n_threads) return;
  n_threads_prev = n_threads;
  inherited::InitAll();
  dispatch_s_.clear();
  step_costs_.clear();
  Network* net = network();
  for (int i = 0; i < tasks.size; ++i)
    if (auto* tk = dynamic_cast<UnitCallTask*>(tasks.FastEl(i))) tk->network = net;
}

void UnitCallThreadMgr::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Edits that leave n_threads alone must not rebuild the threads.
  if (taMisc::is_loading || n_threads == n_threads_prev) return;
  if (Network* net = network()) net->BuildUnits_Threads();
}

// Rounds the share asked for by alloc_pct down to a multiple of n_tasks, but gives each task at
// least one unit if there are enough. With 4 tasks and alloc_pct 0.5, 10 units give 5, cut to 4,
// so per_task is 1. With 3 units the minimum of 4 is too many, so the count drops to 0 and
// everything is nibbled.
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

// Also fills in net, which callers may use only after a false return.
bool UnitCallThreadMgr::BadCall_(const UnitCallMeth* meth_call, const char* fun, Network*& net) {
  net = network();
  if (TestError(!meth_call || !meth_call->IsValid(), fun, "no unit method to call")) return true;
  if (TestError(!net, fun, "the thread manager does not belong to a network")) return true;
  return false;
}

// SetTaskRange and StartAndSync_ cast the tasks to UnitCallTask without checking, so each path
// that leads to them has to pass this test first.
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
  // A comp_level equal to compute_thr is heavy enough for threads.
  const bool stay = compute_thr > comp_level || n_flat < min_units || n_flat < t;
  // without tasks (InitAll not yet run) there is nothing to share the work with
  if (n_threads == 1 || stay || t < 1) {
    // A run on the calling thread is timed only if a single thread is configured and the call
    // passes the thresholds for splitting.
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

// Both ends are inclusive and their order gives the direction; st == ed calls one unit. Thread
// number -1 tells the method that it runs outside the tasks.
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
  // With only the null unit in the table, the range 1 to 0 would be taken as a backwards one and
  // index past the end.
  if (last < 1) return;
  if (backwards) RunRange0_(meth_call, net, last, 1);
  else RunRange0_(meth_call, net, 1, last);
}

// The method, the stop and the counter must be in place before RunThreads, since the tasks read
// them once started. The calling thread then works as task 0, and SyncThreads waits for the
// others.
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
// runs a step stays on the calling thread after a split run of it did not pay
constexpr int kHoldRuns = 32;
// split runs between two measurements of a step's cost on the calling thread
constexpr int kProbeEvery = 256;
// the efficiency assumed for a task count whose split runs have not been measured yet
constexpr double kEffGuess = 0.5;
// runs of a sequence between two trials of the way that is not the faster
constexpr int kSeqProbeEvery = 32;

// the task counts a split is chosen from: 2, 4, 8, ... below all, and all
int TaskCounts(int all, int* out) {
  // For 6 tasks the list is 2, 4, 6, for 8 it is 2, 4, 8, and for 1 it is empty. The loop bound
  // keeps one slot free for the full count.
  int k = 0;
  for (int m = 2; m < all && k < UnitCallThreadMgr::kTaskCounts - 1; m *= 2) out[k++] = m;
  if (all >= 2) out[k++] = all;
  return k;
}
// Finds the smallest listed count that is at least m: of 6 tasks, m = 5 falls under the entry for
// 6. It needs all >= 2, since an empty list would give -1.
int TaskCountIdx(int all, int m) {
  int c[UnitCallThreadMgr::kTaskCounts];
  const int k = TaskCounts(all, c);
  for (int i = 0; i < k; ++i)
    if (c[i] >= m) return i;
  return k - 1;
}
}  // namespace

// Measures what starting and joining m tasks costs by sending empty pieces through RunRanges, and
// keeps the result for each count until the number of tasks changes or InitAll clears it. The
// measurement overwrites the shared counter and range fields, so it must not happen during a
// split; inside a task the answer is 0.
double UnitCallThreadMgr::DispatchCost(int n_run) {
  const int t = tasks.size;
  if (t < 2 || InOwnTask_()) return 0.0;
  const int m = n_run <= 0 ? t : std::clamp(n_run, 2, t);
  if ((int)dispatch_s_.size() != t + 1) dispatch_s_.assign(t + 1, -1.0);
  if (dispatch_s_[m] >= 0.0) return dispatch_s_[m];
  auto nop = [](void*, int, int, int) {};
  double ts[9];
  // These runs are not timed and only warm the threads up. Having m pieces of one item keeps
  // RunRanges off its inline path, and the median of the nine timed runs below discounts a few
  // delayed ones.
  for (int i = 0; i < 3; ++i) RunRanges(nop, nullptr, m, 1, true, m);
  for (double& ti : ts) {
    const double t0 = NowSeconds();
    RunRanges(nop, nullptr, m, 1, true, m);
    ti = NowSeconds() - t0;
  }
  std::sort(ts, ts + 9);
  dispatch_s_[m] = ts[4];
  return dispatch_s_[m];
}

// Predicts the wall time for each count as its dispatch cost plus one_s over the effective number
// of tasks, and returns the fastest count, or 0 if none beats one_s. With one_s at 100 µs,
// dispatch at 10 µs and the guessed efficiency of 0.5, 4 tasks come to 10 + 100 / (4 * 0.5) = 60
// µs.
int UnitCallThreadMgr::BestTasks_(const PassCost& pc, double one_s, double& split_s) {
  int c[kTaskCounts];
  const int k = TaskCounts(tasks.size, c);
  int best = 0;
  split_s = one_s;
  for (int i = 0; i < k; ++i) {
    // an unmeasured count takes the efficiency of the nearest larger one that was measured
    // (efficiency falls with the count), else a guess that a first split run then corrects
    double eff = kEffGuess;
    for (int j = i; j < k; ++j)
      if (pc.eff[j] > 0.0f) {
        eff = pc.eff[j];
        break;
      }
    const double t = DispatchCost(c[i]) + one_s / (c[i] * eff);
    if (t < split_s) {
      split_s = t;
      best = c[i];
    }
  }
  return best;
}

// Leaves the chosen task count in pc.tasks, which is 0 whenever the answer is false. The caller
// has to time the run and pass it to Paid, or there will be no costs to compare.
bool UnitCallThreadMgr::Pays(PassCost& pc, double work, float comp_level, int n_units) {
  pc.tasks = 0;
  if (!UseThreads(comp_level, n_units) || InOwnTask_()) return false;
  // A min_units of 1 or less forces the split without looking at costs, and Paid then records no
  // efficiency and no hold.
  if (min_units <= 1) {
    pc.tasks = tasks.size;
    return true;
  }
  // This comes before the hold, so a sequence kept on the calling thread does not use up held
  // runs.
  if (all_on_caller) return false;
  if (pc.eff_tasks != 0 && pc.eff_tasks != tasks.size) {
    // measured with another thread count: the counts they belong to are gone
    std::fill(pc.eff, pc.eff + kTaskCounts, 0.0f);
    pc.eff_tasks = 0;
  }
  // Held runs still refresh s_per_work through Paid, so the next choice rests on newer figures.
  if (pc.hold > 0) {
    --pc.hold;
    return false;
  }
  // unknown: measured on the calling thread first
  if (pc.s_per_work < 0.0 || work <= 0.0) return false;
  const double one_s = pc.s_per_work * work;
  // cheaper than waking the fewest tasks: nothing can pay
  if (one_s <= DispatchCost(2)) return false;
  double split_s;
  const int m = BestTasks_(pc, one_s, split_s);
  if (m < 2) return false;
  // Only runs that would have been split are counted. One in 256 goes to the calling thread
  // instead, because its cost would otherwise grow stale as long as splitting pays.
  if (++pc.since_probe >= kProbeEvery) {
    pc.since_probe = 0;
    return false;
  }
  pc.tasks = m;
  return true;
}

// Feeds one timed run back into pc: a split run updates the efficiency of its task count, and a
// run on the calling thread updates the seconds per unit of work.
void UnitCallThreadMgr::Paid(PassCost& pc, double work, bool threaded, double wall_s) {
  if (work <= 0.0) return;
  if (threaded) {
    if (pc.s_per_work < 0.0) return;
    const double one_s = pc.s_per_work * work;
    const int m = pc.tasks >= 2 ? pc.tasks : tasks.size;
    if (m >= 2 && min_units > 1) {
      // Turns the prediction in BestTasks_ round to get the efficiency. With one_s = 100 µs, 4
      // tasks, a wall time of 50 and a dispatch cost of 10, busy is 40 and e is 100 / (4 * 40) =
      // 0.625. The floor keeps the divisor positive when the wall time is below the dispatch cost.
      const double busy = std::max(wall_s - DispatchCost(m), 1e-9);
      const float e = (float)std::clamp(one_s / (m * busy), 0.01, 1.0);
      float& eff = pc.eff[TaskCountIdx(tasks.size, m)];
      // An efficiency of 0 means not measured, so the first value is taken whole.
      eff = eff > 0.0f ? 0.5f * eff + 0.5f * e : e;
      pc.eff_tasks = tasks.size;
    }
    if (wall_s > one_s && min_units > 1) pc.hold = kHoldRuns;
    return;
  }
  const double x = wall_s / work;
  // A negative cost means none is known yet; later runs count for a quarter, which damps a single
  // slow one.
  pc.s_per_work = pc.s_per_work < 0.0 ? x : 0.75 * pc.s_per_work + 0.25 * x;
}

namespace {
// Bands are half a doubling wide: before the clamp, work 1024 gives 2 * 10 = 20 and 1500 gives 21.
// The negated test also puts NaN in band 0.
int SeqBand(double work) {
  if (!(work > 1.0)) return 0;
  return std::clamp((int)(2.0 * std::log2(work)), 0, UnitCallThreadMgr::SeqCost::kBands - 1);
}
}  // namespace

// Returns true when the coming sequence is to stay on the calling thread. Its work is not known
// yet, so the work of the last one picks the band. EndSeq must follow, since it is what lifts
// all_on_caller again.
bool UnitCallThreadMgr::BeginSeq(SeqCost& sc) {
  sc.one = false;
  // After the early returns below, band -1 tells EndSeq to book no time.
  sc.band = -1;
  all_on_caller = false;
  if (n_threads == 1 || tasks.size < 2 || min_units <= 1 || InOwnTask_()) return false;
  if (sc.n_tasks != tasks.size) {
    // measured with another thread count (or never)
    for (SeqCost::Band& b : sc.bands) b = SeqCost::Band{};
    sc.n_tasks = tasks.size;
  }
  if (sc.last_work <= 0.0) return false;
  sc.band = SeqBand(sc.last_work);
  SeqCost::Band& b = sc.bands[sc.band];
  if (b.n_one < SeqCost::kWarmRuns) sc.one = true;            // the calling thread's cost first
  else if (b.n_split < SeqCost::kWarmRuns) sc.one = false;    // then the steps' own choice
  else {
    const bool one_faster = b.s_one <= b.s_split;
    sc.one = one_faster;
    // One run in 32 takes the slower way, so that its average stays current and the choice can
    // change.
    if (++b.since_probe >= kSeqProbeEvery) {
      b.since_probe = 0;
      sc.one = !one_faster;
    }
  }
  all_on_caller = sc.one;
  // a split run's dispatch costs are measured before it, not within its time
  if (!sc.one) {
    int c[kTaskCounts];
    const int k = TaskCounts(tasks.size, c);
    for (int i = 0; i < k; ++i) DispatchCost(c[i]);
  }
  return sc.one;
}

// Books the time under the work really done, whose band can differ from the one BeginSeq assumed.
// last_work is stored even if nothing is booked, because BeginSeq cannot pick a band without it.
void UnitCallThreadMgr::EndSeq(SeqCost& sc, double work, double wall_s) {
  all_on_caller = false;
  if (sc.band >= 0 && work > 0.0) {
    SeqCost::Band& b = sc.bands[SeqBand(work)];
    double& s = sc.one ? b.s_one : b.s_split;
    ++(sc.one ? b.n_one : b.n_split);
    const double x = wall_s / work;
    s = s < 0.0 ? x : 0.75 * s + 0.25 * x;
  }
  sc.last_work = work;
  sc.band = -1;
}

// Costs are kept per method, direction and layer_sync flag, with the table size as the work. If
// given, fused handles a whole range of units in one call in place of meth_call, but not in
// backwards runs or in layer-synchronised splits.
void UnitCallThreadMgr::RunStep(const UnitCallMeth* meth_call, float comp_level, bool backwards, bool layer_sync,
                                RangeFun fused) {
  Network* net;
  if (BadCall_(meth_call, "RunStep", net)) return;
  const int n = net->units_flat.size;
  if (backwards) fused = nullptr;
  // the whole range on the calling thread, thread -1
  auto run0 = [&] {
    if (!fused) return RunThread0(meth_call, backwards);
    using_threads = false;
    // Ranges for fused leave out the null unit and count from 0, so [0, n - 1) means flat units 1
    // to n - 1.
    if (n > 1) fused(net, 0, n - 1, -1);
  };
  if (!UseThreads(comp_level, n) || InOwnTask_()) {
    // nothing to choose: no cost to keep
    const bool time_it = get_timing && n_threads == 1 && !(compute_thr > comp_level || n < min_units);
    if (time_it) StartTimers(false);
    run0();
    if (time_it) EndTimers();
    return;
  }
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
  const double t0 = NowSeconds();
  if (!Pays(*pc, n, comp_level, n)) {
    run0();
  } else if (backwards || (layer_sync && !ignore_lay_sync)) {
    // Run uses all tasks whatever Pays picked, so the count is set again for Paid to rate the
    // right one.
    pc->tasks = tasks.size;
    Run(meth_call, comp_level, backwards, layer_sync);
  } else {
    // pieces of about eight per task: few enough that taking them costs little against their
    // work, enough that the tasks share the units evenly
    StepRun run{meth_call, net, fused};
    const int m = std::max(2, pc->tasks);
    // For a table of 3001 and 4 tasks this is 3000 / 32 + 1 = 94, which makes 32 pieces.
    const int chunk = std::max(nibble_chunk, (n - 1) / (8 * m) + 1);
    using_threads = RunRanges(&UnitCallThreadMgr::StepRange_, &run, n - 1, chunk, true, m);
  }
  // RunRanges may have run inline after all; using_threads then books the time as a cost of the
  // calling thread.
  Paid(*pc, n, using_threads, NowSeconds() - t0);
}

// Range items lie one below the flat index: [0, 94) covers units 1 to 94.
void UnitCallThreadMgr::StepRange_(void* ctx, int st, int ed, int thread_no) {
  auto* run = static_cast<StepRun*>(ctx);
  if (run->fused) return run->fused(run->net, st, ed, thread_no);
  Unit* const* flat = run->net->units_flat.Els();
  const UnitCallMeth& mc = *run->meth_call;
  for (int i = st + 1; i <= ed; ++i)
    if (!flat[i]->skips_unit_calls()) mc.call(flat[i], run->net, thread_no);
}

// The caller keeps pc and may measure work in its own unit, as long as run time grows with it.
// Runs too small or too light to split are not booked. The result says whether the range was
// split.
bool UnitCallThreadMgr::RunRangesStep(RangeFun fun, void* ctx, int n, int chunk, PassCost& pc, double work,
                                      float comp_level) {
  Network* net = network();
  const int n_units = net ? net->units_flat.size : 0;
  if (n <= std::max(1, chunk) || !UseThreads(comp_level, n_units) || InOwnTask_())
    return RunRanges(fun, ctx, n, chunk, false);
  const bool thr = Pays(pc, work, comp_level, n_units);
  // The clock starts after Pays, which may itself measure dispatch costs.
  const double t0 = NowSeconds();
  const bool ran = RunRanges(fun, ctx, n, chunk, thr, thr ? pc.tasks : 0);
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
    // With 4 tasks and n_alloc = 8, interleaving gives task 0 units 1 and 5 (end 6) and task 3
    // units 4 and 8 (end 9), while blocks give task 0 units 1 and 2. Either way nibbling starts at
    // 9.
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
  // With last = 20, 4 tasks and n_alloc = 8, task 0 gets 20 and 16, task 3 gets 17 and 13, and
  // nibbling runs from 12 down to 1.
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

// Returns only when the whole layer is done, which is what keeps the layers in step. min_units is
// compared with the layer's own size here, so a small layer stays on the calling thread.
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
    // With st = 10, 4 tasks and n_alloc = 8, task 0 gets 10 and 14, task 3 gets 13 and 17, and
    // nibbling starts at 18.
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
  // Layers are visited last to first, each finished before the next begins.
  for (int li = net->layers.leaves - 1; li >= 0; --li) {
    Layer* lay = net->layers.Leaf(li);
    int st, n;
    if (lay && LayerFlatRange(lay, net, st, n)) RunLayerThreads_(meth_call, net, st, n, true, ReadsOwnLayer(lay));
  }
}

// Must agree with the test for staying in Run, because RunStep calls Run after this has passed and
// books the result as a split.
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
    // Unsuitable tasks are reported, but the layer is still computed, on the calling thread.
    using_threads = false;
    if (backwards) RunRange0_(meth_call, net, st + n - 1, st);
    else RunRange0_(meth_call, net, st, st + n - 1);
    return;
  }
  using_threads = true;
  RunLayerThreads_(meth_call, net, st, n, backwards, false);
}

// Returns true if the tasks shared the range, false if it ran inline or was empty. Both ways cut
// it at the same places, but split pieces run at the same time and in no fixed order, so fun must
// not depend on one piece following another.
bool UnitCallThreadMgr::RunRanges(RangeFun fun, void* ctx, int n, int chunk, bool threaded, int n_run) {
  if (!fun || n <= 0) return false;
  if (chunk < 1) chunk = 1;
  const int m = n_run <= 0 ? tasks.size : std::min(n_run, tasks.size);
  // A call from inside a task has to run inline, as the outer split is still using the counter.
  if (!threaded || m < 2 || n <= chunk || InOwnTask_()) {
    for (int st = 0; st < n; st += chunk) fun(ctx, st, std::min(st + chunk, n), -1);
    return false;
  }
  range_fun = fun;
  range_ctx = ctx;
  range_n = n;
  range_chunk = chunk;
  nibble_i.storeRelease(0);
  RunThreadsOf(m);
  RunTask0();
  SyncThreads();
  // UnitCallTask::run looks at range_fun first, so if it stayed set the next unit run would call
  // it instead of its own method.
  range_fun = nullptr;
  range_ctx = nullptr;
  return true;
}

// The counter runs past the end: with n = 10 and chunk 4 the fetches give 0, 4, 8 and 12, the
// piece at 8 is cut to two items, and a task leaves at its first value of n or more.
void UnitCallThreadMgr::RunRangesTask_(int thread_no) {
  const int n = range_n;
  const int chunk = range_chunk;
  while (true) {
    const int s = nibble_i.fetchAndAddOrdered(chunk);
    if (s >= n) break;
    range_fun(range_ctx, s, std::min(s + chunk, n), thread_no);
  }
}
