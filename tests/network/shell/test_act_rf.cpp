// Activation-based receptive fields: registration, table layout, accumulation worked by hand
// (threshold, negative targets, the per-layer weight), the normalisation modes, lesioned and
// iconified layers, size mismatches, copying a field into wt_prjn and the checks.
#include <gtest/gtest.h>

#include "ActBasedRF.h"
#include "net_fixture.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <vector>

namespace {

// an ActBasedRF and its result table on the heap, as a project holds them
struct RFNet : NetFixture {
  ActBasedRF* rf = new ActBasedRF;
  DataTable* dt = new DataTable;
  RFNet() {
    // Each object is created with new and held by one counted reference taken here. The destructor
    // drops it with unRefDone, so neither object is deleted directly.
    taBase::Ref(rf);
    taBase::Ref(dt);
    rf->SetName("rf");
    dt->SetName("rf_table");
  }
  ~RFNet() {
    // A derived destructor body runs before the base's, so the field object and its table are let
    // go while the NetFixture part is still whole.
    taBase::unRefDone(rf);
    taBase::unRefDone(dt);
  }
  static void SetActs(Layer* lay, std::vector<float> acts) {
    // Values go to units in leaf order and the loop stops at the shorter of the two, so units past
    // the end of the list keep the act they had.
    for (int i = 0; i < lay->units.leaves && i < (int)acts.size(); ++i) lay->units.Leaf(i)->act = acts[i];
  }
  // Results are addressed by layer name for the column, target unit for the row and flat unit
  // position for the cell: Rf("a", 1, 0) is what target unit 1 makes of the first unit of layer a.
  float Rf(const char* col, int row, int cell) const { return dt->GetValAsFloatM(taString(col), row, cell); }
};

// layer a (2 units) and target t (2 units): both count, so k = 2
struct TwoLayer : RFNet {
  Layer* a = nullptr;
  Layer* t = nullptr;
  TwoLayer() {
    a = AddLayer("a", 2, 1);
    t = AddLayer("t", 2, 1);
    net->Build();
    // The fields are taken relative to t, but t also gets its own column, so both layers feed
    // every sum. A test that changes norm_mode or threshold does so after this, before the step
    // that uses it.
    rf->InitAll(dt, net, t);
  }
  // trial 1: t = [1, 0.5] (0.5 counts: >= threshold), a = [0.2, 0.8];
  // trial 2: t = [0, 1] (unit 0 below threshold), a = [1, 0]
  void RunTwoTrials() {
    SetActs(t, {1.0f, 0.5f});
    SetActs(a, {0.2f, 0.8f});
    // Row 0 of the sums becomes a [0.2, 0.8], t [1, 0.5]; row 1, scaled by 0.5, becomes a [0.1,
    // 0.4], t [0.5, 0.25]. A failed ASSERT leaves just this helper, and the calling test carries
    // on.
    ASSERT_TRUE(rf->IncrementSums());
    SetActs(t, {0.0f, 1.0f});
    SetActs(a, {1.0f, 0.0f});
    // Row 0 gains nothing because its target is at 0. Row 1 gains the full pattern and ends at a
    // [1.1, 0.4], t [0.5, 1.25].
    ASSERT_TRUE(rf->IncrementSums());
  }
};

}  // namespace

