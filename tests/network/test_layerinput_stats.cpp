// Layer statistics (sum squared error with its averaging and exclusion flags, precision and
// recall counts), the unit initialisation steps, and lesioning/iconifying.

#include <gtest/gtest.h>

#include <cmath>

#include "net_fixture.h"
#include "taMsgSink.h"

namespace {

// five units: two with error 1, one exact target, one lesioned with error 1, one untargeted
struct StatLayer {
  // Each StatLayer builds its own network, so a case that changes flags or statistics cannot
  // affect the next.
  NetFixture f;
  Layer* lay;
  StatLayer() {
    lay = f.AddLayer("out", 5);
    f.net->Build();
    // Units 0, 1, 3 and 4 are each off by 1 and unit 2 is exact. Only units 0 to 2 should count,
    // giving a summed error of 1 + 1 + 0 = 2 over 3 units.
    const float targ[] = {1.0f, 1.0f, 0.5f, 1.0f, 1.0f};
    const float act[] = {0.0f, 0.0f, 0.5f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
      Unit* u = lay->units.Leaf(i);
      u->targ = targ[i];
      u->act = act[i];
      // Unit 4 has an error but no target flag, so a sum of 3 or 4 would show that untargeted
      // units were included.
      if (i < 4) u->SetExtFlag(Unit::TARG);
    }
    // Unit 3 keeps its target flag, so the lesion alone must keep it out of the sum.
    lay->units.Leaf(3)->SetUnitFlag(Unit::LESIONED);
  }
};

}  // namespace

TEST(LayerInputStats, SseSumsAveragesAndExclusions) {
  struct Case {
    const char* what;
    Unit::ExtType ext;
    int flags;
    bool avg, sqrt;
    // rval is what the call returns for the caller to add up, and sse is what the layer keeps for
    // itself; the exclusion flags make the two differ.
    float rval;
    int n_vals;
    float sse;
  };
  // The sum of 2 divided by the 3 counted units; rooting is applied after averaging, or to the
  // plain sum when averaging is off.
  const float avg = 2.0f / 3.0f;
  const Case cases[] = {
      {"raw", Unit::TARG, 0, false, false, 2.0f, 3, 2.0f},
      {"averaged", Unit::TARG, 0, true, false, 2.0f, 3, avg},
      {"averaged and rooted", Unit::TARG, 0, true, true, 2.0f, 3, std::sqrt(avg)},
      {"rooted", Unit::COMP, 0, false, true, 2.0f, 3, std::sqrt(2.0f)},
      {"NO_ADD_SSE keeps the average", Unit::TARG, Layer::NO_ADD_SSE, true, false, 0.0f, 0, avg},
      {"NO_ADD_COMP_SSE on a comparison", Unit::COMP, Layer::NO_ADD_COMP_SSE, false, false, 0.0f, 0, 2.0f},
      {"NO_ADD_COMP_SSE on a target", Unit::TARG, Layer::NO_ADD_COMP_SSE, false, false, 2.0f, 3, 2.0f},
      {"input only", Unit::EXT, 0, true, true, 0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatLayer s;
    s.lay->ext_flag = c.ext;
    s.lay->flags = (Layer::LayerFlags)c.flags;
    // A leftover value shows that the statistic is replaced and not added to, even for an
    // input-only layer, where it must become 0.
    s.lay->sse = 5.0f;
    // Starting from -1 proves that the call writes the count in every case, including those where
    // it is 0.
    int n = -1;
    // With NO_ADD_SSE the return value and count are 0, so the layer adds nothing to the network's
    // total, while its own sse still holds 2/3. NO_ADD_COMP_SSE does this for comparison layers
    // and leaves target layers alone.
    EXPECT_FLOAT_EQ(s.lay->Compute_SSE(s.f.net, n, c.avg, c.sqrt), c.rval);
    EXPECT_EQ(n, c.n_vals);
    EXPECT_FLOAT_EQ(s.lay->sse, c.sse);
  }
}

TEST(LayerInputStats, PrecisionRecallCountsTargetedUnits) {
  // unit counts: two misses (tp 0, fn 1, tn 0) and one exact 0.5 (tp 0.5, tn 0.5)
  PRerrVals want;
  want.true_pos = 0.5f;
  want.false_neg = 2.0f;
  want.true_neg = 0.5f;
  // Derives precision and recall from the counts set above, so the expected ratios come from the
  // same formula as the layer's.
  want.ComputePR();
  struct Case { const char* what; Unit::ExtType ext; int flags; int rval; bool counted; };
  const Case cases[] = {
      {"target", Unit::TARG, 0, 3, true},
      {"excluded", Unit::TARG, Layer::NO_ADD_SSE, 0, true},
      {"input only", Unit::EXT, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatLayer s;
    s.lay->ext_flag = c.ext;
    s.lay->flags = (Layer::LayerFlags)c.flags;
    s.lay->prerr.false_pos = 9.0f;   // stale values from an earlier trial
    s.lay->prerr.precision = 9.0f;
    // The return value is the number of units to add to the network's total. An excluded layer
    // returns 0 but still fills its own counts; an input-only layer returns 0 and has them
    // cleared.
    EXPECT_EQ(s.lay->Compute_PRerr(s.f.net), c.rval);
    const PRerrVals& p = s.lay->prerr;
    EXPECT_FLOAT_EQ(p.false_pos, 0.0f);
    EXPECT_FLOAT_EQ(p.true_pos, c.counted ? want.true_pos : 0.0f);
    EXPECT_FLOAT_EQ(p.false_neg, c.counted ? want.false_neg : 0.0f);
    EXPECT_FLOAT_EQ(p.true_neg, c.counted ? want.true_neg : 0.0f);
    EXPECT_FLOAT_EQ(p.precision, c.counted ? want.precision : 0.0f);
    EXPECT_FLOAT_EQ(p.recall, c.counted ? want.recall : 0.0f);
  }
  // Recall is 0.5 / (0.5 + 2.0) = 0.2, a fixed number that checks the shared formula itself.
  EXPECT_FLOAT_EQ(want.recall, 0.2f);
}

TEST(LayerInputStats, InitStepsSkipLesionedUnitsOnlyForActivations) {
  StatLayer s;
  s.lay->ext_flag = Unit::TARG;
  s.lay->sse = 3.0f;
  // Set on all five units, the lesioned one included, so that the later clearing can be seen on
  // both kinds.
  for (int i = 0; i < 5; ++i) s.lay->units.Leaf(i)->snap = 1.0f;
  Unit* les = s.lay->units.Leaf(3);
  Unit* live = s.lay->units.Leaf(0);
  live->act = 0.7f;
  les->act = 0.7f;

  // Clears activations and targets of live units and the layer's external flag, but passes over
  // the lesioned unit, which keeps its 0.7 and its target of 1.
  s.lay->Init_Acts(s.f.net);
  EXPECT_EQ(s.lay->ext_flag, Unit::NO_EXTERNAL);
  EXPECT_FLOAT_EQ(live->act, 0.0f);
  EXPECT_FLOAT_EQ(live->targ, 0.0f);
  EXPECT_FLOAT_EQ(les->act, 0.7f);
  EXPECT_FLOAT_EQ(les->targ, 1.0f);

  // Unlike the activation step, this one reaches the lesioned unit too, so its snap value goes to
  // 0 along with the live one's.
  s.lay->Init_Weights(s.f.net);
  EXPECT_FLOAT_EQ(s.lay->sse, 0.0f);
  EXPECT_FLOAT_EQ(live->snap, 0.0f);
  EXPECT_FLOAT_EQ(les->snap, 0.0f);
}

TEST(LayerInputStats, LesionClearsStateAndRebuildsTheNetworkTable) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 3);
  Layer* b = f.AddLayer("b", 2);
  f.net->Build();
  const int flat_all = f.net->units_flat.size;   // null unit + 5
  ASSERT_EQ(flat_all, 6);
  b->ext_flag = Unit::EXT;
  b->units.Leaf(0)->act = 0.9f;

  b->Lesion();
  EXPECT_TRUE(b->lesioned());
  EXPECT_EQ(b->ext_flag, Unit::NO_EXTERNAL);
  EXPECT_FLOAT_EQ(b->units.Leaf(0)->act, 0.0f);
  // The two units of b leave the table, 6 - 2 = 4, although the layer still holds them.
  EXPECT_EQ(f.net->units_flat.size, 4);
  EXPECT_EQ(b->units.leaves, 2);   // units and connections stay

  b->UnLesion();
  EXPECT_FALSE(b->lesioned());
  EXPECT_EQ(f.net->units_flat.size, flat_all);

  b->LesionIconify();
  EXPECT_TRUE(b->lesioned());
  EXPECT_TRUE(b->Iconified());
  b->UnLesionDeIconify();
  EXPECT_FALSE(b->lesioned());
  EXPECT_FALSE(b->Iconified());

  // the flag set by hand: the after-edit update clears the state once
  a->ext_flag = Unit::EXT;
  a->units.Leaf(1)->act = 0.4f;
  // Setting the flag directly bypasses Lesion, so the state stays until the after-edit update
  // notices the change.
  a->SetLayerFlag(Layer::LESIONED);
  a->UpdateAfterEdit();
  EXPECT_EQ(a->ext_flag, Unit::NO_EXTERNAL);
  EXPECT_FLOAT_EQ(a->units.Leaf(1)->act, 0.0f);
  // With the flag unchanged since the last update, a new value must survive: the clearing belongs
  // to the change of the flag, not to being lesioned.
  a->units.Leaf(1)->act = 0.4f;
  a->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(a->units.Leaf(1)->act, 0.4f);
}

