#pragma once
// PrjnNetin: receiver-based net input a projection at a time. Before a pass runs its units,
// the receiving groups that own one row each over the same contiguous run of senders (full
// projections and any other pattern whose receivers see one sender range) are summed with
// one kernel call per block of receivers (ConKernels::DotRows, a gemv over their rows) into
// a flat array; ConSpec::Compute_Netin then returns a group's sum from that array instead of
// running its own loop. Each sum is exactly the one the group would compute itself, so the
// result is the same whichever path, block or task computed it.
//
// Only groups whose con spec keeps ConSpec's own Compute_Netin, of units whose unit spec sums
// its net input through the con specs (UnitSpec::NetinFromConSpecs), are taken; everything
// else goes through the unit specs as before. A plan lives for one pass (PrjnNetinPass).

#include <vector>

class Network;
class Layer;
class RecvCons;
class ConSpec;
class UnitSpec;

class PrjnNetin {
 public:
  // plans and computes the sums of every layer (lay null) or of one layer, on the network's
  // tasks where its thread manager would thread a net-input step. act_changing: the pass
  // writes activations as it goes (a feed-forward pass), so a group whose senders lie in its
  // own layer is left to its unit
  void Compute(Network* net, Layer* lay, bool act_changing);
  // the sum of cg computed by the current plan, if cg is in it
  bool Take(const RecvCons* cg, float& sum) const;
  // ends the plan: every group computes its own sum again
  void Clear();
  bool Active() const { return active_; }
  int NRows() const { return (int)rows_.size(); }

  // kernel work of jobs st .. ed - 1 (RunRanges callback)
  static void RunBlocks(void* ctx, int st, int ed, int thread_no);

 private:
  struct Block {
    int row0, n_rows;   // entries row0 .. row0 + n_rows - 1
    int send_st, n;     // the senders' flat range of every row
  };
  void AddLayer(Network* net, Layer* lay, bool act_changing);

  std::vector<const float*> rows_;       // weight row of each planned group
  std::vector<const RecvCons*> groups_;  // the group of each row
  std::vector<float> sums_;              // the sums, parallel to rows_
  std::vector<Block> blocks_;             // runs of rows over the same senders
  std::vector<Block> jobs_;               // the blocks cut into the tasks' units of work
  const float* acts_ = nullptr;          // the pass's act_flat
  bool active_ = false;
  // spec checks of the last spec seen (specs are shared by whole layers)
  const ConSpec* last_cs_ = nullptr;
  bool last_cs_ok_ = false;
  const UnitSpec* last_us_ = nullptr;
  bool last_us_ok_ = false;
};
