// Layer input application: 2-d and 4-d patterns onto flat and grouped layers, offsets,
// the layer flag rule, refusal of other shapes, noise, range skipping and the input resets.

#include <gtest/gtest.h>

#include <vector>

#include "net_fixture.h"
#include "float_Matrix.h"
#include "Random.h"
#include "taMsgSink.h"

namespace {

// a built network with one layer; patterns hold 1 + their flat index in every cell
struct ApplyNet {
  NetFixture f;
  Layer* lay;
  // Group counts of 0 mean a flat layer. The build is part of the constructor because the patterns
  // are applied to existing units.
  ApplyNet(int x, int y, int gx = 0, int gy = 0) {
    lay = f.AddLayer("in", x, y, gx, gy);
    f.net->Build();
  }
  static void Fill(float_Matrix& m) {
    // x runs fastest in the flat index, so a 2x2 pattern holds 1, 2 in its first row and 3, 4 in
    // its second.
    for (int i = 0; i < m.size; ++i) m.FastEl_Flat(i) = (float)(i + 1);
  }
  // ext of every leaf unit, 0 for a unit that took no input
  std::vector<float> Exts() const {
    std::vector<float> v;
    // The flag decides, not the value, so an ext left on an unflagged unit is reported as 0.
    FOREACH_LEAF(Unit, u, lay->units) v.push_back(u->HasExtFlag(Unit::EXT) ? u->ext : 0.0f);
    return v;
  }
};

}  // namespace

