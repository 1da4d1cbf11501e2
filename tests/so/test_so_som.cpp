// The self-organizing map: kernels, activation profiles, coordinate wrapping and the map
// step on a 5 x 5 layer.

#include <cmath>
#include <utility>

#include "SomLayerSpec.h"
#include "SomUnitSpec.h"
#include "SoftClConSpec.h"
#include "so_fixture.h"
#include "taMsgSink.h"

namespace {
std::vector<std::pair<int, int>> Offs(const SomLayerSpec* s) {
  std::vector<std::pair<int, int>> r;
  for (int i = 0; i < s->neighborhood.size; ++i) r.push_back({s->neighborhood.FastEl(i)->off.x, s->neighborhood.FastEl(i)->off.y});
  return r;
}
using V = std::vector<std::pair<int, int>>;

struct Map : SoFixture {
  SoLayer* in;
  SoLayer* map;
  SomLayerSpec* ls;
  Map(int n_in = 2) {
    in = AddLayer("in", n_in);
    map = AddLayer("map", 5, 5);
    AddPrjn(map, in);
    BuildAll();
    ls = NewSpec<SomLayerSpec>();
    EXPECT_TRUE(map->SetLayerSpec(ls));
    EXPECT_TRUE(map->SetUnitSpec(NewSpec<SomUnitSpec>()));
  }
  std::vector<int> Active() const {
    std::vector<int> r;
    for (int i = 0; i < map->units.leaves; ++i)
      if (U(map, i)->act > 0.0f) r.push_back(i);
    return r;
  }
};
}  // namespace

