// Net input a projection at a time: the groups that share one sender run are summed before
// the units run, and every unit ends with the very bits its own group-by-group sum gives,
// for the whole-network pass and the layer-by-layer feed-forward pass, on any thread count.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ActFlatPass.h"
#include "MTRnd.h"
#include "RecvCons.h"
#include "UnitSpec.h"
#include "net_fixture.h"

namespace {

// in(40) -> hid(24) <- in2(20), hid -> hid (self), hid -> out(18); one receiver of in2 half
// lesioned. A feed-forward pass over a layer that feeds itself depends on the order its units
// run in, so the thread-count comparisons of that pass leave the self projection out.
struct PrjnNet {
  NetFixture f;
  Layer *in, *in2, *hid, *out;
  Unit* cut;   // the receiver whose in2 group is no longer one run
  PrjnNet(int n_threads, bool self) {
    in = f.AddLayer("in", 40);
    in2 = f.AddLayer("in2", 20);
    hid = f.AddLayer("hid", 24);
    out = f.AddLayer("out", 18);
    f.AddPrjn(hid, in);
    f.AddPrjn(hid, in2);
    if (self) f.AddPrjn(hid, hid);
    f.AddPrjn(out, hid);
    Network* net = f.net;
    net->threads.n_threads = n_threads;
    net->threads.min_units = 1;
    net->Build();
    MTRnd::GetRnd()->seed(7);
    net->Init_Weights();
    cut = hid->units.Leaf(5);
    cut->LesionCons(0.5f, true, hid->projections.FastEl(1));
    for (int fi = 1; fi < net->units_flat.size; ++fi) net->UnFmIdx(fi)->act = 0.2f + 0.7f * std::fabs(std::sin(0.9f * fi));
  }
  Network* net() const { return f.net; }
  // every unit's net input as its own unit spec sums it, outside any pass
  std::vector<float> OwnSums() const {
    std::vector<float> r;
    for (int fi = 1; fi < net()->units_flat.size; ++fi) {
      Unit* u = net()->UnFmIdx(fi);
      u->GetUnitSpec()->Compute_Netin(u, net(), -1);
      r.push_back(u->net);
    }
    return r;
  }
  std::vector<float> Var(float Unit::*v) const {
    std::vector<float> r;
    for (int fi = 1; fi < net()->units_flat.size; ++fi) r.push_back(net()->UnFmIdx(fi)->*v);
    return r;
  }
};

}  // namespace

TEST(PrjnNetin, TakesTheGroupsThatShareOneSenderRun) {
  PrjnNet p(1, true);
  Network* net = p.net();
  ActFlatPass fp(net);
  auto taken = [&](Layer* lay, int k) {
    int n = 0;
    float s;
    for (int i = 0; i < lay->units.leaves; ++i) n += net->prjn_netin.Take(lay->units.Leaf(i)->recv.FastEl(k), s);
    return n;
  };
  net->Compute_PrjnNetin();
  EXPECT_EQ(taken(p.hid, 0), 24);
  EXPECT_EQ(taken(p.hid, 1), 23);   // all but the lesioned receiver
  // its own layer (nothing changes it during this pass); without self connections only the
  // first and last receivers see one run
  EXPECT_EQ(taken(p.hid, 2), 2);
  EXPECT_EQ(taken(p.out, 0), 18);
  // a feed-forward pass writes the layer's activations while it runs: no sums from itself
  net->Compute_PrjnNetin(p.hid, true);
  EXPECT_EQ(taken(p.hid, 0), 24);
  EXPECT_EQ(taken(p.hid, 2), 0);
  EXPECT_EQ(taken(p.out, 0), 0);
  net->Clear_PrjnNetin();
  EXPECT_EQ(taken(p.hid, 0), 0);
}

TEST(PrjnNetin, EveryUnitGetsItsOwnSumOnAnyThreadCount) {
  std::vector<float> ref_net, ref_act;
  for (int thr : {1, 2, 4, 8}) {
    SCOPED_TRACE(thr);
    PrjnNet s(thr, true);
    const std::vector<float> own = s.OwnSums();
    s.net()->Compute_Netin();
    EXPECT_EQ(s.Var(&Unit::net), own);
    // the feed-forward pass against the unit-by-unit synchronised run (kept for timed runs)
    PrjnNet p(thr, false);
    p.net()->Compute_NetinAct();
    const std::vector<float> net_l = p.Var(&Unit::net), act_l = p.Var(&Unit::act);
    PrjnNet q(thr, false);
    q.net()->threads.get_timing = true;
    q.net()->Compute_NetinAct();
    EXPECT_EQ(q.Var(&Unit::net), net_l);
    EXPECT_EQ(q.Var(&Unit::act), act_l);
    if (ref_net.empty()) {
      ref_net = net_l;
      ref_act = act_l;
    }
    EXPECT_EQ(net_l, ref_net);
    EXPECT_EQ(act_l, ref_act);
  }
}
