// The Bp trial's layer-at-a-time passes (projection sums forward, row gather backward, the
// fused weight changes, the block weight update) against the unit-by-unit run, on networks
// where some layers or projections must fall back: variant unit or con specs on one layer,
// lesioned layers, self and back projections, units of one layer left out, clamped or
// unconnected. And the same bits on 1, 2, 4 and 8 threads.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bp_fixture.h"
#include "ErrScaleBpConSpec.h"
#include "HebbBpConSpec.h"
#include "LinearBpUnitSpec.h"
#include "RBFBpUnitSpec.h"

namespace {

struct Net4 {
  BpFixture f;
  BpLayer *in, *hid, *hid2, *out;
  // shape: before the network is built; post: after it is built and given its patterns
  Net4(int n_threads, int n_hid, int n_hid2, const std::function<void(Net4&)>& shape,
       const std::function<void(Net4&)>& post = nullptr) {
    f.net->threads.n_threads = n_threads;
    f.net->threads.min_units = 1;
    f.net->threads.nibble_chunk = 3;
    in = f.AddLayer("in", 8, 4);
    hid = f.AddLayer("hid", n_hid);
    hid2 = f.AddLayer("hid2", n_hid2);
    out = f.AddLayer("out", 8, 2);
    f.AddPrjn(hid, in);
    f.AddPrjn(hid2, hid);
    f.AddPrjn(out, hid2);
    if (shape) shape(*this);
    f.BuildAll(3);
    std::vector<float> iv(32), tv(16);
    for (int i = 0; i < 32; ++i) iv[i] = (i % 3) ? 0.9f : 0.1f;
    for (int i = 0; i < 16; ++i) tv[i] = (i % 2) ? 1.0f : 0.0f;
    f.SetInput(in, iv);
    f.SetTarget(out, tv);
    if (post) post(*this);
  }
  // three trained trials, then one more trial's passes; every unit value and connection value
  std::vector<float> Run(bool unit_by_unit) {
    BpNetwork* net = f.net;
    net->threads.ignore_lay_sync = unit_by_unit;
    for (int t = 0; t < 3; ++t) {
      net->Trial_Run();
      net->Compute_Weights();
    }
    net->Trial_Run();
    std::vector<float> v;
    BpFixture::AppendValues(net, v);
    return v;
  }
};

struct Shape {
  const char* name;
  std::function<void(Net4&)> fn;
  std::function<void(Net4&)> post = nullptr;
};

std::vector<Shape> Shapes() {
  return {
      {"plain", nullptr},
      {"linear unit spec on hid only",
       [](Net4& n) { ASSERT_TRUE(n.hid->SetUnitSpec(n.f.NewSpec<LinearBpUnitSpec>())); }},
      {"radial basis unit spec on hid2 only",
       [](Net4& n) { ASSERT_TRUE(n.hid2->SetUnitSpec(n.f.NewSpec<RBFBpUnitSpec>())); }},
      {"error-scaling con spec on hid2<-hid",
       [](Net4& n) {
         auto* es = n.f.NewSpec<ErrScaleBpConSpec>();
         es->err_scale = 2.0f;
         ASSERT_TRUE(n.hid2->projections.FastEl(0)->SetConSpec(es));
       }},
      {"hebbian con spec on hid<-in",
       [](Net4& n) { ASSERT_TRUE(n.hid->projections.FastEl(0)->SetConSpec(n.f.NewSpec<HebbBpConSpec>())); }},
      {"hid2 lesioned, out also from hid",
       [](Net4& n) {
         n.f.AddPrjn(n.out, n.hid);
         n.hid2->Lesion();
       }},
      {"back projection out->hid", [](Net4& n) { n.f.AddPrjn(n.hid, n.out); }},
      {"self projection on hid2", [](Net4& n) { n.f.AddPrjn(n.hid2, n.hid2); }},
      {"self projection with self connections on hid2",
       [](Net4& n) { n.f.AddPrjn(n.hid2, n.hid2)->GetPrjnSpec()->self_con = true; }},
      // units of one layer that the unit steps treat apart, and a receiver with no connections
      {"lesioned, clamped and unconnected units in hid", nullptr,
       [](Net4& n) {
         BpFixture::U(n.hid, 3)->Lesion();
         BpUnit* c = BpFixture::U(n.hid, 5);
         c->ext_flag = Unit::EXT;
         c->ext = 0.7f;
         BpUnit* e = BpFixture::U(n.hid, 7);
         FOREACH_LEAF(Unit, su, n.in->units) e->DisConnectFrom(su, n.hid->projections.FastEl(0));
         ASSERT_EQ(e->recv.FastEl(0)->size, 0);
       }},
      {"errors to the inputs, cross-entropy with a tolerance",
       [](Net4& n) {
         n.f.net->bp_to_inputs = true;
         auto* us = n.f.NewSpec<BpUnitSpec>();
         us->err_fun = Bp_CrossEnt_Error;
         us->err_tol = 0.2f;
         ASSERT_TRUE(n.out->SetUnitSpec(us));
       }},
  };
}

void ExpectClose(const std::vector<float>& got, const std::vector<float>& ref) {
  ASSERT_EQ(got.size(), ref.size());
  size_t bad = 0, first = got.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (!(std::fabs(got[i] - ref[i]) <= 1e-5f * (1.0f + std::fabs(ref[i])))) {
      if (first == got.size()) first = i;
      ++bad;
    }
  EXPECT_EQ(bad, 0u) << "first at value " << first << ": " << (first < got.size() ? got[first] : 0.0f) << " vs "
                     << (first < ref.size() ? ref[first] : 0.0f);
}

// the layer-at-a-time passes give the unit-by-unit values (up to the order of float sums)
TEST(BpPassFallbacks, LayerPassesMatchTheUnitByUnitRun) {
  for (const Shape& s : Shapes()) {
    SCOPED_TRACE(s.name);
    Net4 a(1, 40, 24, s.fn, s.post), b(1, 40, 24, s.fn, s.post);
    ExpectClose(a.Run(false), b.Run(true));
  }
}

// bits independent of the thread count, narrow (every layer under the threading threshold
// of the chunked walks) and wide (the walks and blocks run on the tasks)
TEST(BpPassFallbacks, SameBitsOnOneTwoFourAndEightThreads) {
  for (const Shape& s : Shapes()) {
    for (int wide : {0, 1}) {
      SCOPED_TRACE(std::string(s.name) + (wide ? ", wide" : ", narrow"));
      const int nh = wide ? 1100 : 40, nh2 = wide ? 1000 : 24;
      const std::vector<float> one = Net4(1, nh, nh2, s.fn, s.post).Run(false);
      for (int t : {2, 4, 8}) {
        SCOPED_TRACE(t);
        const std::vector<float> got = Net4(t, nh, nh2, s.fn, s.post).Run(false);
        ASSERT_EQ(got.size(), one.size());
        size_t first = 0;
        while (first < got.size() && got[first] == one[first]) ++first;
        EXPECT_EQ(first, got.size()) << "first difference at value " << first;
      }
    }
  }
}

}  // namespace