TEST(ActBasedRF, RegistrationDefaultsAndMethods) {
  TypeDef* td = ActBasedRF::StatTypeDef();
  ASSERT_TRUE(td->InheritsFrom(taNBase::StatTypeDef()));
  struct M { const char* name; std::vector<const char*> opts; const char* def; };
  const M members[] = {
      {"rf_data", {}, ""},
      {"sum_data", {"READ_ONLY", "HIDDEN", "NO_SAVE"}, ""},
      {"wt_array", {"READ_ONLY", "HIDDEN", "NO_SAVE"}, ""},
      {"network", {}, ""},
      {"trg_layer", {"PROJ_SCOPE"}, ""},
      {"norm_mode", {}, "NORM_TRG_UNIT_RF_LAY"},
      {"threshold", {}, "0.5"},
  };
  // Starting at -1 lets a first member with index 0 pass the strict comparison below.
  int prev_idx = -1;
  for (const M& m : members) {
    SCOPED_TRACE(m.name);
    MemberDef* md = td->FindMemberName(m.name);
    ASSERT_NE(md, nullptr);
    EXPECT_GT(md->idx, prev_idx);   // declaration order
    prev_idx = md->idx;
    // This checks one way: the listed options must be present, but an extra option on a member
    // goes unnoticed. The BUTTON check on the methods further down compares both ways.
    for (const char* op : m.opts) EXPECT_TRUE(md->HasOption(op)) << op;
    EXPECT_EQ(md->GetDefault(), taString(m.def));
    EXPECT_FALSE(md->desc.empty());
  }

  ActBasedRF rf;
  EXPECT_EQ(rf.norm_mode, ActBasedRF::NORM_TRG_UNIT_RF_LAY);
  EXPECT_FLOAT_EQ(rf.threshold, 0.5f);
  EXPECT_EQ(td->FindMemberName("norm_mode")->GetValStr(&rf), taString("NORM_TRG_UNIT_RF_LAY"));
  const char* modes[] = {"NO_NORM", "NORM_TRG_UNIT", "NORM_TRG_LAYER", "NORM_RF_LAY", "NORM_TRG_UNIT_RF_LAY"};
  for (int v = 0; v < 5; ++v) {
    // Casting 0 to 4 ties each mode's number to its name, so reordering the enum fails here even
    // when every name still exists.
    rf.norm_mode = (ActBasedRF::NormMode)v;
    EXPECT_EQ(td->FindMemberName("norm_mode")->GetValStr(&rf), taString(modes[v]));
  }

  struct Me { const char* name; bool button; std::vector<taString> args; };
  const Me methods[] = {
      {"ConfigDataTable", false, {"dt", "net"}},
      {"InitData", true, {}},
      {"InitAll", false, {"dt", "net", "trg_lay"}},
      {"IncrementSums", true, {}},
      {"ComputeRF", true, {}},
      {"CopyRFtoNetWtPrjn", true, {"trg_unit_no"}},
  };
  for (const Me& m : methods) {
    SCOPED_TRACE(m.name);
    MethodDef* md = td->FindMethodName(m.name);
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->arg_names, m.args);
    EXPECT_EQ(md->HasOption("BUTTON"), m.button);
    EXPECT_TRUE(md->HasOption("CAT_ActBasedRF"));
  }
}

TEST(ActBasedRF, LayoutColumnsRowsAndGeometry) {
  RFNet f;
  Layer* in = f.AddLayer("in", 3, 2);
  // The first pair is the unit geometry inside a group and the second the layout of groups, giving
  // 2 x 1 units in each of 2 x 3 groups. The cell geometry checked below lists them in that same
  // order.
  Layer* gp = f.AddLayer("gp", 2, 1, 2, 3);      // unit groups: 4-d cells
  Layer* les = f.AddLayer("les", 2, 1);
  Layer* ico = f.AddLayer("ico", 1, 2);
  Layer* trg = f.AddLayer("trg", 3, 1);
  les->SetLayerFlag(Layer::LESIONED);
  ico->SetLayerFlag(Layer::ICONIFIED);
  f.net->Build();
  (void)in;
  (void)gp;
  f.dt->NewCol(taBase::VT_STRING, "stale");   // the table is laid out from scratch

  f.rf->InitAll(f.dt, f.net, trg);
  EXPECT_EQ(f.rf->rf_data.ptr(), f.dt);
  EXPECT_EQ(f.rf->network.ptr(), f.net);
  EXPECT_EQ(f.rf->trg_layer.ptr(), trg);
  // The result table and the internal sums must have the same shape, since ComputeRF refuses to
  // run when they disagree; hence one set of checks for both.
  for (DataTable* t : {f.dt, &f.rf->sum_data}) {
    ASSERT_EQ(t->cols(), 4);   // the lesioned layer has none; the iconified one has
    // There is one row per unit of the target layer, here 3, whatever the sizes of the other
    // layers.
    EXPECT_EQ(t->rows, 3);
    // Columns follow the order in which the layers were added, with the lesioned one left out and
    // no gap in its place.
    const char* names[] = {"in", "gp", "ico", "trg"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t->data.FastEl(c)->name, taString(names[c]));
    DataCol* cin = t->data.FastEl(0);
    EXPECT_EQ(cin->valtype, taBase::VT_FLOAT);
    ASSERT_EQ(cin->cell_dims(), 2);
    EXPECT_EQ(cin->GetCellGeom(0), 3);
    EXPECT_EQ(cin->GetCellGeom(1), 2);
    DataCol* cgp = t->data.FastEl(1);
    ASSERT_EQ(cgp->cell_dims(), 4);
    EXPECT_EQ(cgp->GetCellGeom(0), 2);
    EXPECT_EQ(cgp->GetCellGeom(1), 1);
    EXPECT_EQ(cgp->GetCellGeom(2), 2);
    EXPECT_EQ(cgp->GetCellGeom(3), 3);
    for (DataCol* c : t->data) {
      for (int i = 0; i < c->AR()->size; ++i) EXPECT_EQ(c->AR()->SafeElAsFloat_Flat(i), 0.0f);
    }
  }
  ASSERT_EQ(f.rf->wt_array.geom.dims(), 1);
  // One weight is kept per target unit, matching the table rows, because each row is later divided
  // by its own weight.
  EXPECT_EQ(f.rf->wt_array.size, 3);

  // InitAll drops old rows and InitData zeroes every sum and weight
  f.rf->sum_data.SetValAsFloatM(5.0f, taString("in"), 1, 2);
  f.rf->wt_array.FastEl_Flat(1) = 3.0f;
  f.dt->SetValAsFloatM(7.0f, taString("trg"), 2, 0);
  // Values were planted in the sums, the weights and the result table, so a reset that skips one
  // of the three shows up below.
  f.rf->InitData();
  EXPECT_EQ(f.rf->sum_data.GetValAsFloatM(taString("in"), 1, 2), 0.0f);
  EXPECT_EQ(f.rf->wt_array.FastEl_Flat(1), 0.0f);
  EXPECT_EQ(f.Rf("trg", 2, 0), 0.0f);
}

