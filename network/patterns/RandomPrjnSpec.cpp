#include "RandomPrjnSpec.h"

#include "Layer.h"
#include "MTRnd.h"
#include "PrjnBuilder.h"
#include "Projection.h"
#include "Unit.h"

#include <vector>

void RandomPrjnSpec::Initialize() {
  p_con = 0.25f;
  sym_self = false;
  same_seed = false;
}

void RandomPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  ClipPCon(p_con);
}

double RandomPrjnSpec::DrawUniform() {
  MTRnd* g = MTRnd::GetRnd(-1);
  return g ? g->genrand_res53() : 0.0;
}

void RandomPrjnSpec::Connect_impl(Projection* prjn) {
  if (!prjn || !prjn->from.ptr() || !prjn->layer) return;
  if (same_seed) rndm_seed.OldSeed();
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  const int n_recv = rlay->units.leaves;
  const int n_send = slay->units.leaves;
  if (n_recv == 0 || n_send == 0) return;

  // one draw per pair, receivers outer, a receiver's draws a block at a time (the same numbers
  // as one call each); each receiver's senders are kept as it draws, and every group gets
  // exactly its count
  std::vector<Unit*> suns;
  suns.reserve(n_send);
  FOREACH_LEAF(Unit, su, slay->units) suns.push_back(su);
  MTRnd* g = MTRnd::GetRnd(-1);
  std::vector<double> draws(n_send);
  std::vector<int> picked;
  std::vector<int> first;   // per receiver: where its senders start in picked
  first.reserve(n_recv + 1);
  const double p = p_con;
  for (int i = 0; i < n_recv; ++i) {
    first.push_back((int)picked.size());
    if (g) g->fill_res53(draws.data(), n_send);
    for (int j = 0; j < n_send; ++j)
      if (draws[j] < p) picked.push_back(j);
  }
  first.push_back((int)picked.size());
  PrjnBuilder b(prjn);
  int i = 0;
  FOREACH_LEAF(Unit, ru, rlay->units) {
    b.Recv(ru, first[i + 1] - first[i]);
    for (int k = first[i]; k < first[i + 1]; ++k) b.Send(suns[picked[k]]);
    ++i;
  }
  b.Make();
}

TA_TYPE_REG(RandomPrjnSpec, ProjectionSpec, "Connects all units with probability p_con", "") {
  reg.Member(&RandomPrjnSpec::p_con, "p_con", "", "overall probability of connection");
  reg.Member(&RandomPrjnSpec::sym_self, "sym_self", "",
             "if a self projection, make it symmetric (senders = receivers) otherwise it is not");
  reg.Member(&RandomPrjnSpec::same_seed, "same_seed", "",
             "use the same random seed each time (same connect pattern)");
  reg.Member(&RandomPrjnSpec::rndm_seed, "rndm_seed", "HIDDEN", "random seed");
}
