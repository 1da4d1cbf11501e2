#pragma once
// HasSenders: the duplicate check of adding connections to a receiver that already has some,
// by flat index instead of a search of its group per candidate. Start marks what the
// receiver's group holds; Take says whether a sender is new to it and marks it.

#include <algorithm>
#include <vector>

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"

class HasSenders {
 public:
  explicit HasSenders(Projection* prjn) : prjn_(prjn) {
    Network* net = prjn && prjn->layer ? prjn->layer->own_net : nullptr;
    mark_.assign(net ? net->units_flat.size : 0, 0);
  }
  void Start(Unit* ru) {
    ++stamp_;
    others_.clear();
    rg_ = ru ? ru->recv.FindPrjn(prjn_) : nullptr;
    if (!rg_) return;
    for (int k = 0; k < rg_->size; ++k) {
      const int fi = rg_->UnIdx(k);
      if (fi > 0 && fi < (int)mark_.size()) mark_[fi] = stamp_;
    }
  }
  bool Take(Unit* su) {
    const int fi = su->flat_idx;
    if (fi > 0 && fi < (int)mark_.size()) {
      if (mark_[fi] == stamp_) return false;
      mark_[fi] = stamp_;
      return true;
    }
    // a unit outside the flat table (not expected once built): searched
    if ((rg_ && rg_->FindConFromIdx(su) >= 0) || std::find(others_.begin(), others_.end(), su) != others_.end())
      return false;
    others_.push_back(su);
    return true;
  }

 private:
  Projection* prjn_;
  RecvCons* rg_ = nullptr;
  std::vector<int> mark_;
  std::vector<Unit*> others_;
  int stamp_ = 0;
};
