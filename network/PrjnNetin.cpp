/*
 * Gathers the weight rows of suitable receiving groups, cuts them into jobs and sums them before
 * the units ask for their net input. Compute clears the old plan, lets AddLayer fill rows_,
 * groups_ and blocks_, runs the jobs through RunBlocks and only then turns the plan on for Take.
 */
#include "PrjnNetin.h"

#include <algorithm>

#include "ConKernels.h"
#include "ConSpec.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "UnitSpec.h"

namespace {
// rows per kernel job: about this many connections, at least a few rows
constexpr int kJobCons = 32768;
}  // namespace

void PrjnNetin::Clear() {
  active_ = false;
  rows_.clear();
  groups_.clear();
  blocks_.clear();
  jobs_.clear();
  acts_ = nullptr;
}

bool PrjnNetin::Take(const RecvCons* cg, float& sum) const {
  if (!active_) return false;
  const int s = cg->netin_slot;
  // A slot number may be left from an earlier plan, so it counts only when the group stored there
  // is cg itself.
  if (s < 0 || s >= (int)groups_.size() || groups_[s] != cg) return false;
  sum = sums_[s];
  return true;
}

void PrjnNetin::AddLayer(Network* net, Layer* lay, bool act_changing) {
  if (lay->lesioned()) return;
  const int l_st = lay->units_flat_idx;
  const int l_n = std::min(lay->units.leaves, net->units_flat.size - l_st);
  if (l_st < 1 || l_n < 1) return;
  Unit* const* flat = net->units_flat.Els();
  int max_k = 0;
  for (int i = 0; i < l_n; ++i) max_k = std::max(max_k, flat[l_st + i]->recv.size);
  // group k of every unit in turn: a full projection gives one block per k
  for (int k = 0; k < max_k; ++k) {
    int cur = -1;   // open block
    for (int i = 0; i < l_n; ++i) {
      Unit* u = flat[l_st + i];
      RecvCons* cg = k < u->recv.size ? u->recv.FastEl(k) : nullptr;
      bool ok = cg && !u->skips_unit_calls() && cg->size >= ConKernels::NSerial && cg->OwnCons() &&
                cg->NConVars() > ConSpec::WT && cg->prjn && !cg->prjn->FromLesioned();
      const int st = ok ? cg->ContigUnStart() : -1;
      ok = ok && st >= 1 && st + cg->size <= net->units_flat.size;
      // a feed-forward pass changes its own layer's activations while the layer runs
      ok = ok && !(act_changing && st < l_st + l_n && st + cg->size > l_st);
      if (ok) {
        UnitSpec* us = u->GetUnitSpec();
        if (us != last_us_) {
          last_us_ = us;
          last_us_ok_ = us && us->NetinFromConSpecs();
        }
        const ConSpec* cs = cg->GetConSpec();
        if (cs != last_cs_) {
          last_cs_ = cs;
          last_cs_ok_ = cs && cs->PlainNetin();
        }
        ok = last_us_ok_ && last_cs_ok_;
      }
      if (!ok) {
        cur = -1;
        continue;
      }
      // Rows are appended in order, so a block's rows stay adjacent and a start and a count
      // describe them.
      if (cur < 0 || blocks_[cur].send_st != st || blocks_[cur].n != cg->size) {
        blocks_.push_back({(int)rows_.size(), 0, st, cg->size});
        cur = (int)blocks_.size() - 1;
      }
      cg->netin_slot = (int)rows_.size();
      rows_.push_back(cg->OwnCnVar(ConSpec::WT));
      groups_.push_back(cg);
      blocks_[cur].n_rows++;
    }
  }
}

void PrjnNetin::RunBlocks(void* ctx, int st, int ed, int) {
  auto* self = static_cast<PrjnNetin*>(ctx);
  for (int b = st; b < ed; ++b) {
    const Block& bl = self->jobs_[b];
    ConKernels::DotRows(self->rows_.data() + bl.row0, self->acts_ + bl.send_st, bl.n, bl.n_rows,
                        self->sums_.data() + bl.row0);
  }
}

void PrjnNetin::Compute(Network* net, Layer* lay, bool act_changing) {
  Clear();
  acts_ = net->ActFlat();
  if (!acts_) return;
  // The specs may have changed since the last pass, so their remembered checks are dropped.
  last_cs_ = nullptr;
  last_us_ = nullptr;
  if (lay) {
    AddLayer(net, lay, act_changing);
  } else {
    FOREACH_LEAF(Layer, l, net->layers) AddLayer(net, l, act_changing);
  }
  if (rows_.empty()) return;
  // split the blocks into jobs of about kJobCons connections: the unit of work of a task
  jobs_.clear();
  for (const Block& bl : blocks_) {
    // With 1000 senders, 32768 / 3000 gives 10, hence 30 rows a job; with 20000 the quotient is 0
    // and the minimum of 2 gives 6 rows.
    const int per = 3 * std::max(2, kJobCons / (3 * bl.n));   // whole blocks of the kernel's three rows
    for (int r = 0; r < bl.n_rows; r += per)
      jobs_.push_back({bl.row0 + r, std::min(per, bl.n_rows - r), bl.send_st, bl.n});
  }
  // Sized before the tasks start, since each job writes straight into its own slice.
  sums_.resize(rows_.size());
  UnitCallThreadMgr& th = net->threads;
  th.RunRanges(&PrjnNetin::RunBlocks, this, (int)jobs_.size(), 1, th.UseThreads(1.0f, net->units_flat.size));
  active_ = true;
}