TEST(SomLayerSpec, KernelShapes) {
  SomLayerSpec s;
  EXPECT_EQ(s.netin_type, SoLayerSpec::MIN_NETIN_WINS);
  EXPECT_EQ(s.neighborhood.size, 0);
  s.KernelEllipse(1, 1, 0, 0);
  EXPECT_EQ(Offs(&s), (V{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(s.neighborhood.FastEl(0)->act_val, 1.0f);
  s.KernelEllipse(0, 0, 0, 0);
  EXPECT_EQ(Offs(&s), (V{{0, 0}}));
  s.KernelEllipse(2, 0, 1, 1);   // wide and flat: one row shifted by the centre
  EXPECT_EQ(Offs(&s), (V{{-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}));
  s.KernelEllipse(0, 2, 0, 0);
  EXPECT_EQ(Offs(&s), (V{{0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}}));
  s.KernelEllipse(-1, 1, 0, 0);
  EXPECT_EQ(s.neighborhood.size, 0);
  s.KernelRectangle(3, 3, 0, 0);
  EXPECT_EQ(Offs(&s), (V{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
  s.KernelRectangle(4, 1, 0, 0);
  EXPECT_EQ(Offs(&s), (V{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}));
  s.KernelRectangle(-2, 3, 0, 0);
  EXPECT_EQ(s.neighborhood.size, 0);
  // a kernel larger than any map is refused (a script's 100000 x 100000 ran out of memory)
  s.KernelRectangle(4, 1, 0, 0);
  taMsgCapture cap;
  s.KernelRectangle(100000, 100000, 0, 0);
  s.KernelEllipse(2000000000, 1, 0, 0);
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Contains("elements is refused: at most 1000000 elements")) << cap.Last();
  EXPECT_EQ(Offs(&s), (V{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}));
  s.KernelEllipse(50000, 0, 0, 0);   // a long flat line fits (its squared half width passes an int)
  EXPECT_EQ(s.neighborhood.size, 100001);
}

TEST(SomLayerSpec, ActivationProfiles) {
  SomLayerSpec s;
  s.KernelRectangle(2, 2, 1, 1);   // offsets (0,0) (1,0) (0,1) (1,1)
  s.LinearKernelActs(1.0f);
  EXPECT_FLOAT_EQ(s.neighborhood.FastEl(0)->act_val, 1.0f);
  EXPECT_FLOAT_EQ(s.neighborhood.FastEl(1)->act_val, 0.5f);
  EXPECT_NEAR(s.neighborhood.FastEl(3)->act_val, 0.414214f, 1e-6);
  s.GaussianKernelActs(1.0f, 1.0f);
  EXPECT_NEAR(s.neighborhood.FastEl(3)->act_val, 0.367879f, 1e-6);
  s.GaussianKernelActs(1.0f, 2.0f);
  EXPECT_NEAR(s.neighborhood.FastEl(3)->act_val, std::exp(-0.5f), 1e-6);
  s.GaussianKernelActs(2.0f, 0.0f);   // no width: the centre alone, never 0 / 0
  EXPECT_FLOAT_EQ(s.neighborhood.FastEl(0)->act_val, 2.0f);
  EXPECT_FLOAT_EQ(s.neighborhood.FastEl(3)->act_val, 0.0f);
  s.StepKernelActs(0.3f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.neighborhood.FastEl(i)->act_val, 0.3f);
}

TEST(SomLayerSpec, WrapClipTable) {
  SomLayerSpec s;
  struct Case { bool wrap; int coord, want; } cases[] = {
      {false, 0, 0}, {false, 4, 4}, {false, 5, -1}, {false, -1, -1},
      {true, 5, 0}, {true, -1, 4}, {true, -5, 0}, {true, -6, 4}, {true, 12, 2}};
  for (const Case& c : cases) {
    s.wrap = c.wrap;
    EXPECT_EQ(s.WrapClip(c.coord, 5), c.want) << c.wrap << " " << c.coord;
  }
}

TEST(SomLayerSpec, CornerWinnerWithAndWithoutWrap) {
  Map f;
  f.ls->KernelRectangle(3, 3, 0, 0);
  f.SetInput(f.in, {1.0f, 0.0f});
  for (int i = 0; i < 25; ++i) f.SetWts(f.map, i, {0.0f, 1.0f}, f.net);
  f.SetWts(f.map, 0, {1.0f, 0.0f}, f.net);   // equals the input: distance 0, wins
  f.net->Compute_NetinAct();
  EXPECT_EQ(f.map->winner, f.U(f.map, 0));
  EXPECT_FLOAT_EQ(f.U(f.map, 0)->net, 0.0f);
  EXPECT_EQ(f.Active(), (std::vector<int>{0, 1, 5, 6}));
  for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(f.U(f.map, i)->act_i, 0.0f);
  f.ls->wrap = true;
  f.net->Compute_NetinAct();
  EXPECT_EQ(f.Active(), (std::vector<int>{0, 1, 4, 5, 6, 9, 20, 21, 24}));
}

TEST(SomLayerSpec, ClampedFirstUnitOnlyAverages) {
  Map f;
  f.ls->KernelRectangle(1, 1, 0, 0);
  f.map->ext_flag = Unit::NO_EXTERNAL;
  Unit* u0 = f.U(f.map, 0);
  u0->ext_flag = Unit::EXT;
  u0->ext = 1.0f;
  f.net->Compute_NetinAct();
  EXPECT_EQ(f.map->winner, nullptr);
  EXPECT_FLOAT_EQ(f.map->sum_act, f.U(f.map, 0)->act + [&] {
    float s = 0.0f;
    for (int i = 1; i < 25; ++i) s += f.U(f.map, i)->act;
    return s;
  }());
  EXPECT_FLOAT_EQ(u0->act, 1.0f);
}

TEST(SomLayerSpec, EmptyKernelAndAllLesioned) {
  Map f;
  f.SetInput(f.in, {1.0f, 0.0f});
  f.map->avg_act = 0.4f;
  f.net->Compute_NetinAct();
  EXPECT_NE(f.map->winner, nullptr);
  EXPECT_TRUE(f.Active().empty());
  EXPECT_FLOAT_EQ(f.map->avg_act, 0.0f);   // the map step averages what it left: all off
  EXPECT_FLOAT_EQ(f.map->sum_act, 0.0f);
  for (int i = 0; i < 25; ++i) f.U(f.map, i)->Lesion();
  f.ls->KernelRectangle(3, 3, 0, 0);
  f.ls->Compute_Act_post(f.map, f.net);
  EXPECT_EQ(f.map->winner, nullptr);
}

TEST(SomLayerSpec, CopyCopiesTheKernel) {
  SomLayerSpec a, b;
  a.KernelEllipse(1, 1, 0, 0);
  a.wrap = true;
  b.Copy(a);
  EXPECT_EQ(Offs(&b), Offs(&a));
  EXPECT_TRUE(b.wrap);
}

// with the soft-competitive rule each unit of the kernel moves toward the input by its
// kernel activation; units outside stay where they are
TEST(SomLayerSpec, TrainingMovesTheNeighbourhoodTowardTheInput) {
  Map f;
  auto* cs = f.NewSpec<SoftClConSpec>();
  cs->lrate = 0.5f;
  for (int i = 0; i < f.map->projections.size; ++i) ASSERT_TRUE(f.map->projections.FastEl(i)->SetConSpec(cs));
  f.ls->KernelRectangle(3, 1, 0, 0);
  f.ls->LinearKernelActs(1.0f);   // centre 1, sides 0.5
  for (int i = 0; i < 25; ++i) f.SetWts(f.map, i, {0.0f, 0.0f}, f.net);
  f.SetWts(f.map, 12, {0.9f, 0.1f}, f.net);   // centre unit (2, 2) is nearest
  f.SetInput(f.in, {1.0f, 0.0f});
  f.net->train_mode = Network::TRAIN;
  f.net->Trial_Run();
  f.net->Compute_Weights();
  EXPECT_EQ(f.map->winner, f.U(f.map, 12));
  EXPECT_NEAR(f.Wt(f.map, 12, 0, f.net), 0.95f, 1e-6);   // 0.9 + 0.5 * 1 * 0.1
  EXPECT_NEAR(f.Wt(f.map, 12, 1, f.net), 0.05f, 1e-6);
  // the layer's averages are those of the kernel's activations (1 + 0.5 + 0.5 over 25 units),
  // for the layers that learn from this one
  EXPECT_FLOAT_EQ(f.map->sum_act, 2.0f);
  EXPECT_FLOAT_EQ(f.map->avg_act, 2.0f / 25.0f);
  EXPECT_NEAR(f.Wt(f.map, 11, 0, f.net), 0.25f, 1e-6);   // 0 + 0.5 * 0.5 * 1
  EXPECT_NEAR(f.Wt(f.map, 13, 0, f.net), 0.25f, 1e-6);
  EXPECT_FLOAT_EQ(f.Wt(f.map, 7, 0, f.net), 0.0f);
}

// unit positions inside groups are group-relative: the kernel is laid out in the winner's
// own group (a flat index over the leaves would land in the first group)
TEST(SomLayerSpec, KernelStaysInTheWinnersUnitGroup) {
  SoFixture f;
  SoLayer* in = f.AddLayer("in", 2);
  SoLayer* map = f.AddLayer("map", 3, 1);
  map->unit_groups = true;
  map->gp_geom.x = 2;
  map->gp_geom.y = 1;
  map->UpdateAfterEdit();
  f.AddPrjn(map, in);
  f.BuildAll();
  ASSERT_EQ(map->units.leaves, 6);
  auto* ls = f.NewSpec<SomLayerSpec>();
  ASSERT_TRUE(map->SetLayerSpec(ls));
  ASSERT_TRUE(map->SetUnitSpec(f.NewSpec<SomUnitSpec>()));
  ls->KernelRectangle(3, 1, 0, 0);
  f.SetInput(in, {1.0f, 0.0f});
  for (int i = 0; i < 6; ++i) f.SetWts(map, i, {0.0f, 1.0f}, f.net);
  f.SetWts(map, 3, {1.0f, 0.0f}, f.net);   // group 1, unit 0
  f.net->Compute_NetinAct();
  ASSERT_EQ(map->winner, f.U(map, 3));
  std::vector<int> act;
  for (int i = 0; i < 6; ++i)
    if (f.U(map, i)->act > 0.0f) act.push_back(i);
  EXPECT_EQ(act, (std::vector<int>{3, 4}));
  ls->wrap = true;
  f.net->Compute_NetinAct();
  act.clear();
  for (int i = 0; i < 6; ++i)
    if (f.U(map, i)->act > 0.0f) act.push_back(i);
  EXPECT_EQ(act, (std::vector<int>{3, 4, 5}));
}

// The standard task of a map: a row of 10 units trained on points of a line, with a kernel
// that shrinks from 7 units to 3, ends ordered: the weight of the first input rises (or
// falls) monotonically along the row, and nearby inputs have nearby winners.
TEST(SomLayerSpec, RowOfUnitsOrdersOnALine) {
  SoFixture f;
  SoLayer* in = f.AddLayer("in", 2);
  SoLayer* map = f.AddLayer("map", 10, 1);
  f.AddPrjn(map, in);
  f.BuildAll(5);
  auto* ls = f.NewSpec<SomLayerSpec>();
  ASSERT_TRUE(map->SetLayerSpec(ls));
  ASSERT_TRUE(map->SetUnitSpec(f.NewSpec<SomUnitSpec>()));
  auto* cs = f.NewSpec<SoftClConSpec>();
  ASSERT_TRUE(map->projections.FastEl(0)->SetConSpec(cs));
  f.net->Init_Weights();
  f.net->train_mode = Network::TRAIN;
  MTRnd::GetRnd()->seed(11);
  const int n_trials = 3000;
  for (int t = 0; t < n_trials; ++t) {
    const int width = t < 1000 ? 7 : t < 2000 ? 5 : 3;
    if (t % 1000 == 0) {
      ls->KernelRectangle(width, 1, 0, 0);
      ls->LinearKernelActs(1.0f);
    }
    cs->lrate = 0.5f * (1.0f - (float)t / n_trials) + 0.02f;
    const float x = (float)MTRnd::GetRnd()->GenRandRes53();
    f.SetInput(in, {x, 1.0f - x});
    f.net->Trial_Run();
    f.net->Compute_Weights();
  }
  std::vector<float> w;
  for (int i = 0; i < 10; ++i) w.push_back(f.Wt(map, i, 0, f.net));
  int ups = 0, downs = 0;
  for (int i = 1; i < 10; ++i) (w[i] > w[i - 1] ? ups : downs)++;
  EXPECT_TRUE(ups == 9 || downs == 9) << ::testing::PrintToString(w);
  EXPECT_GT(std::fabs(w[9] - w[0]), 0.6f);
  // winners of a sweep of inputs walk the row in one direction, one step at most
  f.net->train_mode = Network::TEST;
  int last = -1, steps = 0;
  for (int k = 0; k <= 20; ++k) {
    const float x = k / 20.0f;
    f.SetInput(in, {x, 1.0f - x});
    f.net->Trial_Run();
    const int wi = map->winner->GetMyLeafIndex();
    if (last >= 0) {
      EXPECT_LE(std::abs(wi - last), 1) << "x " << x;
      steps += wi - last;
    }
    last = wi;
  }
  EXPECT_GE(std::abs(steps), 8);
}
