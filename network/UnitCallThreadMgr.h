#pragma once
// UnitCallThreadMgr: runs one unit method for every real, non-lesioned unit of its network,
// on the calling thread or spread over the tasks of korvex's pool (task 0 on the caller).
// Each network owns one (its `threads`); every per-unit step goes through Run.
//
// Work split of a threaded run: each task first takes a pre-assigned share of the units
// (alloc_pct of them, at least one per task, interleaved or in blocks) without touching any
// shared state, then takes chunks of nibble_chunk units from the shared counter nibble_i
// until the range is used up, so that late or slow tasks simply take fewer chunks. Every
// unit is called by exactly one task; a unit method may write only its own unit, its own
// receiving groups and data indexed by the thread number it is given (task_id, or -1 on the
// calling-thread fallback; per-thread buffers map -1 to row 0).
//
// Which task computes which unit depends on timing, so a method whose result depends on the
// task (sender-based net input into per-task rows) is reproducible only after its rows are
// summed in a fixed order by the caller; receiver-based methods give the same bits for any
// thread count.

#include "taThreadMgr.h"
#include "taAtomicInt.h"
#include "taTaskMethCall2.h"

#include <utility>
#include <vector>

class Network;
class Unit;
class Layer;

// one unit method taking the network and the thread number
using UnitCallMeth = taTaskMethCall2<Unit, void, Network*, int>;

class UnitCallThreadMgr : public taThreadMgr {
 public:
  float alloc_pct;       // proportion (0-1) of the units pre-assigned to the tasks; the rest is nibbled
  int nibble_chunk;      // units a task takes per nibble
  float compute_thr;     // a call whose compute level is below this runs on the calling thread
  int min_units;         // fewer units than this (network, or layer when layer-synchronised) run unthreaded
  bool interleave;       // pre-assigned units interleaved across tasks (forward whole-network runs)
  bool ignore_lay_sync;  // layer-synchronised calls run as whole-network calls
  bool using_threads;    // whether the last (or current) Run used the tasks

  // not registered: shared work-sharing state of the current run
  taAtomicInt nibble_i;  // next flat index to hand out (-1 after initialisation)
  int nibble_stop;       // where nibbling ends: exclusive going forwards, inclusive backwards
  int n_threads_prev;    // thread count the tasks were last made for

  Network* network() const;

  // calls meth_call for every real, non-lesioned unit once; comp_level: the method's
  // normalised cost (0 lightest .. 1 heaviest)
  void Run(const UnitCallMeth* meth_call, float comp_level, bool backwards = false, bool layer_sync = false);
  void RunThread0(const UnitCallMeth* meth_call, bool backwards = false);
  void RunThreads_FwdNetSync(const UnitCallMeth* meth_call);
  void RunThreads_BkwdNetSync(const UnitCallMeth* meth_call);
  void RunThreads_FwdLaySync(const UnitCallMeth* meth_call);
  void RunThreads_BkwdLaySync(const UnitCallMeth* meth_call);

  // the units of one layer, as a layer-synchronised Run computes that layer: the same
  // thresholds, split and nibbling. A step that must do network-level work between layers
  // (a backward pass gathering the next layer's errors) calls it layer by layer.
  void RunLayer(const UnitCallMeth* meth_call, Layer* lay, float comp_level, bool backwards = false);

  // Range work that is not one call per unit (dense kernels over blocks of units): fun(ctx,
  // st, ed, thread_no) for consecutive chunks [st, ed) of [0, n), chunk items each (the last
  // may be shorter), every chunk exactly once. Tasks take chunks from the shared counter;
  // the run is threaded when `threaded` and there are tasks and more than one chunk, else it
  // runs on the calling thread with thread number -1. fun must write only what its chunk
  // owns, so the result does not depend on which task ran which chunk.
  using RangeFun = void (*)(void* ctx, int st, int ed, int thread_no);
  // Returns whether the tasks ran.
  // n_run > 1: only the first n_run tasks take part (0: all)
  bool RunRanges(RangeFun fun, void* ctx, int n, int chunk, bool threaded, int n_run = 0);
  // whether a call of this level over this many units would use the tasks (Run's thresholds)
  bool UseThreads(float comp_level, int n_units) const;