// Expected values are in leaf order, group after group, while a 2-d pattern runs along whole rows.
// A 4x2 pattern over two 2x2 groups therefore reads 1, 2, 5, 6 for the first group and 3, 4, 7, 8
// for the second.
TEST(LayerInputApply, PatternsLandOnTheUnitsTheGeometryNames) {
  struct Case {
    const char* what;
    int x, y, gx, gy;            // layer: units (per group) and groups (0 = none)
    std::vector<int> pat;        // pattern dims
    int off_x, off_y;            // offset; (0, 0) passes none
    std::vector<float> exts;     // per leaf unit
    bool layer_flag;             // the layer's ext_flag took EXT
  };
  const Case cases[] = {
      {"2x2 on 3x1 at (2,0): only cell (0,0) has a unit", 3, 1, 0, 0, {2, 2}, 2, 0, {0, 0, 1}, false},
      {"2x2 on 2x2 at (0,1): the second row falls off", 2, 2, 0, 0, {2, 2}, 0, 1, {0, 0, 1, 2}, false},
      {"2-d on a flat layer, no offset", 2, 2, 0, 0, {2, 2}, 0, 0, {1, 2, 3, 4}, true},
      {"4-d 2x2 x 2x1 flattened onto 4x2", 4, 2, 0, 0, {2, 2, 2, 1}, 0, 0, {1, 2, 5, 6, 3, 4, 7, 8}, true},
      {"4-d 1x1 x 2x1 flattened at (1,0)", 3, 1, 0, 0, {1, 1, 2, 1}, 1, 0, {0, 1, 2}, false},
      {"4-d onto groups: group by group", 2, 2, 2, 1, {2, 2, 2, 1}, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {"4-d onto groups ignores the offset", 2, 2, 2, 1, {2, 2, 2, 1}, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}, false},
      {"2-d 4x2 across two groups", 2, 2, 2, 1, {4, 2}, 0, 0, {1, 2, 5, 6, 3, 4, 7, 8}, true},
      {"2-d larger than the grouped layer", 1, 1, 2, 1, {3, 2}, 0, 0, {1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ApplyNet n(c.x, c.y, c.gx, c.gy);
    float_Matrix m;
    if (c.pat.size() == 2) m.SetGeom(2, c.pat[0], c.pat[1]);
    else m.SetGeom(4, c.pat[0], c.pat[1], c.pat[2], c.pat[3]);
    ApplyNet::Fill(m);
    PosVector2i off(c.off_x, c.off_y);
    taMsgCapture cap;
    // A zero offset is passed as null because its mere presence matters: with an offset the layer
    // does not take the flag, even where grouped 4-d input ignores the offset. Init_InputData does
    // nothing on a layer without a flag, so such input stays until the flag is set.
    n.lay->ApplyInputData(&m, Unit::EXT, nullptr, (c.off_x || c.off_y) ? &off : nullptr);
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_EQ(n.Exts(), c.exts);
    EXPECT_EQ(n.lay->HasExtFlag(Unit::EXT), c.layer_flag);
  }
}

TEST(LayerInputApply, OtherShapesNullAndLesionedLayersChangeNothing) {
  ApplyNet n(2, 2);
  float_Matrix m3;
  m3.SetGeom(3, 2, 2, 1);
  ApplyNet::Fill(m3);
  {
    taMsgCapture cap;
    n.lay->ApplyInputData(&m3, Unit::EXT);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_NE(cap.Last().index("data->dims must be 2 (2-d) or 4 (4-d)"), -1) << cap.Last().str();
  }
  EXPECT_EQ(n.lay->ext_flag, Unit::NO_EXTERNAL);
  EXPECT_EQ(n.Exts(), std::vector<float>(4, 0.0f));

  float_Matrix m;
  m.SetGeom(2, 2, 2);
  ApplyNet::Fill(m);
  taMsgCapture cap;
  // The null pattern is tried before the layer is lesioned, so each call has a single reason to do
  // nothing. Both are silent, unlike the wrong number of dimensions above.
  n.lay->ApplyInputData(nullptr, Unit::EXT);
  n.lay->Lesion();
  n.lay->ApplyInputData(&m, Unit::EXT);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(n.lay->ext_flag, Unit::NO_EXTERNAL);
  EXPECT_EQ(n.Exts(), std::vector<float>(4, 0.0f));
}

TEST(LayerInputApply, TargetsFlagsAccumulateAndInitInputDataClearsThem) {
  ApplyNet n(2, 1);
  float_Matrix m;
  m.SetGeom(2, 2, 1);
  m.FastEl_Flat(0) = 0.25f;
  m.FastEl_Flat(1) = 0.75f;
  n.lay->ApplyInputData(&m, Unit::TARG);
  n.lay->ApplyInputData(&m, Unit::COMP);
  // The second call adds its flag to the first, giving the combined value. Both kinds write to
  // targ and leave ext alone.
  EXPECT_EQ(n.lay->ext_flag, Unit::COMP_TARG);
  Unit* u1 = n.lay->units.Leaf(1);
  EXPECT_FLOAT_EQ(u1->targ, 0.75f);
  EXPECT_FLOAT_EQ(u1->ext, 0.0f);
  EXPECT_TRUE(u1->HasExtFlag(Unit::TARG));

  // a lesioned unit keeps its input through the reset
  Unit* u0 = n.lay->units.Leaf(0);
  u0->SetUnitFlag(Unit::LESIONED);
  n.lay->Init_InputData(n.f.net);
  EXPECT_EQ(n.lay->ext_flag, Unit::NO_EXTERNAL);
  EXPECT_EQ(u1->ext_flag, Unit::NO_EXTERNAL);
  EXPECT_FLOAT_EQ(u1->targ, 0.0f);
  EXPECT_FLOAT_EQ(u0->targ, 0.25f);

  // with no layer flag the reset does nothing, even to flagged units
  u1->targ = 0.5f;
  // The layer's own flag was cleared by the reset above, so this unit is flagged under an
  // unflagged layer; the reset looks at the layer first and stops there.
  u1->SetExtFlag(Unit::TARG);
  n.lay->Init_InputData(n.f.net);
  EXPECT_FLOAT_EQ(u1->targ, 0.5f);

  // Sets the flag on the layer and on its units, but passes over u0, which is still lesioned.
  n.lay->SetLayUnitExtFlags(Unit::EXT);
  EXPECT_TRUE(n.lay->HasExtFlag(Unit::EXT));
  EXPECT_TRUE(u1->HasExtFlag(Unit::EXT));
  EXPECT_FALSE(u0->HasExtFlag(Unit::EXT));
  n.lay->UnSetExtFlag(Unit::EXT);
  EXPECT_EQ(n.lay->ext_flag, Unit::NO_EXTERNAL);
}

TEST(LayerInputApply, NoiseIsAddedAndOutOfRangeValuesAreSkipped) {
  ApplyNet n(2, 1);
  float_Matrix m;
  m.SetGeom(2, 2, 1);
  m.FastEl_Flat(0) = 0.5f;
  m.FastEl_Flat(1) = 2.0f;   // outside the unit spec's activation range
  Random noise;
  noise.type = Random::UNIFORM;
  noise.mean = 0.125;
  // With no variance the noise is exactly its mean, which makes the results predictable: 0.5 +
  // 0.125 and 2 + 0.125. Without range skipping the out-of-range value is applied as well.
  noise.var = 0.0;
  n.lay->ApplyInputData(&m, Unit::EXT, &noise);
  EXPECT_FLOAT_EQ(n.lay->units.Leaf(0)->ext, 0.625f);
  EXPECT_FLOAT_EQ(n.lay->units.Leaf(1)->ext, 2.125f);

  // Clears the first input; otherwise unit 1 would still be flagged with 2.125 and the skip would
  // not show.
  n.lay->Init_InputData(n.f.net);
  n.lay->ApplyInputData(&m, Unit::EXT, nullptr, nullptr, true);
  EXPECT_EQ(n.Exts(), (std::vector<float>{0.5f, 0.0f}));
  // A skipped value leaves its unit without a flag, but the layer still counts as having taken
  // input.
  EXPECT_TRUE(n.lay->HasExtFlag(Unit::EXT));
}

TEST(LayerInputApply, ScriptCallsUseTheRegisteredDefaults) {
  ApplyNet n(2, 1);
  float_Matrix m;
  m.SetGeom(2, 2, 1);
  ApplyNet::Fill(m);
  TypeDef* td = Layer::StatTypeDef();
  MethodDef* apply = td->FindMethodName("ApplyInputData");
  ASSERT_NE(apply, nullptr);
  taMsgCapture cap;
  // Only the pattern and the flag are given; noise, offset and range skipping come from the
  // defaults registered with the method.
  apply->Call(n.lay, {Variant((taBase*)&m), Variant((int)Unit::TARG)});
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(n.lay->ext_flag, Unit::TARG);
  EXPECT_FLOAT_EQ(n.lay->units.Leaf(1)->targ, 2.0f);

  // both units have act 0: errors 1 and 4
  MethodDef* sse = td->FindMethodName("Compute_SSE");
  ASSERT_NE(sse, nullptr);
  Variant args[3] = {Variant((taBase*)n.f.net), Variant(-1), Variant(true)};   // net, n_vals, unit_avg
  // The returned value is the plain sum, 1 + 4 = 5. The unit average applies to the stored field
  // only: 5 / 2 = 2.5.
  EXPECT_FLOAT_EQ(sse->Call(n.lay, args, 3).toFloat(), 5.0f);
  EXPECT_EQ(args[1].toInt(), 2) << "the count of units with a target comes back";
  EXPECT_FLOAT_EQ(n.lay->sse, 2.5f);
}