TEST(ActBasedRF, MissingReferencesDoNothing) {
  RFNet f;
  Layer* a = f.AddLayer("a", 2, 1);
  f.net->Build();
  taMsgCapture cap;
  // InitAll sets what it is given but touches no table while one reference is missing
  f.dt->NewCol(taBase::VT_FLOAT, "keep");
  f.dt->AddRows(2);
  // The target layer is the missing one here. The column and two rows made above must survive,
  // which shows that the layout step was not reached.
  f.rf->InitAll(f.dt, f.net, nullptr);
  EXPECT_EQ(f.rf->rf_data.ptr(), f.dt);
  EXPECT_EQ(f.dt->cols(), 1);
  EXPECT_EQ(f.dt->rows, 2);
  f.rf->InitData();
  EXPECT_EQ(f.dt->cols(), 1);
  EXPECT_FALSE(f.rf->IncrementSums());
  EXPECT_FALSE(f.rf->CopyRFtoNetWtPrjn(0));
  // Now the table is the missing reference and the target is set, so the refusal does not depend
  // on which of them is absent.
  f.rf->InitAll(nullptr, f.net, a);
  EXPECT_FALSE(f.rf->ComputeRF());
  EXPECT_FALSE(f.rf->IncrementSums());
  // Up to here the missing references led to a false return or no action, without an error
  // message. ConfigDataTable, called directly, is stricter.
  EXPECT_EQ(cap.errors(), 0);
  // a direct layout call with no table or network is reported
  f.rf->ConfigDataTable(nullptr, f.net);
  EXPECT_EQ(cap.errors(), 1);
  f.rf->ConfigDataTable(f.dt, nullptr);
  EXPECT_EQ(cap.errors(), 2);
}

