#include "ConRemover.h"

#include "BaseCons.h"
#include "Network.h"
#include "Unit.h"

ConRemover::ConRemover(Network* net) : net_(net), outer_(net ? net->con_remover : nullptr) {
  if (net_ && !outer_) net_->con_remover = this;
}

ConRemover::~ConRemover() {
  if (!net_ || outer_) return;
  net_->con_remover = nullptr;
  Apply();
}

ConRemover::Owned& ConRemover::OwnedFor(BaseCons* og) {
  if (og->rm_slot_ < 0) {
    og->rm_slot_ = (int)owned_.size();
    owned_.push_back({og, {}, std::vector<char>(og->size, 0)});
  }
  return owned_[og->rm_slot_];
}

bool ConRemover::Mark(BaseCons* cg, int i) {
  if (!net_ || !cg || !cg->InRange(i) || !cg->Un(i, net_)) return false;
  ConRemover* root = outer_ ? outer_ : this;
  while (root->outer_) root = root->outer_;
  BaseCons* og = cg;
  int j = i;
  if (cg->PtrCons()) {
    og = cg->SafeUnCons(i, net_);
    j = cg->PtrCnIdx(i);
    if (!og || !og->OwnCons() || !og->InRange(j)) return false;
  }
  Owned& o = root->OwnedFor(og);
  if ((int)o.mark.size() < og->size) o.mark.resize(og->size, 0);
  o.mark[j] = 1;
  return true;
}

// the group of unit u on the other side of group cg (same projection), or null
static BaseCons* Partner(const BaseCons* cg, Unit* u) {
  if (!u || cg->other_idx < 0) return nullptr;
  if (cg->IsRecv()) return cg->other_idx < u->send.size ? (BaseCons*)u->send.FastEl(cg->other_idx) : nullptr;
  return cg->other_idx < u->recv.size ? (BaseCons*)u->recv.FastEl(cg->other_idx) : nullptr;
}

// A run stays a run when the removals only shorten it and its owners' indices stay equal:
// the entries kept come first and all map to one new index. Then it is trimmed in place.
bool ConRemover::KeepRun_(BaseCons* pg) {
  Unit** flat = net_->units_flat.Els();
  const int n_flat = net_->units_flat.size;
  int k = 0, new_ci = -1;
  bool ended = false;
  for (int e = 0; e < pg->size; ++e) {
    const int fi = pg->unit_flat_idx_[e];
    int ci = pg->run_cidx_;
    BaseCons* og = Partner(pg, fi >= 0 && fi < n_flat ? flat[fi] : nullptr);
    if (og && og->rm_slot_ >= 0) {
      const std::vector<int>& map = owned_[og->rm_slot_].map;
      if (ci >= 0 && ci < (int)map.size()) ci = map[ci];
    }
    if (ci < 0) {
      ended = true;
      continue;
    }
    if (ended || (new_ci >= 0 && ci != new_ci)) return false;
    new_ci = ci;
    ++k;
  }
  if (pg->IsRecv() && k < pg->size)
    if (Unit* u = pg->GetMyOwner<Unit>()) u->n_recv_cons -= pg->size - k;
  if (new_ci >= 0) pg->run_cidx_ = new_ci;
  pg->size = k;
  pg->IdxChanged_();
  pg->rm_listed_ = false;
  return true;
}

void ConRemover::Apply() {
  if (owned_.empty()) return;
  Unit** flat = net_->units_flat.Els();
  const int n_flat = net_->units_flat.size;
  auto unit_at = [&](int fi) { return fi >= 0 && fi < n_flat ? flat[fi] : nullptr; };

  // old index -> new index of every owning group with marks, and the pointing groups of the
  // units at the other end of any of their connections (each listed once)
  std::vector<BaseCons*> pointing;
  for (Owned& o : owned_) {
    BaseCons* og = o.cg;
    o.map.resize(og->size);
    int k = 0;
    for (int j = 0; j < og->size; ++j) o.map[j] = (j < (int)o.mark.size() && o.mark[j]) ? -1 : k++;
    for (int j = 0; j < og->size; ++j) {
      BaseCons* pg = Partner(og, unit_at(og->unit_flat_idx_[j]));
      if (pg && pg->PtrCons() && !pg->rm_listed_) {
        pg->rm_listed_ = true;
        pointing.push_back(pg);
      }
    }
  }

  // pointing groups: drop the entries of removed connections, re-point the others
  for (BaseCons* pg : pointing) {
    if (pg->run_ && KeepRun_(pg)) continue;
    pg->Unrun_();
    int k = 0;
    for (int e = 0; e < pg->size; ++e) {
      const int fi = pg->unit_flat_idx_[e];
      int ci = pg->cons_idx_[e];
      BaseCons* og = Partner(pg, unit_at(fi));
      if (og && og->rm_slot_ >= 0) {
        const std::vector<int>& map = owned_[og->rm_slot_].map;
        if (ci >= 0 && ci < (int)map.size()) {
          ci = map[ci];
          if (ci < 0) continue;
        }
      }
      pg->cons_idx_[k] = ci;
      pg->unit_flat_idx_[k] = fi;
      ++k;
    }
    if (pg->IsRecv() && k < pg->size)
      if (Unit* u = pg->GetMyOwner<Unit>()) u->n_recv_cons -= pg->size - k;
    pg->size = k;
    pg->IdxChanged_();
    pg->rm_listed_ = false;
  }

  // owning groups: compact the values and the unit indices
  for (Owned& o : owned_) {
    BaseCons* og = o.cg;
    int k = 0;
    for (int j = 0; j < og->size; ++j) {
      if (o.map[j] < 0) continue;
      if (k != j) {
        for (int v = 0; v < og->n_con_vars_; ++v) og->cons_vals_[v][k] = og->cons_vals_[v][j];
        og->unit_flat_idx_[k] = og->unit_flat_idx_[j];
      }
      ++k;
    }
    if (og->IsRecv() && k < og->size)
      if (Unit* u = og->GetMyOwner<Unit>()) u->n_recv_cons -= og->size - k;
    og->size = k;
    og->IdxChanged_();
    og->rm_slot_ = -1;
  }
  owned_.clear();
  ++net_->struct_gen;   // connection addresses moved
}
