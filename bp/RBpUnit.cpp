/*
 * Keeps a recurrent unit's history and moves the unit through it. StoreState appends the present
 * state during the forward steps; RestoreState then loads a chosen tick with its predecessor, and
 * StepBack walks towards older ticks one at a time. These readers turn a tick into a storage
 * position through BufIdx, which takes start and length from ext_flags for all four buffers, so
 * the buffers have to change in step. Resetting and clamping are handed to the unit's spec.
 */
#include "RBpUnit.h"

#include "BpNetwork.h"
#include "RBpUnitSpec.h"

void RBpUnit::Initialize() {
  da = ddE = 0.0f;
  prv_ext_flag = Unit::NO_EXTERNAL;
  prv_targ = prv_ext = prv_act = act_raw = prv_net = prv_dEdA = prv_dEdNet = clmp_net = 0.0f;
}

void RBpUnit::Copy_(const RBpUnit& cp) {
  da = cp.da;
  ddE = cp.ddE;
  prv_ext_flag = cp.prv_ext_flag;
  prv_targ = cp.prv_targ;
  prv_ext = cp.prv_ext;
  prv_act = cp.prv_act;
  act_raw = cp.act_raw;
  prv_net = cp.prv_net;
  prv_dEdA = cp.prv_dEdA;
  prv_dEdNet = cp.prv_dEdNet;
  ext_flags = cp.ext_flags;
  targs = cp.targs;
  exts = cp.exts;
  acts = cp.acts;
}

void RBpUnit::StoreState() {
  // The flag is held as a float so that it fits the same buffer type as the other values; the
  // readers cast it back through int.
  ext_flags.CircAddExpand((float)ext_flag);
  targs.CircAddExpand(targ);
  exts.CircAddExpand(ext);
  acts.CircAddExpand(act);
}

// Ticks beyond the stored steps are refused, not only those beyond the storage: storage past
// the stored length holds stale or never-written values.
int RBpUnit::BufIdx(int tick) const {
  // Example: with size 8, st_idx 6 and length 5, tick 1 maps to 7, tick 3 to 9 and after wrapping
  // to 1, and tick 5 is refused.
  const int sz = ext_flags.size;
  if (tick < 0 || sz <= 0 || tick >= ext_flags.length) return -1;
  long idx = (long)ext_flags.st_idx + tick;
  // One subtraction is enough because the start lies inside the storage and tick is below the
  // stored length.
  if (idx >= sz) idx -= sz;
  if (idx < 0 || idx >= sz) return -1;
  // the four buffers grow together; one that did not (a file edited by hand) is not read
  if (idx >= targs.size || idx >= exts.size || idx >= acts.size) return -1;
  return (int)idx;
}

bool RBpUnit::StepBack(int tick) {
  const int idx = BufIdx(tick);
  if (idx < 0) return false;
  // The previous state has to move into the current fields before it is overwritten from the
  // buffers. Example: with tick 4 current and tick 3 previous, StepBack(2) makes tick 3 current
  // and tick 2 previous. The net input and the error derivatives are not touched.
  ext_flag = prv_ext_flag;
  targ = prv_targ;
  ext = prv_ext;
  act = prv_act;
  prv_ext_flag = (Unit::ExtType)(int)ext_flags.FastEl(idx);
  prv_targ = targs.FastEl(idx);
  prv_ext = exts.FastEl(idx);
  prv_act = acts.FastEl(idx);
  return true;
}

// Gives StepBack its starting point: after RestoreState(4) the unit holds ticks 4 and 3, and the
// next call is StepBack(2). A false result does not by itself mean that nothing changed, since
// tick 0 loads the current state and still returns false.
bool RBpUnit::RestoreState(int tick) {
  const int idx = BufIdx(tick);
  if (idx < 0) return false;
  ext_flag = (Unit::ExtType)(int)ext_flags.FastEl(idx);
  targ = targs.FastEl(idx);
  ext = exts.FastEl(idx);
  act = acts.FastEl(idx);
  // tick 0 at the start of the storage has no earlier step: the previous state stays
  const int pidx = BufIdx(tick - 1);
  if (pidx < 0) return false;
  prv_ext_flag = (Unit::ExtType)(int)ext_flags.FastEl(pidx);
  prv_targ = targs.FastEl(pidx);
  prv_ext = exts.FastEl(pidx);
  prv_act = acts.FastEl(pidx);
  return true;
}

void RBpUnit::ShiftBuffers(int ticks) {
  if (ticks <= 0) return;
  // All four are shifted in one loop, because BufIdx applies the start of ext_flags to the others
  // too.
  for (float_CircBuffer* b : {&ext_flags, &targs, &exts, &acts}) {
    // Limiting the shift to the stored length keeps length from going negative and lets a single
    // subtraction wrap the start. Example: with size 8, st_idx 6 and length 5, a shift of 3 gives
    // start 9, wrapped to 1, and length 2; the former tick 3 is now tick 0. No elements are moved.
    const int n = ticks < b->length ? ticks : b->length;
    b->st_idx += n;
    if (b->size > 0 && b->st_idx >= b->size) b->st_idx -= b->size;
    b->length -= n;
  }
}

