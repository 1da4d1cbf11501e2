#include "RandomPrjnSpec.h"

#include "Layer.h"
#include "MTRnd.h"
#include "Projection.h"
#include "Unit.h"
#include "int_Array.h"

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

  std::vector<Unit*> runs, suns;
  runs.reserve(n_recv);
  suns.reserve(n_send);
  FOREACH_LEAF(Unit, ru, rlay->units) runs.push_back(ru);
  FOREACH_LEAF(Unit, su, slay->units) suns.push_back(su);

  int_Array recv_cnt, send_cnt;
  recv_cnt.SetSize(n_recv);
  send_cnt.SetSize(n_send);
  std::vector<unsigned char> cons((size_t)n_recv * (size_t)n_send, 0);
  for (int i = 0; i < n_recv; ++i) {
    for (int j = 0; j < n_send; ++j) {
      if (DrawUniform() < p_con) {
        cons[(size_t)i * n_send + j] = 1;
        ++recv_cnt.FastEl(i);
        ++send_cnt.FastEl(j);
      }
    }
  }
  for (int i = 0; i < n_recv; ++i) runs[i]->RecvConsPreAlloc(recv_cnt.FastEl(i), prjn);
  for (int j = 0; j < n_send; ++j) suns[j]->SendConsPreAlloc(send_cnt.FastEl(j), prjn);
  std::vector<Unit*> sus;
  for (int i = 0; i < n_recv; ++i) {
    sus.clear();
    for (int j = 0; j < n_send; ++j) {
      if (cons[(size_t)i * n_send + j]) sus.push_back(suns[j]);
    }
    runs[i]->ConnectFromAll(sus.data(), (int)sus.size(), prjn);
  }
}

TA_TYPE_REG(RandomPrjnSpec, ProjectionSpec, "Connects all units with probability p_con", "") {
  reg.Member(&RandomPrjnSpec::p_con, "p_con", "", "overall probability of connection");
  reg.Member(&RandomPrjnSpec::sym_self, "sym_self", "",
             "if a self projection, make it symmetric (senders = receivers) otherwise it is not");
  reg.Member(&RandomPrjnSpec::same_seed, "same_seed", "",
             "use the same random seed each time (same connect pattern)");
  reg.Member(&RandomPrjnSpec::rndm_seed, "rndm_seed", "HIDDEN", "random seed");
}
