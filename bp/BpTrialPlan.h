#pragma once
// BpTrialPlan: what the passes of a Bp trial need to know of the units and groups, read from
// them in one walk and kept from one trial to the next (BpTrialPlan::Scope, opened by
// Trial_Run and by each pass called on its own, checks it when the outermost scope opens).
// Per layer: whether its units run as flat loops (every unit a BpUnit with one spec that keeps
// the standard unit steps), each unit's clamp, target and skip bits and its bias; per
// projection, every receiver's row of weights over a contiguous run of senders, which the
// forward sums, the backward gather and the fused weight changes all read; and the weight
// update's spans. The steps of a trial change no structure, spec or flag, so the plan holds
// for the whole scope. Between scopes scripts may change any of them: the plan is rebuilt when
// the network's struct_gen or state_gen has moved, its layers or projections were added or
// lesioned, bp_to_inputs changed, or any unit's bits differ (inputs and targets are set per
// trial, with their flags written directly).

#include <typeinfo>
#include <utility>
#include <vector>

#include "UnitCallThreadMgr.h"

class BpConSpec;
class BpNetwork;
class BpUnitSpec;
class Layer;
class Projection;
class RecvCons;
class Unit;
class UnitSpec;

class BpTrialPlan {
 public:
  enum UnitBits : unsigned char {
    SKIP = 1,     // lesioned or set by its layer spec: the unit passes leave it out
    CLAMP = 2,    // EXT
    TARGET = 4,   // TARG
  };
  struct Row {
    float* wt;
    float* dwt;   // null: this row's weight changes are not made by the backward pass
    int s_off;    // first sender, local to the sending layer
    int n;        // 0: an empty group
  };
  struct Prjn {
    Projection* p = nullptr;
    BpConSpec* cs = nullptr;   // the projection's spec when it is a BpConSpec
    int r_st = 0, n_recv = 0;  // the receivers' flat range
    int s_st = 0, n_send = 0;  // the senders' flat range
    bool rows_ok = false;      // every receiver's group is a row of own values over the senders
    bool dwt_ok = false;       // and the rows' dwt stand for what Compute_dWt would do
    bool netin_ok = false;     // and every group sums its net input with ConSpec's own step
    bool from_lesioned = false;
    bool same_cs = false;      // rows_ok, and every group's spec is the projection's
    long n_cons = 0;
    std::vector<Row> rows;              // per receiver
    std::vector<const float*> wrows;    // rows[i].wt, for the block dot kernel
    std::vector<float> sums;            // per receiver: the forward sum of its row
    std::vector<float> dEdA;            // per sender: the gathered error sum
  };
  struct Lay {
    Layer* lay = nullptr;
    int st = 0, n = 0;             // flat range; n 0: lesioned or empty
    BpUnitSpec* us = nullptr;      // non-null: the units run as flat loops
    std::vector<int> recv;         // plan projections in the units' receiving order
    std::vector<int> send;         // plan projections in the units' sending order; -1: adds no error
    bool send_ok = false;          // every sending group either adds no error or is one the gather
                                   // sums (walked only where need_dEdA)
    bool need_dEdA = false;        // some unit computes its dEdA (not clamped, or errors go to inputs)
    bool any_skip = false;         // some unit is left out of the unit passes
    bool fill_dEdNet = true;       // dEdNet of its units may be read before its own step (back or
                                   // self projections into it, units left out): the backward
                                   // pass starts its flat dEdNet from the units
    bool flat_back = false;        // this pass: its senders' sums are in the plan (set by the gather)
  };

  // opens a plan scope on net; the outermost scope's plan is built on first use
  class Scope {
   public:
    explicit Scope(BpNetwork* net);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    BpNetwork* net_;
  };

  std::vector<Lay> lays;    // the network's layers in leaf order
  std::vector<Prjn> prjns;  // n_prjns in use
  int n_prjns = 0;
  std::vector<unsigned char> bits;   // per flat index (UnitBits)
  std::vector<float*> bias_wt;       // per flat index: the bias's own weight; null: no bias, or a
                                     // clamped unit (no step reads its bias)
  std::vector<float*> bias_dwt;      // and its weight change, where it has one
  std::vector<float> part;           // scratch of the backward gather's partial rows
  std::vector<int> take;             // scratch of the backward gather: the projections it sums
  std::vector<char> take_dwt;        // and whether it makes their weight changes
  std::vector<Projection*> order;    // scratch of the plan walk
  std::vector<char> send_live;
  // scratch of the walks, which run in chunks of units (on the tasks for wide layers): each
  // chunk writes only its own units' entries and its own summary, merged in chunk order
  struct ChunkSum {
    const std::type_info* t0;   // the first unit not left out: its type, spec and group count
    UnitSpec* us0;
    int n_recv0;
    bool first_ok;              // a BpUnit with a BpUnitSpec
    bool uniform;               // every other unit like the first
    bool need_dEdA, any_skip;
    bool ok, same_cs, dwt;      // the chunk's rows
    long n_cons;
  };
  std::vector<ChunkSum> chunk_sums;
  std::vector<char> chunk_need, chunk_ok;

  // the weight update: consecutive groups of one spec whose arrays follow one another (the rows
  // of a projection's block), one run of the rule each; the groups that go through their spec;
  // the biases. Collected on the first update after a build (wt_built).
  struct WtSpan {
    BpConSpec* cs;
    float* wt;
    float* dwt;
    float* pdw;
    long n;
  };
  std::vector<WtSpan> wt_spans;
  std::vector<long> wt_first;   // per span: its first piece of a threaded update
  long wt_pieces = 0, wt_cons = 0;
  std::vector<std::pair<RecvCons*, Unit*>> wt_other;
  std::vector<std::pair<Unit*, BpConSpec*>> wt_biased;   // biases whose spec does more
  struct BiasWt {
    BpConSpec* cs;   // keeps BpConSpec's B_Compute_Weights
    float *wt, *dwt, *pdw;
  };
  std::vector<BiasWt> wt_bias_own;
  bool wt_ok = false;     // every unit's spec keeps BpUnitSpec's update
  bool wt_built = false;

  // the measured thread choice of each step (UnitCallThreadMgr::RunRangesStep); kept across builds
  UnitCallThreadMgr::PassCost cost_fwd, cost_back, cost_reduce, cost_groups, cost_back_units, cost_fill,
      cost_bias_dwt, cost_bias_check, cost_wt, cost_wt_biases, cost_wt_bias_own, cost_lrate;

  void Build(BpNetwork* net);
  // the plan kept still stands for the network (see above)
  bool Current(BpNetwork* net);
  Prjn* Find(const Projection* p);
  int depth = 0;
  bool built = false;
  bool checked = false;   // Current was asked since the outermost scope opened

 private:
  int built_struct_ = 0, built_state_ = 0, built_nf_ = 0;
  bool built_to_inputs_ = false;
  std::vector<int> built_prjns_;   // per layer: its projections at the build, -1 lesioned
  void AddRecv(BpNetwork* net, int li);
  void AddSend(BpNetwork* net, int li);
};