TEST(ActBasedRF, AccumulationWorkedByHandNoNorm) {
  TwoLayer f;
  f.rf->norm_mode = ActBasedRF::NO_NORM;
  f.RunTwoTrials();
  // weights grow k = 2 times |act| per trial
  EXPECT_FLOAT_EQ(f.rf->wt_array.FastEl_Flat(0), 2.0f);
  EXPECT_FLOAT_EQ(f.rf->wt_array.FastEl_Flat(1), 3.0f);
  // Row 1, cell 0 collects 0.5 x 0.2 from the first trial and 1 x 1 from the second.
  EXPECT_FLOAT_EQ(f.rf->sum_data.GetValAsFloatM(taString("a"), 1, 0), 1.1f);
  ASSERT_TRUE(f.rf->ComputeRF());
  // the weighted average divided by k
  EXPECT_FLOAT_EQ(f.Rf("a", 0, 0), 0.1f);
  EXPECT_FLOAT_EQ(f.Rf("a", 0, 1), 0.4f);
  EXPECT_FLOAT_EQ(f.Rf("t", 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(f.Rf("t", 0, 1), 0.25f);
  // Unit 1 was active at 0.5 and then 1, so its plain weighted average is 1.1 / 1.5. The weight
  // also grew once per counted layer, making it 3 and the result 1.1 / 3.
  EXPECT_FLOAT_EQ(f.Rf("a", 1, 0), 1.1f / 3);
  EXPECT_FLOAT_EQ(f.Rf("a", 1, 1), 0.4f / 3);
  EXPECT_FLOAT_EQ(f.Rf("t", 1, 0), 0.5f / 3);
  EXPECT_FLOAT_EQ(f.Rf("t", 1, 1), 1.25f / 3);
  // the sums are kept: computing again gives the same
  ASSERT_TRUE(f.rf->ComputeRF());
  EXPECT_FLOAT_EQ(f.Rf("a", 0, 1), 0.4f);
}

// The modes differ in which values share one maximum: a whole row (NORM_TRG_UNIT), the whole table
// (NORM_TRG_LAYER), one column over all rows (NORM_RF_LAY), or one cell block of a row and column
// (NORM_TRG_UNIT_RF_LAY). Row 1 tells them apart: its a[0] of 1.1 / 3 is divided by 1.25 / 3, 0.5,
// 0.4 and 1.1 / 3 in turn, giving 0.88, 2.2 / 3, 2.75 / 3 and 1.
TEST(ActBasedRF, NormalisationModes) {
  struct Case {
    ActBasedRF::NormMode mode;
    float a0[2], t0[2], a1[2], t1[2];   // rows 0 and 1 of columns a and t
  };
  // unnormalised: row 0 a [0.1, 0.4] t [0.5, 0.25]; row 1 a [1.1, 0.4]/3 t [0.5, 1.25]/3
  const Case cases[] = {
      {ActBasedRF::NORM_TRG_UNIT, {0.2f, 0.8f}, {1.0f, 0.5f}, {0.88f, 0.32f}, {0.4f, 1.0f}},
      {ActBasedRF::NORM_TRG_LAYER, {0.2f, 0.8f}, {1.0f, 0.5f}, {2.2f / 3, 0.8f / 3}, {1.0f / 3, 2.5f / 3}},
      {ActBasedRF::NORM_RF_LAY, {0.25f, 1.0f}, {1.0f, 0.5f}, {2.75f / 3, 1.0f / 3}, {1.0f / 3, 2.5f / 3}},
      {ActBasedRF::NORM_TRG_UNIT_RF_LAY, {0.25f, 1.0f}, {1.0f, 0.5f}, {1.0f, 0.4f / 1.1f}, {0.4f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.mode);
    // Each mode gets its own network and tables, so no sums or normalised results carry over from
    // the previous case.
    TwoLayer f;
    f.rf->norm_mode = c.mode;
    f.RunTwoTrials();
    ASSERT_TRUE(f.rf->ComputeRF());
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(f.Rf("a", 0, j), c.a0[j], 1e-6);
      EXPECT_NEAR(f.Rf("t", 0, j), c.t0[j], 1e-6);
      EXPECT_NEAR(f.Rf("a", 1, j), c.a1[j], 1e-6);
      EXPECT_NEAR(f.Rf("t", 1, j), c.t1[j], 1e-6);
    }
  }
}

TEST(ActBasedRF, NegativeTargetAndNeverCountedUnit) {
  for (ActBasedRF::NormMode mode : {ActBasedRF::NO_NORM, ActBasedRF::NORM_TRG_UNIT_RF_LAY,
                                    ActBasedRF::NORM_TRG_UNIT, ActBasedRF::NORM_TRG_LAYER}) {
    SCOPED_TRACE((int)mode);
    TwoLayer f;
    f.rf->norm_mode = mode;
    // unit 0 at -0.5 counts with its absolute value; unit 1 at 0.3 never reaches 0.5
    f.SetActs(f.t, {-0.5f, 0.3f});
    f.SetActs(f.a, {0.2f, 0.8f});
    // The same trial is added twice, so the sums and the weight both double and the average stays
    // that of a single trial.
    ASSERT_TRUE(f.rf->IncrementSums());
    ASSERT_TRUE(f.rf->IncrementSums());
    EXPECT_FLOAT_EQ(f.rf->wt_array.FastEl_Flat(0), 2.0f);   // 2 trials x 2 layers x 0.5
    EXPECT_EQ(f.rf->wt_array.FastEl_Flat(1), 0.0f);
    // The product keeps the target's sign while the weight uses its magnitude: 2 x (-0.5 x 0.8) =
    // -0.8 over a weight of 2 gives -0.4.
    EXPECT_FLOAT_EQ(f.rf->sum_data.GetValAsFloatM(taString("a"), 0, 1), -0.8f);   // signed products
    ASSERT_TRUE(f.rf->ComputeRF());
    // row 0: a [-0.1, -0.4], t [0.25, -0.15] before normalisation
    // every mode scales by 1 / 0.4 except the per-cell one, which scales t by 1 / 0.25
    const float sa = mode == ActBasedRF::NO_NORM ? 1.0f : 2.5f;
    // The maximum is taken over magnitudes, so signs survive scaling: 0.4 is the largest in row 0
    // and 0.25 the largest within t. NORM_RF_LAY is not in the loop; adding it would need the
    // factor 4 here too, as its maximum is per column.
    const float st = mode == ActBasedRF::NO_NORM ? 1.0f : (mode == ActBasedRF::NORM_TRG_UNIT_RF_LAY ? 4.0f : 2.5f);
    EXPECT_FLOAT_EQ(f.Rf("a", 0, 0), -0.1f * sa);
    EXPECT_FLOAT_EQ(f.Rf("a", 0, 1), -0.4f * sa);
    EXPECT_FLOAT_EQ(f.Rf("t", 0, 0), 0.25f * st);
    EXPECT_FLOAT_EQ(f.Rf("t", 0, 1), -0.15f * st);
    for (int j = 0; j < 2; ++j) {
      // The weight of row 1 is 0, so neither the average nor the normalisation may divide by it. A
      // 0 / 0 would give NaN, which fails this comparison.
      EXPECT_EQ(f.Rf("a", 1, j), 0.0f);
      EXPECT_EQ(f.Rf("t", 1, j), 0.0f);
    }
  }
}

TEST(ActBasedRF, LesionedAndIconifiedLayersAreNotCounted) {
  RFNet f;
  Layer* a = f.AddLayer("a", 2, 1);
  Layer* ico = f.AddLayer("ico", 2, 1);
  Layer* les = f.AddLayer("les", 2, 1);
  Layer* t = f.AddLayer("t", 1, 1);
  ico->SetLayerFlag(Layer::ICONIFIED);
  les->SetLayerFlag(Layer::LESIONED);
  f.net->Build();
  f.rf->norm_mode = ActBasedRF::NO_NORM;
  f.rf->InitAll(f.dt, f.net, t);
  f.SetActs(a, {0.4f, 0.6f});
  // The skipped layers are fully active on purpose, so counting either by mistake would raise the
  // weight above 2 and shrink every result.
  f.SetActs(ico, {1.0f, 1.0f});
  f.SetActs(les, {1.0f, 1.0f});
  f.SetActs(t, {1.0f});
  ASSERT_TRUE(f.rf->IncrementSums());
  EXPECT_EQ(f.rf->sum_data.cols(), 3);     // a, ico, t: no column made for the lesioned layer
  EXPECT_FLOAT_EQ(f.rf->wt_array.FastEl_Flat(0), 2.0f);   // k = 2: a and t
  ASSERT_TRUE(f.rf->ComputeRF());
  EXPECT_FLOAT_EQ(f.Rf("a", 0, 0), 0.2f);
  EXPECT_FLOAT_EQ(f.Rf("a", 0, 1), 0.3f);
  EXPECT_FLOAT_EQ(f.Rf("t", 0, 0), 0.5f);
  // The iconified layer keeps its column, but nothing is ever added to it, so it reads zero
  // despite the activity of 1.
  EXPECT_EQ(f.Rf("ico", 0, 0), 0.0f);
  EXPECT_EQ(f.Rf("ico", 0, 1), 0.0f);
  EXPECT_EQ(f.dt->FindColName("les"), nullptr);
}

TEST(ActBasedRF, ComputeRFRefusesMismatchedTables) {
  enum Break { ADDED_LAYER, NO_INIT_AFTER_LOAD, RESHAPED_LAYER, WEIGHTS_RESIZED };
  struct Case { const char* what; Break brk; };
  const Case cases[] = {
      {"a layer added after InitData", ADDED_LAYER},
      {"sums and weights not made again (as after a load)", NO_INIT_AFTER_LOAD},
      {"a layer reshaped after InitData", RESHAPED_LAYER},
      {"weights of another size", WEIGHTS_RESIZED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoLayer f;
    f.SetActs(f.t, {1.0f, 1.0f});
    f.SetActs(f.a, {0.5f, 0.5f});
    switch (c.brk) {
      case ADDED_LAYER:
        // The new layer has no column in tables that were laid out before it existed.
        f.AddLayer("late", 2, 1);
        f.net->Build();
        // The target acts are set again after the rebuild, so the test does not rely on
        // activations surviving Build.
        f.SetActs(f.t, {1.0f, 1.0f});
        break;
      case NO_INIT_AFTER_LOAD:
        f.rf->sum_data.Reset();
        f.rf->wt_array.SetGeom(1, 0);
        break;
      case RESHAPED_LAYER:
        // Layer a now has 3 units along x, while its column still has 2 cells per row.
        f.a->un_geom.x = 3;
        f.a->UpdateAfterEdit();
        f.net->Build();
        f.SetActs(f.t, {1.0f, 1.0f});
        break;
      case WEIGHTS_RESIZED:
        // Five weights against two target units: here the tables themselves still fit the network
        // and just the weight array disagrees.
        f.rf->wt_array.SetGeom(1, 5);
        break;
    }
    // A mismatch does not make accumulation fail: IncrementSums still returns true, and the error
    // is left for ComputeRF to report.
    ASSERT_TRUE(f.rf->IncrementSums());   // never writes past the tables
    // The marker 9 is written after accumulation so that a ComputeRF which starts filling the
    // table before checking sizes is caught.
    f.dt->SetValAsFloatM(9.0f, taString("t"), 0, 0);
    taMsgCapture cap;
    EXPECT_FALSE(f.rf->ComputeRF());
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("data tables not the same size, do InitData and re-run!"));
    EXPECT_TRUE(cap.Contains("ComputeRF"));
    EXPECT_EQ(f.Rf("t", 0, 0), 9.0f);   // the result is left as it was
    // InitData mends it
    f.rf->InitData();
    ASSERT_TRUE(f.rf->IncrementSums());
    EXPECT_TRUE(f.rf->ComputeRF());
    EXPECT_EQ(cap.errors(), 1);
  }
}

TEST(ActBasedRF, CopyFieldIntoWtPrjn) {
  RFNet f;
  Layer* a = f.AddLayer("a", 2, 2);
  // The grid has room for 4 units but holds 3, so each row of column a has a last cell with no
  // unit behind it.
  a->un_geom.Set(2, 2, 3);   // 4 positions, 3 units
  a->UpdateAfterEdit();
  Layer* ico = f.AddLayer("ico", 2, 1);
  Layer* t = f.AddLayer("t", 3, 1);
  ico->SetLayerFlag(Layer::ICONIFIED);
  f.net->Build();
  ASSERT_EQ(a->units.leaves, 3);
  f.rf->InitAll(f.dt, f.net, t);
  ASSERT_EQ(f.dt->rows, 3);
  ASSERT_EQ(f.dt->GetColData(taString("a"))->cell_size(), 4);
  for (int r = 0; r < 3; ++r) {
    // The table is filled by hand, since copying reads the result table directly. Each value
    // encodes its place: row 2, cell 1 of a is 21, and of t is -21.
    for (int i = 0; i < 4; ++i) f.dt->SetValAsFloatM(10.0f * r + i, taString("a"), r, i);
    for (int i = 0; i < 3; ++i) f.dt->SetValAsFloatM(-10.0f * r - i, taString("t"), r, i);
    // The iconified layer's column holds 50 while its units get -1 below, so a copy that fails to
    // skip the layer is visible.
    f.dt->SetValAsFloatM(50.0f, taString("ico"), r, 0);
  }
  auto wt = [](Layer* lay, int i) { return lay->units.Leaf(i)->wt_prjn; };
  for (int i = 0; i < 2; ++i) ico->units.Leaf(i)->wt_prjn = -1.0f;

  taMsgCapture cap;
  ASSERT_TRUE(f.rf->CopyRFtoNetWtPrjn(2));   // the last target unit
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wt(a, i), 20.0f + i);   // only the existing units
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wt(t, i), -20.0f - i);
  EXPECT_EQ(wt(ico, 0), -1.0f);   // iconified layers are left alone
  ASSERT_TRUE(f.rf->CopyRFtoNetWtPrjn(0));
  EXPECT_EQ(wt(a, 2), 2.0f);
  EXPECT_EQ(cap.errors(), 0);

  struct Bad { int no; const char* msg; };
  const Bad bad[] = {
      {3, "trg_unit_no is greater than number of target units"},
      {100, "trg_unit_no is greater than number of target units"},
      {-4, "trg_unit_no is less than minus the number of target units"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.no);
    cap.Clear();
    // The numbers 3 and -4 are the first ones out of range on either side, as 3 target units allow
    // -3 to 2. The values compared below are those left by the earlier copy of row 0.
    EXPECT_FALSE(f.rf->CopyRFtoNetWtPrjn(b.no));
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains(b.msg));
    EXPECT_TRUE(cap.Contains("CopyRFtoNetWtPrjn"));
    EXPECT_EQ(wt(a, 1), 1.0f);   // nothing changed
    EXPECT_EQ(wt(t, 1), -1.0f);
  }
  // a negative number counts back from the last target unit, as table rows do
  cap.Clear();
  // With 3 target units, -1 means row 2 and -3 means row 0, which gives 21 and 1 for unit 1 of
  // layer a.
  ASSERT_TRUE(f.rf->CopyRFtoNetWtPrjn(-1));
  EXPECT_EQ(wt(a, 1), 21.0f);
  ASSERT_TRUE(f.rf->CopyRFtoNetWtPrjn(-3));
  EXPECT_EQ(wt(a, 1), 1.0f);
  EXPECT_EQ(cap.errors(), 0);
}