void RBpUnit::Init_InputData() {
  // Saving comes before clearing, or the previous input would be lost. The activation is left out
  // here, since the spec's Compute_Act moves act into prv_act.
  prv_ext_flag = ext_flag;
  prv_targ = targ;
  prv_ext = ext;
  targ = ext = 0.0f;
  ext_flag = Unit::NO_EXTERNAL;
}

// Returns null for a unit without a spec or with one of another kind, which turns the three
// forwarding methods below into no-ops.
static RBpUnitSpec* RSpec(Unit* u) {
  UnitSpec* us = u->GetUnitSpec();
  return us && us->InheritsFrom(RBpUnitSpec::StatTypeDef()) ? static_cast<RBpUnitSpec*>(us) : nullptr;
}

void RBpUnit::ResetStored(BpNetwork* net, int thread_no) {
  if (RBpUnitSpec* us = RSpec(this)) us->ResetStored(this, net, thread_no);
}

void RBpUnit::Compute_ClampExt(BpNetwork* net, int thread_no) {
  if (RBpUnitSpec* us = RSpec(this)) us->Compute_ClampExt(this, net, thread_no);
}

void RBpUnit::Compute_HardClampNet(BpNetwork* net, int thread_no) {
  if (RBpUnitSpec* us = RSpec(this)) us->Compute_HardClampNet(this, net, thread_no);
}

TA_TYPE_REG(RBpUnit, BpUnit, "recurrent BP unit", "CAT_Bp") {
  reg.Member(&RBpUnit::da, "da", "", "delta-activation (change in activation value)");
  reg.Member(&RBpUnit::ddE, "ddE", "", "delta-delta-Error (change in error derivative)");
  reg.Member(&RBpUnit::prv_ext_flag, "prv_ext_flag", "HIDDEN", "previous external input flag");
  reg.Member(&RBpUnit::prv_targ, "prv_targ", "NO_VIEW HIDDEN", "previous target value");
  reg.Member(&RBpUnit::prv_ext, "prv_ext", "NO_VIEW HIDDEN", "previous external input value");
  reg.Member(&RBpUnit::prv_act, "prv_act", "NO_VIEW HIDDEN", "previous activation value");
  reg.Member(&RBpUnit::act_raw, "act_raw", "NO_VIEW", "current raw activation value");
  reg.Member(&RBpUnit::prv_net, "prv_net", "NO_VIEW HIDDEN", "previous net-input value");
  reg.Member(&RBpUnit::prv_dEdA, "prv_dEdA", "NO_VIEW HIDDEN", "previous dEdA value");
  reg.Member(&RBpUnit::prv_dEdNet, "prv_dEdNet", "NO_VIEW HIDDEN", "previous dEdNet value");
  reg.Member(&RBpUnit::clmp_net, "clmp_net", "NO_VIEW HIDDEN", "net input from hard-clamped input layers");
  reg.Member(&RBpUnit::ext_flags, "ext_flags", "NO_VIEW", "array of external_flag values");
  reg.Member(&RBpUnit::targs, "targs", "NO_VIEW", "array of target values");
  reg.Member(&RBpUnit::exts, "exts", "NO_VIEW", "array of external input values");
  reg.Member(&RBpUnit::acts, "acts", "NO_VIEW", "array of activation values");
  reg.Method(&RBpUnit::StoreState, "StoreState", "CAT_Bp", "store current state information");
  reg.Method(&RBpUnit::StepBack, "StepBack", "CAT_Bp", "step back in time by one tick: current state becomes the previous one, previous state is loaded from tick", {"tick"});
  reg.Method(&RBpUnit::RestoreState, "RestoreState", "CAT_Bp", "restore the state at tick (and the previous state from tick - 1)", {"tick"});
  reg.Method(&RBpUnit::ShiftBuffers, "ShiftBuffers", "CAT_Bp", "shift the buffers by given number of ticks (drops the oldest)", {"ticks"});
  reg.Method(&RBpUnit::Init_InputData, "Init_InputData", "MENU MENU_ON_Actions", "initialize unit external input data variables keep prv_values..");
  reg.Method(&RBpUnit::InitForBP, "InitForBP", "CAT_Bp", "initialize for the backward pass: clears the previous error derivatives");
  reg.Method(&RBpUnit::ResetStored, "ResetStored", "CAT_Bp", "reset the stored state values", {"net", "thread_no"}, {"-1"});
  reg.Method(&RBpUnit::Compute_ClampExt, "Compute_ClampExt", "CAT_Bp", "compute activations resulting from clamped external input", {"net", "thread_no"}, {"-1"});
  reg.Method(&RBpUnit::Compute_HardClampNet, "Compute_HardClampNet", "CAT_Bp", "for fast-hard-clamp-net: call this first", {"net", "thread_no"}, {"-1"});
}
