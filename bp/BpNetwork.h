#pragma once
// BpNetwork: the network of feed-forward backpropagation. A trial is a fixed series of
// whole-network passes -- learning rate, forward activation, backward error, then weight
// changes (training) or the display error (testing); the weights change only when a program
// asks for Compute_Weights. Layers must be listed from input to output.

#include "BpTrialPlan.h"
#include "Network.h"

#include <vector>

class Layer;
class Projection;

class BpNetwork : public Network {
 public:
  bool bp_to_inputs;   // backpropagate errors to input layers

  // not reflected: the backward pass's state. dEdNet_flat holds every unit's dEdNet by flat
  // index while the pass runs (filled when it starts, written by each unit as it computes);
  // gather_gen numbers the passes, and a sending group whose gather_gen matches during a pass
  // has its dEdA already summed by the dense gather (BpSendCons::dEdA_gather).
  std::vector<float> dEdNet_flat;
  bool bp_pass_active = false;
  int gather_gen = 0;
  // while a training trial runs: the backward pass also makes the weight changes of the
  // projections it reads (fuse_dwt), and lists them in dwt_done for Compute_dWt to skip
  bool fuse_dwt = false;
  std::vector<const Projection*> dwt_done;
  bool DwtDone(const Projection* p) const;
  // units per chunk of the threaded walks over the units (learning rates, the error array,
  // the biases, the weight update)
  static constexpr int WalkChunk = 512;
  // dEdNet_flat during the backward pass, else null
  const float* dEdNetFlat() const {
    return bp_pass_active && (int)dEdNet_flat.size() == units_flat.size ? dEdNet_flat.data() : nullptr;
  }
  // from a unit's step: records its new dEdNet for the senders still to come
  void SetdEdNetFlat(int flat_idx, float v) {
    if (bp_pass_active && flat_idx > 0 && flat_idx < (int)dEdNet_flat.size()) dEdNet_flat[flat_idx] = v;
  }

  // RunRanges with the measured thread choice of the step's cost pc, split only where
  // may_split (the step's own floor) and the cost says it pays
  bool RunBpStep(UnitCallThreadMgr::RangeFun fun, void* ctx, int n, int chunk, UnitCallThreadMgr::PassCost& pc,
                 double work, float comp_level, bool may_split) {
    return may_split ? threads.RunRangesStep(fun, ctx, n, chunk, pc, work, comp_level)
                     : threads.RunRanges(fun, ctx, n, chunk, false);
  }
  // the plan's weight-update spans, groups and biases
  void CollectWeightSpans(BpTrialPlan& pl);

  // not reflected: the plan of the trials (BpTrialPlan::Scope)
  BpTrialPlan trial_plan;
  // the plan while a scope is open (checked on first use in the scope, rebuilt when it no
  // longer stands for the network; the unit-by-unit run, the flat passes' reference, keeps
  // none), else null
  BpTrialPlan* Plan() {
    if (trial_plan.depth == 0) return nullptr;
    if (!trial_plan.checked) {
      trial_plan.checked = true;
      if (threads.ignore_lay_sync || !trial_plan.Current(this)) trial_plan.Build(this);
    }
    return &trial_plan;
  }

  virtual void SetCurLrate();
  virtual void Compute_dEdA_dEdNet();
  virtual void Compute_Error();
  virtual void Trial_Run();

  void BuildNullUnit() override;
  void Compute_NetinAct() override;
  void Compute_dWt() override;
  void Compute_Weights_impl() override;
  void SetProjectionDefaultTypes(Projection* prjn) override;

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(BpNetwork, Network);
 public:
  void Copy_(const BpNetwork& cp) { bp_to_inputs = cp.bp_to_inputs; }
 protected:
  void UpdateAfterEdit_impl() override;
  // sums dEdA for the senders of lay's sending projections whose receivers hold their weights
  // as contiguous rows (full projections and the like), as a transposed pass over the rows:
  // fixed blocks of receivers in order, each into a partial row, the partial rows added in
  // block order (the same bits for any thread count); with fuse_dwt it makes the rows'
  // weight changes in the same pass
  virtual void Compute_dEdA_Gather(Layer* lay);
  // Compute_Weights over spans of the projection blocks when every unit's spec keeps
  // BpUnitSpec's step; false (nothing done) otherwise
  bool Compute_Weights_Spans();
  // Compute_dWt's biases alone when the backward pass made every group's changes; false
  // (nothing done) otherwise
  bool Compute_dWt_BiasesOnly();
  // the forward and backward steps of a flat layer of the plan (every unit keeps the
  // standard steps): one loop over the layer's units, writing the units and the flat arrays
  void Compute_NetinAct_Flat(int li);
  void Compute_dEdA_dEdNet_Flat(int li);
 private:
  void Initialize();
  void Destroy() {}
};
