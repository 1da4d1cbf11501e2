#pragma once
// FullPrjnSpec: every sending unit to every receiving unit -- the spec new projections get
// by default. Groups are allocated once to their exact size and each receiving group lists
// its senders in the sending layer's leaf order; on a self projection a unit connects to
// itself only with self_con.

#include <vector>

#include "ProjectionSpec.h"

class Layer;

class FullPrjnSpec : public ProjectionSpec {
 public:
  void Connect_impl(Projection* prjn) override;
  // adds up to n_candidates * p_add_con new connections per receiving unit, into room
  // freed by earlier pruning; returns how many were made
  int ProbAddCons_impl(Projection* prjn, float p_add_con, float init_wt = 0.0f) override;

  TA_BASEFUNS_NOCOPY(FullPrjnSpec, ProjectionSpec);
 protected:
  // every unit of rlay from all of sus, in that order (each unit but itself when skip_self)
  static void ConnectRecvsFromAll(Layer* rlay, const std::vector<Unit*>& sus, Projection* prjn, bool skip_self);
  // the same for every unit of rlay from all of sus, in one pass when the groups are fresh;
  // false (nothing made) when they are not
  static bool ConnectAllPairs(Layer* rlay, const std::vector<Unit*>& sus, Projection* prjn);
 private:
  void Initialize() {}
  void Destroy() {}
};