TEST(ActBasedRF, ConfigCheckAndDisplayName) {
  RFNet f;
  Layer* t = f.AddLayer("t", 1, 1);
  f.net->Build();
  {
    taMsgCapture cap;
    // All three missing references are reported by one call, so the check does not stop at the
    // first problem.
    EXPECT_FALSE(f.rf->CheckConfig(false));
    EXPECT_TRUE(cap.Contains("rf_data is NULL"));
    EXPECT_TRUE(cap.Contains("network is NULL"));
    EXPECT_TRUE(cap.Contains("trg_layer is NULL"));
  }
  EXPECT_EQ(f.rf->GetDisplayName(), taString("rf"));
  f.rf->network = f.net;
  // The display name grows with the references that are set: just the network part appears here,
  // and the data and target parts follow once InitAll has run.
  EXPECT_EQ(f.rf->GetDisplayName(), taString("rf fm net: net"));
  f.rf->InitAll(f.dt, f.net, t);
  EXPECT_EQ(f.rf->GetDisplayName(), taString("rf fm net: net to data: rf_table trg lay: t"));
  {
    taMsgCapture cap;
    EXPECT_TRUE(f.rf->CheckConfig(false));
    EXPECT_EQ(cap.errors(), 0);
  }
  // the references clear themselves when their targets go
  f.net->layers.RemoveEl(t);
  EXPECT_EQ(f.rf->trg_layer.ptr(), nullptr);
  EXPECT_FALSE(f.rf->IncrementSums());
}