// With no owning network the flag still switches both ways without an error, but the external flag
// is left alone, unlike for a layer inside a network.
TEST(LayerInputStats, LesionWithoutNetworkOnlySetsTheFlag) {
  Layer* lay = new Layer;
  taBase::Ref(lay);
  lay->ext_flag = Unit::EXT;
  taMsgCapture cap;
  lay->Lesion();
  EXPECT_TRUE(lay->lesioned());
  EXPECT_EQ(lay->ext_flag, Unit::EXT);
  lay->UnLesion();
  EXPECT_FALSE(lay->lesioned());
  EXPECT_EQ(cap.errors(), 0);
  taBase::unRefDone(lay);
}

TEST(LayerInputStats, LesionUnitsLesionsAFixedShareAndUnLesionRestores) {
  NetFixture f;
  Layer* lay = f.AddLayer("h", 4, 1, 2, 1);
  f.net->Build();
  // Counts the flags on the units themselves, so the number returned by LesionUnits is checked
  // against what really changed.
  auto n_les = [&] {
    int n = 0;
    FOREACH_LEAF(Unit, u, lay->units) n += u->lesioned() ? 1 : 0;
    return n;
  };
  // Two groups of 4 make 8 units, and half of them is exactly 4.
  EXPECT_EQ(lay->LesionUnits(0.5f, true), 4);
  EXPECT_EQ(n_les(), 4);
  // One null unit plus 8 units: lesioning single units does not shrink the table, whereas
  // lesioning a whole layer does.
  EXPECT_EQ(f.net->units_flat.size, 9);   // lesioned units stay in the table
  lay->UnLesionUnits();
  EXPECT_EQ(n_les(), 0);
}