  // The thread choice of a compute step from its own cost. Each step keeps a PassCost; Pays
  // says before a run whether splitting `work` (in the step's own measure: connections sent,
  // units called) pays, and over how many tasks (pc.tasks); Paid records after it what the run
  // cost. The step's cost on the calling thread is measured on its own runs there (and again
  // now and then); a split over m tasks is predicted to take the dispatch of m tasks (measured
  // once per m after the tasks are made) plus that cost over m times the efficiency its split
  // runs had, and the step is split over the m that is fastest when that beats the calling
  // thread. A split run slower than the calling thread would have been keeps the step there
  // for a while. Results never depend on the choice. With min_units at 1, every step that
  // Run's thresholds allow is split over all tasks (to compare thread counts).
  static constexpr int kTaskCounts = 10;
  struct PassCost {
    double s_per_work = -1.0;   // seconds per unit of work on the calling thread (running mean; < 0 unknown)
    int hold = 0;               // runs left on the calling thread after threads did not pay
    int since_probe = 0;        // split runs since the cost was last measured on the calling thread
    // per task count Pays chooses from (2, 4, 8, ... below all, then all): the split runs'
    // efficiency, calling-thread cost / (tasks x (time - dispatch)); <= 0 not yet measured
    float eff[kTaskCounts] = {};
    int eff_tasks = 0;          // the task count the efficiencies were measured with (0: none yet)
    int tasks = 0;              // tasks of the run Pays chose (0 or 1: the calling thread)
  };
  bool Pays(PassCost& pc, double work, float comp_level, int n_units);
  void Paid(PassCost& pc, double work, bool threaded, double wall_s);
  // seconds to start the first n_run tasks on nothing and wait for them (measured on first
  // use for each count; all tasks when n_run is 0)
  double DispatchCost(int n_run = 0);
  // Run, split only where Pays says so (the cost kept per method and direction); a split
  // forward whole-network run takes the units in pieces sized to the tasks, not nibble_chunk.
  // fused, when given, computes what meth_call computes over a range of units (flat indices
  // st + 1 .. ed, ctx the network), as one loop: a forward run not synchronised by layer
  // calls it over its range or each task's pieces instead of calling the method unit by unit
  // (the choice of threads is the method's, unchanged).
  void RunStep(const UnitCallMeth* meth_call, float comp_level, bool backwards = false, bool layer_sync = false,
               RangeFun fused = nullptr);
  // RunRanges, split only where Pays says so for `work`; returns whether the tasks ran
  bool RunRangesStep(RangeFun fun, void* ctx, int n, int chunk, PassCost& pc, double work, float comp_level);

  // The choice over a sequence of steps run again and again (a settling cycle). A split step
  // leaves its units in other cores' caches, so the steps on the calling thread after it run
  // slower, which no step's own measure sees. A SeqCost compares whole runs of the sequence
  // with the steps' own choices against runs with every step on the calling thread, per unit
  // of the sequence's work (bands of similar work apart), keeps the faster and tries the other
  // once every so many runs: the sequence is never slower than on one thread by more than
  // that trial. BeginSeq before a run (true: this run keeps every step on the calling
  // thread), EndSeq after it with the run's work and time.
  struct SeqCost {
    static constexpr int kBands = 64;   // half-octaves of work
    // runs of each way before the two are compared (a first split run also warms the caches)
    static constexpr int kWarmRuns = 3;
    struct Band {
      double s_split = -1.0, s_one = -1.0;   // seconds per work of each way (running means; < 0 unknown)
      int n_split = 0, n_one = 0;            // runs of each way so far (each is run a few times first)
      int since_probe = 0;
    };
    Band bands[kBands];
    int n_tasks = 0;          // the task count the bands were measured with
    double last_work = 0.0;   // the previous run's work: the next run's is about the same
    int band = -1;            // band of the current run
    bool one = false;         // the current run keeps every step on the calling thread
  };
  bool BeginSeq(SeqCost& sc);
  void EndSeq(SeqCost& sc, double work, double wall_s);
  // every step stays on the calling thread (set by BeginSeq for a whole run of a sequence)
  bool all_on_caller = false;
  static double NowSeconds();

  // units pre-assigned for a run over n_units with n_tasks tasks (a multiple of n_tasks, at
  // most n_units); per_task receives the share of each task
  int PreAllocCount(int n_units, int n_tasks, int& per_task) const;

  void InitAll() override;

  TA_BASEFUNS(UnitCallThreadMgr, taThreadMgr);
 public:
  // only the toolkit's own settings are copied
  void Copy_(const UnitCallThreadMgr&) {}
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  // flat indices st .. ed (inclusive, either direction) on the calling thread, thread -1
  void RunRange0_(const UnitCallMeth* meth_call, Network* net, int st, int ed);
  // points every task at meth_call, sets the nibble range and runs all tasks
  void StartAndSync_(const UnitCallMeth* meth_call, int nibble_st, int nib_stop);
  // one layer of a layer-synchronised path (the layer's range is st .. st + n - 1)
  void RunLayerThreads_(const UnitCallMeth* meth_call, Network* net, int st, int n, bool backwards, bool serial);
 public:
  // not registered: the range work of the current RunRanges (null during unit runs)
  RangeFun range_fun = nullptr;
  void* range_ctx = nullptr;
  int range_n = 0;
  int range_chunk = 1;
  // a task's share of the range work: chunks from nibble_i until the range is used up
  void RunRangesTask_(int thread_no);
 private:
  // the call cannot be run at all (reported)
  bool BadCall_(const UnitCallMeth* meth_call, const char* fun, Network*& net);
  // the tasks cannot run a threaded path (reported)
  bool BadTasks_(const char* fun);

  void Initialize();
  void Destroy() {}

  std::vector<double> dispatch_s_;   // per task count (index), < 0 not yet measured
  // the task count Pays would split work over, and the predicted time; 0 when none pays
  int BestTasks_(const PassCost& pc, double one_s, double& split_s);
  struct StepKey {
    UnitCallMeth::Meth meth;
    bool backwards, layer_sync;
  };
  std::vector<std::pair<StepKey, PassCost>> step_costs_;
  // a split forward RunStep: units st + 1 .. ed (flat indices) of each piece
  struct StepRun {
    const UnitCallMeth* meth_call;
    Network* net;
    RangeFun fused;
  };
  static void StepRange_(void* ctx, int st, int ed, int thread_no);
};
