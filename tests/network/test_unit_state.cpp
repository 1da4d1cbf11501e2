// Unit state: input application, the bias connection, lesioning, positions, leaf index,
// snapshots and the compute forwarders.

#include "cons_fixture.h"

#include "Connection.h"
#include "Random.h"
#include "SimpleMathSpec.h"
#include "UnitSpec.h"
#include "taMsgSink.h"

#include <cmath>

// counts network updates, to see which changes ask for one
class CountingNetwork : public Network {
 public:
  // Tests compare this with a value taken beforehand, so updates made while building do not
  // matter.
  int n_updt = 0;
  void UpdtAfterNetMod() override {
    ++n_updt;
    // The base version still has to run, or the network's own totals would go stale while being
    // counted.
    Network::UpdtAfterNetMod();
  }
  TA_BASEFUNS_NOCOPY(CountingNetwork, Network);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(CountingNetwork, Network, "network counting its structure updates", "") {}

namespace {

TEST(UnitState, ApplyInputDataWritesOneFieldAndOrsItsFlag) {
  // Each case gives the flags passed in, the values expected in ext and targ, and the flag
  // expected afterwards, which can differ from the one passed.
  struct Case {
    const char* name;
    Unit::ExtType flags;
    float ext, targ;
    int ext_flag;
  } cases[] = {
      {"TARG_EXT writes only ext", Unit::TARG_EXT, 0.7f, 0.0f, Unit::EXT},
      {"NO_EXTERNAL writes targ, no flag", Unit::NO_EXTERNAL, 0.0f, 0.7f, Unit::NO_EXTERNAL},
      {"COMP_TARG writes targ, sets TARG", Unit::COMP_TARG, 0.0f, 0.7f, Unit::TARG},
      {"COMP writes targ, sets COMP", Unit::COMP, 0.0f, 0.7f, Unit::COMP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh unit for each case, because flags accumulate and an earlier case would show through.
    Unit u;
    u.ApplyInputData(0.7f, c.flags);
    EXPECT_FLOAT_EQ(u.ext, c.ext);
    EXPECT_FLOAT_EQ(u.targ, c.targ);
    EXPECT_EQ((int)u.ext_flag, c.ext_flag);
  }
  Unit u;
  u.ApplyInputData(1.0f, Unit::TARG);
  u.ApplyInputData(0.5f, Unit::EXT);
  EXPECT_EQ((int)u.ext_flag, (int)Unit::TARG_EXT);   // or-ed, never cleared here
  u.act = 0.3f;
  // Clears the flag, targ and ext but leaves the activation, which is why act was set to 0.3 just
  // before.
  u.Init_InputData();
  EXPECT_EQ(u.ext_flag, Unit::NO_EXTERNAL);
  EXPECT_FLOAT_EQ(u.targ, 0.0f);
  EXPECT_FLOAT_EQ(u.ext, 0.0f);
  EXPECT_FLOAT_EQ(u.act, 0.3f);

  Random noise;
  noise.type = Random::NONE;
  noise.mean = 5.0;   // a no-noise distribution adds nothing
  u.ApplyInputData(0.25f, Unit::EXT, &noise);
  EXPECT_FLOAT_EQ(u.ext, 0.25f);
  noise.type = Random::UNIFORM;
  noise.mean = 1.0;
  // With no spread a uniform draw is exactly the mean, so the result can be predicted: 0.25 + 1.0
  // = 1.25.
  noise.var = 0.0;
  u.ApplyInputData(0.25f, Unit::EXT, &noise);
  EXPECT_FLOAT_EQ(u.ext, 1.25f);
}

TEST(UnitState, ApplyInputDataByRangeSkipsValuesOutsideTheActRange) {
  UnitSpec us;
  // Both the accepted 1.0 and the skipped 1.0001 below are measured against this range, so its
  // upper bound is inclusive.
  us.act_range.Set(0.0f, 1.0f);
  Unit u;
  u.ApplyInputData(2.0f, Unit::EXT, nullptr, true);   // no spec: every value applies
  EXPECT_FLOAT_EQ(u.ext, 2.0f);
  u.SetUnitSpec(&us);
  u.ApplyInputData(1.0f, Unit::EXT, nullptr, true);
  EXPECT_FLOAT_EQ(u.ext, 1.0f);
  u.ApplyInputData(1.0001f, Unit::EXT, nullptr, true);
  EXPECT_FLOAT_EQ(u.ext, 1.0f);
  // NaN fails every ordered comparison, so it cannot count as inside the range and ext keeps its
  // 1.0.
  u.ApplyInputData(std::nanf(""), Unit::EXT, nullptr, true);
  EXPECT_FLOAT_EQ(u.ext, 1.0f);
  u.SetUnitSpec(nullptr);
}

// Gives the tests the unit spec of the receiving layer. The spec is shared, so setting
// bias_con_type on it applies to the layer's units at once, but a unit's own bias changes only
// when BuildUnits runs on it.
struct BiasFixture : ::testing::Test {
  ConsNet cn{false};
  UnitSpec* us = nullptr;
  void SetUp() override {
    us = cn.out->GetUnitSpec();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use us without
    // checking it.
    ASSERT_NE(us, nullptr);
  }
};

TEST_F(BiasFixture, BuildUnitsMakesOneBiasConnectionToItself) {
  Unit* u = cn.Out(1);
  ASSERT_EQ(u->GetUnitSpec(), us);
  // Asking for a bias type after the units exist leaves them out of step with their spec, which
  // CheckBuild reports until BuildUnits makes the connection.
  us->bias_con_type = Connection::StatTypeDef();
  {
    taMsgCapture cap;
    EXPECT_FALSE(u->CheckBuild(false));
    EXPECT_TRUE(cap.Contains("Unit CheckBuild: bias weight null or not same type as specified in UnitSpec:"));
  }
  EXPECT_TRUE(u->BuildUnits());
  EXPECT_TRUE(u->BuildUnits());   // twice: still the one connection
  ASSERT_EQ(u->bias.size, 1);
  // The unit is its own sender here, so the stored index is its own flat index.
  EXPECT_EQ(u->bias.UnIdx(0), u->flat_idx);
  EXPECT_EQ(u->bias.GetConSpec(), us->bias_spec.SPtr());
  EXPECT_TRUE(u->CheckBuild(false));

  // the bias is not a receiving connection
  cn.Alloc(cn.prjn, cn.out, cn.in);
  u->ConnectFrom(cn.In(0), cn.prjn);
  EXPECT_EQ(u->CountRecvCons(), 1);

  // The opposite mismatch: the connection exists but the spec no longer wants one, and BuildUnits
  // then removes it together with its con spec.
  us->bias_con_type = nullptr;
  {
    taMsgCapture cap;
    EXPECT_FALSE(u->CheckBuild(false));
    EXPECT_TRUE(cap.Contains("Unit CheckBuild: bias weight exists but no type"));
  }
  EXPECT_TRUE(u->BuildUnits());
  EXPECT_EQ(u->bias.size, 0);
  EXPECT_EQ(u->bias.GetConSpec(), nullptr);
  EXPECT_TRUE(u->CheckBuild(true));

  // A unit without a spec can neither be built nor pass the check, as nothing says what bias it
  // should have.
  Unit bare;
  taMsgCapture cap;
  EXPECT_FALSE(bare.BuildUnits());
  EXPECT_FALSE(bare.CheckBuild(false));
  EXPECT_TRUE(cap.Contains("Unit CheckBuild: no unit spec set for unit"));
}

TEST_F(BiasFixture, ForwardersComputeNetInputActivationAndLearning) {
  us->bias_con_type = Connection::StatTypeDef();
  cn.Alloc(cn.prjn, cn.out, cn.in);
  Unit* ru = cn.Out(0);
  ru->BuildUnits();
  ru->bias.OwnCn(0, BaseCons::WT) = 0.5f;
  for (int s = 0; s < 3; ++s) {
    ru->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 0.25f * (s + 1));
    cn.In(s)->act = 1.0f + s;
  }
  ru->Compute_NetinAct(cn.net);
  // The senders' activations are 1, 2 and 3, so the sum is 0.25 + 1.0 + 2.25, plus the bias weight
  // of 0.5, which makes 4.0.
  const float expect = 0.25f * 1 + 0.5f * 2 + 0.75f * 3 + 0.5f;
  EXPECT_FLOAT_EQ(ru->net, expect);
  EXPECT_FLOAT_EQ(ru->act, expect);
  ru->ApplyInputData(0.1f, Unit::EXT);
  // With the external flag set, the activation is taken from ext instead of from the net input.
  ru->Compute_Act(cn.net);
  EXPECT_FLOAT_EQ(ru->act, 0.1f);

  ru->ApplyInputData(1.0f, Unit::TARG);
  ru->act = 0.6f;
  bool has_targ = false;
  // Target 1.0 against activation 0.6 leaves an error of 0.4, whose square is 0.16; has_targ
  // reports that there was a target to compare with.
  EXPECT_NEAR(ru->Compute_SSE(cn.net, has_targ), 0.16f, 1e-6);
  EXPECT_TRUE(has_targ);

  // lesioning the sending layer takes its groups out of the net input
  cn.in->SetLayerFlag(Layer::LESIONED);
  ru->Compute_Netin(cn.net);
  // Only the bias weight is left, since it does not come through the lesioned layer.
  EXPECT_FLOAT_EQ(ru->net, 0.5f);
  cn.in->ClearLayerFlag(Layer::LESIONED);
}

TEST(UnitState, SecondLesionChangesNothingAndAsksNoUpdate) {
  CountingNetwork net;
  Layer* lay = net.layers.New(1, Layer::StatTypeDef());
  lay->un_geom.x = 2;
  lay->un_geom.y = 1;
  lay->UpdateAfterEdit();
  lay->BuildUnits();
  Unit* u = lay->units.Leaf(0);
  // Taken after the build, because building may itself ask for updates.
  int before = net.n_updt;
  u->Lesion();
  EXPECT_TRUE(u->lesioned());
  EXPECT_EQ(net.n_updt, before + 1);
  u->Lesion();
  EXPECT_EQ(net.n_updt, before + 1);
  // inside an open structure update of the layer the network is left for the outer change
  lay->StructUpdate(true);
  // The lesion flag changes but the count stays the same, because the layer is in the middle of a
  // structure update.
  u->UnLesion();
  lay->StructUpdate(false);
  EXPECT_FALSE(u->lesioned());
  EXPECT_EQ(net.n_updt, before + 1);
  u->UnLesion();
  EXPECT_EQ(net.n_updt, before + 1);
}

TEST(UnitState, EditKeepsPositionsInTheLayerPlane) {
  Unit u;
  u.pos.Set(-2, 3, 5);
  // The edit raises the negative x to 0, keeps y and sets z back to 0.
  u.UpdateAfterEdit();
  EXPECT_EQ(u.pos.x, 0);
  EXPECT_EQ(u.pos.y, 3);
  EXPECT_EQ(u.pos.z, 0);
}

TEST(UnitState, LeafIndexCountsTheRealGroupSizes) {
  Network net;
  Layer* lay = net.layers.New(1, Layer::StatTypeDef());
  lay->un_geom.x = 5;
  lay->un_geom.y = 5;
  lay->unit_groups = true;
  // Real sub-groups are needed here, as the test later resizes one of them on its own: three
  // groups of 5 x 5 units.
  lay->virt_groups = false;
  lay->gp_geom.x = 3;
  lay->gp_geom.y = 1;
  lay->UpdateAfterEdit();
  lay->BuildUnits();
  ASSERT_EQ(lay->units.gp.size, 3);
  Unit_Group* g1 = static_cast<Unit_Group*>(lay->units.gp.FastEl(1));
  // One full group of 25 comes before it, so the fourth unit of the second group is leaf 25 + 3 =
  // 28.
  EXPECT_EQ(g1->FastEl(3)->GetMyLeafIndex(), 28);
  // an uneven first group moves every later leaf
  static_cast<Unit_Group*>(lay->units.gp.FastEl(0))->SetSize(2);
  Unit_Group* g2 = static_cast<Unit_Group*>(lay->units.gp.FastEl(2));
  // With only 2 units in the first group the same unit is now leaf 2 + 3 = 5, and the third group
  // starts at 2 + 25 = 27.
  EXPECT_EQ(g1->FastEl(3)->GetMyLeafIndex(), 5);
  EXPECT_EQ(g2->FastEl(0)->GetMyLeafIndex(), 27);
  EXPECT_EQ(lay->units.FindLeafEl(g2->FastEl(0)), 27);

  Layer* flat = net.layers.New(1, Layer::StatTypeDef());
  flat->un_geom.x = 4;
  flat->un_geom.y = 1;
  flat->UpdateAfterEdit();
  flat->BuildUnits();
  EXPECT_EQ(flat->units.Leaf(2)->GetMyLeafIndex(), 2);
  // A unit that belongs to no layer has no place to count from, which gives -1.
  Unit loose;
  EXPECT_EQ(loose.GetMyLeafIndex(), -1);
}

TEST_F(BiasFixture, SnapshotTakesAMemberOrTheBiasThroughTheMathOp) {
  Unit* u = cn.Out(0);
  SimpleMathSpec none;
  u->act = 0.4f;
  EXPECT_TRUE(u->Snapshot("act", none));
  EXPECT_FLOAT_EQ(u->snap, 0.4f);
  SimpleMathSpec add;
  add.opr = SimpleMathSpec::ADD;   // with arg_is_snap the running snap is the argument
  u->act = 0.5f;
  // The snap of 0.4 from the first call is added to the new activation of 0.5, giving 0.9.
  EXPECT_TRUE(u->Snapshot("act", add, true));
  EXPECT_FLOAT_EQ(u->snap, 0.9f);
  EXPECT_FALSE(u->Snapshot("bias.wt", none));   // no bias connection
  us->bias_con_type = Connection::StatTypeDef();
  u->BuildUnits();
  u->bias.OwnCn(0, BaseCons::WT) = -0.3f;
  EXPECT_TRUE(u->Snapshot("bias.wt", none));
  EXPECT_FLOAT_EQ(u->snap, -0.3f);
  EXPECT_FALSE(u->Snapshot("bias.nothing", none));
  EXPECT_FALSE(u->Snapshot("s.wt", none));   // no view, so no source unit
}

TEST_F(BiasFixture, LocalistNameComesFromASingleNamedSender) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  cn.In(2)->name = "cat";
  Unit* u = cn.Out(0);
  u->ConnectFrom(cn.In(2), cn.prjn);
  u->GetLocalistName();
  EXPECT_EQ(u->name, "cat");
  Unit* v = cn.Out(1);
  v->ConnectFrom(cn.In(2), cn.prjn);
  v->ConnectFrom(cn.In(1), cn.prjn);
  v->GetLocalistName();
  // With two senders there is no single name to take, so the name stays empty.
  EXPECT_EQ(v->name, "");
}

TEST(UnitState, UnitWithoutSpecComputesNothing) {
  Unit u;
  u.net = 0.3f;
  u.act = 0.2f;
  u.ApplyInputData(1.0f, Unit::TARG);
  u.Compute_NetinAct(nullptr);
  u.Init_Weights(nullptr);
  // Starts as true so that the check below proves the call itself wrote false.
  bool has_targ = true;
  EXPECT_FLOAT_EQ(u.Compute_SSE(nullptr, has_targ), 0.0f);
  EXPECT_FALSE(has_targ);
  // These start at 1 for the same reason: a sum of 0 shows that all four were reset although the
  // call returned false.
  float tp = 1, fp = 1, fn = 1, tn = 1;
  EXPECT_FALSE(u.Compute_PRerr(nullptr, tp, fp, fn, tn));
  EXPECT_FLOAT_EQ(tp + fp + fn + tn, 0.0f);
  EXPECT_FLOAT_EQ(u.net, 0.3f);
  EXPECT_FLOAT_EQ(u.act, 0.2f);
}

TEST(UnitState, ChangeMyTypeIsRefused) {
  taMsgCapture cap;
  Unit u;
  // Even the unit's present type is refused, and the message points to the layer's units group
  // instead.
  EXPECT_FALSE(u.ChangeMyType(Unit::StatTypeDef()));
  EXPECT_TRUE(cap.Contains("Cannot change type of Units -- change el_typ in Layer units group  and rebuild network instead"));
}

}  // namespace