TEST(ActBasedRF, CopyTakesEveryMember) {
  TwoLayer f;
  // Both settings differ from their defaults, so a copy that left either one out would fail below.
  f.rf->norm_mode = ActBasedRF::NORM_RF_LAY;
  // Lowering the threshold does not alter the sums: the target values in the two trials are 1, 0.5
  // and 0, which fall on the same side of 0.25 as of 0.5.
  f.rf->threshold = 0.25f;
  f.RunTwoTrials();
  ActBasedRF* cp = new ActBasedRF;
  taBase::Ref(cp);
  cp->Copy(*f.rf);
  // The copy points at the same table, network and layer as its source, while the weights and sums
  // are members of its own filled with the source's values.
  EXPECT_EQ(cp->rf_data.ptr(), f.dt);
  EXPECT_EQ(cp->network.ptr(), f.net);
  EXPECT_EQ(cp->trg_layer.ptr(), f.t);
  EXPECT_EQ(cp->norm_mode, ActBasedRF::NORM_RF_LAY);
  EXPECT_FLOAT_EQ(cp->threshold, 0.25f);
  EXPECT_FLOAT_EQ(cp->wt_array.FastEl_Flat(1), 3.0f);
  EXPECT_FLOAT_EQ(cp->sum_data.GetValAsFloatM(taString("a"), 1, 0), 1.1f);
  taBase::unRefDone(cp);
}
