// The arm's reaching control and its delays: reaches under both controllers, the controller
// arithmetic, gains, the error signal, the delay histories and the input and log tables, and
// an arm read back from a saved project.
#include "arm_fixture.h"

#include "DataCol.h"
#include "taMath_float.h"
#include "UserScript.h"

#include <filesystem>

namespace {
struct Reach {
  float start = 0, end = 0, worst_late = 0;
};
// from a posed start, reach to a target n steps; the error at the start, at the end, and the
// largest error of the last fifth
Reach RunReach(ArmScene& sc, int n) {
  VEArm* a = sc.arm;
  const bool zup = a->up_axis == VEArm::Z;
  const taVector3f s0 = zup ? taVector3f(0.2f, 0.25f, -0.3f) : taVector3f(0.2f, -0.3f, 0.25f);
  EXPECT_TRUE(a->MoveToTarget(s0.x, s0.y, s0.z));
  const taVector3f t = a->should_loc + (zup ? taVector3f(-0.1f, 0.35f, -0.15f) : taVector3f(-0.1f, -0.15f, 0.35f));
  EXPECT_TRUE(a->TargetLengths(t.x, t.y, t.z));
  Reach r;
  for (int i = 0; i < n; ++i) {
    sc.world->Step();
    if (i == 0) r.start = a->hand_pos_err_mag;
    if (i >= n - n / 5) r.worst_late = std::max(r.worst_late, a->hand_pos_err_mag);
  }
  r.end = a->hand_pos_err_mag;
  return r;
}
}  // namespace

TEST(VEArmReach, BothControllersBringTheHandToTheTarget) {
  // a supported arm (no gravity), as in planar reaching
  for (VEArm::UpAxis up : {VEArm::Y, VEArm::Z})
    for (VEArm::ControlType ctrl : {VEArm::PID, VEArm::ERR_VEL}) {
      SCOPED_TRACE(testing::Message() << "up " << up << " ctrl " << ctrl);
      ArmScene sc(up);
      sc.world->gravity = 0.0f;
      sc.world->Init();
      sc.arm->ctrl_type = ctrl;
      Reach r = RunReach(sc, 2000);
      EXPECT_GT(r.start, 0.3f);
      EXPECT_LT(r.end, 0.01f * r.start);
      EXPECT_LT(r.worst_late, 0.02f * r.start);
    }
}

// the first reach after ConfigArm starts from the straight-down pose, where the shoulder's
// non-wrapping pair turns the hanging arm about its own long axis: unlimited, the stimulus
// grew step by step until the physics blew up (a torso like the fixture's) or threw the arm
// into a pose it never left (the unit torso)
TEST(VEArmReach, TheFirstReachFromTheStraightDownPoseArrives) {
  struct Case { const char* name; taVector3f box, offset; } cases[] = {
      {"small torso", taVector3f(0.3f, 0.5f, 0.2f), taVector3f(0.1f, -0.3f, 0.3f)},
      {"unit torso", taVector3f(1.0f, 1.0f, 1.0f), taVector3f(-0.2f, -0.4f, 0.1f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArmScene sc(VEArm::Y, VEArm::NEW_GEO, VEArm::RIGHT_ARM, false);
    sc.world->gravity = 0.0f;
    sc.torso->box = c.box;
    sc.torso->init_pos = taVector3f(0.0f, 0.0f, 0.0f);
    sc.torso->UpdateAfterEdit();
    ASSERT_TRUE(sc.arm->ConfigArm());
    const taVector3f t = sc.arm->should_loc + c.offset;
    ASSERT_TRUE(sc.arm->TargetLengths(t.x, t.y, t.z));
    float start = 0.0f, worst_late = 0.0f;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
      sc.world->Step();
      const float e = sc.arm->hand_pos_err_mag;
      ASSERT_TRUE(std::isfinite(e)) << "step " << i;
      if (i == 0) start = e;
      if (i >= n - n / 5) worst_late = std::max(worst_late, e);
    }
    EXPECT_GT(start, 0.3f);
    EXPECT_LT(sc.arm->hand_pos_err_mag, 0.03f * start);
    EXPECT_LT(worst_late, 0.05f * start);
  }
}

// a world initialised again puts the arm back where it was built: every reach from there is
// the first one again, after a reach (the insertion points stayed where it had ended, so the
// muscles sensed the old pose and pulled at it) and after a pose (the elbow kept the posed
// arm's axis, a wrong hinge on the hanging one)
TEST(VEArmReach, AReachAfterTheWorldIsInitialisedAgainIsTheFirstOneAgain) {
  for (VEArm::UpAxis up : {VEArm::Y, VEArm::Z}) {
    SCOPED_TRACE(testing::Message() << "up " << up);
    ArmScene sc(up);
    sc.world->gravity = 0.0f;
    sc.world->Init();
    VEArm* a = sc.arm;
    const taVector3f t = a->should_loc + (up == VEArm::Z ? taVector3f(0.1f, 0.3f, -0.3f) : taVector3f(0.1f, -0.3f, 0.3f));
    std::vector<float> first;
    for (int reach = 0; reach < 3; ++reach) {
      SCOPED_TRACE(reach);
      if (reach > 0) sc.world->Init();
      ASSERT_TRUE(a->TargetLengths(t.x, t.y, t.z));
      for (int i = 0; i < 1500; ++i) {
        sc.world->Step();
        if (reach == 0) {
          first.push_back(a->hand_pos_err_mag);
        } else if (i % 100 == 0 || i == 1499) {
          ASSERT_FLOAT_EQ(a->hand_pos_err_mag, first[i]) << "step " << i;
        }
      }
      if (reach == 1) {
        ASSERT_TRUE(a->MoveToTarget(0.2f, up == VEArm::Z ? 0.25f : -0.3f, up == VEArm::Z ? -0.3f : 0.25f));
      }
    }
    EXPECT_LT(first.back(), 0.05f * first.front());
  }
}

// a posed arm made the initial one (CurToInit) and the world made again: the elbow is made
// bent, so its hinge, its anchor and the angle it reads must follow the humerus's turn
TEST(VEArmReach, APoseMadeInitialReachesAsTheSamePoseDoes) {
  for (VEArm::UpAxis up : {VEArm::Y, VEArm::Z}) {
    SCOPED_TRACE(testing::Message() << "up " << up);
    float end[2] = {0, 0};
    for (int made_initial = 0; made_initial < 2; ++made_initial) {
      ArmScene sc(up);
      sc.world->gravity = 0.0f;
      sc.world->Init();
      VEArm* a = sc.arm;
      const bool zup = up == VEArm::Z;
      ASSERT_TRUE(a->MoveToTarget(0.2f, zup ? 0.25f : -0.3f, zup ? -0.3f : 0.25f));
      const float delta = a->init_angs.delta;
      ASSERT_GT(delta, 0.3f);   // a bent elbow
      if (made_initial) {
        sc.world->CurToInit();
        sc.world->Init();
        EXPECT_NEAR(a->cur_angs.delta, delta, 1e-3f);   // read as posed, not 0
      }
      const taVector3f t = a->should_loc + (zup ? taVector3f(-0.1f, 0.35f, -0.15f) : taVector3f(-0.1f, -0.15f, 0.35f));
      ASSERT_TRUE(a->TargetLengths(t.x, t.y, t.z));
      sc.Steps(1000);
      end[made_initial] = a->hand_pos_err_mag;
    }
    EXPECT_LT(end[0], 0.01f);
    EXPECT_LT(end[1], 0.01f);
    EXPECT_NEAR(end[1], end[0], 0.005f);
  }
}

TEST(VEArmReach, PIDHoldsTheReachAgainstGravity) {
  ArmScene sc(VEArm::Z);
  Reach r = RunReach(sc, 3000);
  EXPECT_LT(r.end, 0.1f * r.start);
  EXPECT_LT(r.worst_late, 0.15f * r.start);
}

TEST(VEArmReach, HillMusclesReachFinitely) {
  ArmScene sc(VEArm::Z);
  sc.world->gravity = 0.0f;
  sc.world->Init();
  sc.arm->musc_type = VEArm::HILL;
  ASSERT_TRUE(sc.arm->ConfigArm());
  EXPECT_EQ(sc.arm->muscles.FastEl(0)->GetTypeDef()->name, "VEHillMuscle");
  Reach r = RunReach(sc, 1000);
  EXPECT_TRUE(std::isfinite(r.end));
  for (int i = 0; i < sc.arm->n_musc; ++i) EXPECT_TRUE(std::isfinite(sc.arm->forces.el[3 * i])) << i;
  EXPECT_LT(r.end, r.start);
}

// ------------------------------------------------------------------ controller arithmetic

TEST(VEArmControl, PIDTermsFromTheLengthError) {
  ArmScene sc;
  VEArm* a = sc.arm;
  a->CurStateFmArm();
  ASSERT_TRUE(a->ComputeStim());
  struct Case { float err, max_err, want_p; };
  for (Case c : {Case{0.2f, 0.05f, 2.0f}, Case{-0.2f, 0.05f, -2.0f}, Case{0.2f, 0.0f, 8.0f}, Case{0.01f, 0.05f, 0.4f}}) {
    SCOPED_TRACE(c.err);
    a->InitState_Stim();
    a->pid.max_err = c.max_err;
    a->arm_time = a->world_step;   // first step: no derivative yet
    a->err_len.el[0] = c.err;
    a->ComputeStim_PID();
    EXPECT_FLOAT_EQ(a->stims_p.el[0], c.want_p);
    EXPECT_FLOAT_EQ(a->stims_d.el[0], 0.0f);
    EXPECT_FLOAT_EQ(a->stims_i.el[0], 5.0f * c.err * a->world_step);
    EXPECT_FLOAT_EQ(a->stims.el[0], a->stims_p.el[0] + a->stims_i.el[0]);
  }
  // from the third step the derivative is the literal one (dra_dt 1), and gains scale stims
  a->InitState_Stim();
  a->arm_time = 3 * a->world_step;
  a->err_len.el[0] = 0.01f;
  a->ComputeStim_PID();
  a->err_len.el[0] = 0.02f;
  a->SetMuscGain(0, 2.0f);
  a->ComputeStim_PID();
  EXPECT_NEAR(a->err_drv.el[0], 0.01f / a->world_step, 1e-3f);
  EXPECT_FLOAT_EQ(a->err_drv_dra.el[0], a->err_drv.el[0]);
  // (21.6: above the default limit of 10, which then holds it)
  EXPECT_FLOAT_EQ(a->stims.el[0], 10.0f);
  a->pid.max_stim = 0.0f;   // no limit
  a->err_len.el[0] = 0.01f;
  a->ComputeStim_PID();
  a->err_len.el[0] = 0.02f;
  a->ComputeStim_PID();
  EXPECT_FLOAT_EQ(a->stims.el[0], 2.0f * (a->stims_p.el[0] + a->stims_i.el[0] + a->stims_d.el[0]));
  a->pid.max_stim = 1.0f;   // either sign
  a->err_len.el[0] = -0.05f;
  a->ComputeStim_PID();
  EXPECT_FLOAT_EQ(a->stims.el[0], -1.0f);
}

TEST(VEArmControl, ErrVelLeavesTheErrorUnscaled) {
  ArmScene sc;
  VEArm* a = sc.arm;
  a->ctrl_type = VEArm::ERR_VEL;
  ASSERT_TRUE(a->TargetLengths(a->should_loc.x + 0.2f, a->should_loc.y - 0.3f, a->should_loc.z + 0.2f));
  a->CurStateFmArm();
  const float err0 = a->err_len.el[0], mag = a->err_len_mag;
  a->vels.el[0] = 0.3f;
  ASSERT_TRUE(a->ComputeStim());
  EXPECT_FLOAT_EQ(a->stims.el[0], 2.0f * (2.0f * err0 - 0.3f));
  EXPECT_FLOAT_EQ(a->err_len.el[0], err0);
  EXPECT_FLOAT_EQ(a->err_len_mag, mag);
  // a target of the wrong size: a warning, and nothing else changes
  taMsgCapture cap;
  a->targ_lens.SetGeom(2, 1, 3);
  EXPECT_FALSE(a->ComputeStim());
  EXPECT_TRUE(cap.Contains("The targets matrix doesn't match the number of muscles"));
}

TEST(VEArmControl, ApplyStimFlipsTheSignAndStoresEveryForce) {
  ArmScene sc;
  VEArm* a = sc.arm;
  float_Matrix s;
  s.SetGeom(2, 1, a->n_musc);
  s.el[0] = -0.01f;   // a muscle longer than its target: pulls with 0.01 * 200
  s.el[1] = 0.01f;    // shorter: no force from a linear muscle
  ASSERT_TRUE(a->ApplyStim(s, a->forces, true));
  ASSERT_EQ(a->forces.size, 3 * a->n_musc);
  const taVector3f f0(a->forces.el[0], a->forces.el[1], a->forces.el[2]);
  EXPECT_NEAR(f0.Mag(), 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(taVector3f(a->forces.el[3], a->forces.el[4], a->forces.el[5]).Mag(), 0.0f);
  taMsgCapture cap;
  s.SetGeom(2, 1, 2);
  EXPECT_FALSE(a->ApplyStim(s, a->forces, true));
  EXPECT_TRUE(cap.Contains("The stimulus matrix doesn't match the number of muscles"));
}

TEST(VEArmControl, GainsIsochronyAndTheUnavailableTableTarget) {
  ArmScene sc;
  VEArm* a = sc.arm;
  a->SetMuscGain(3, 3.0f);
  EXPECT_FLOAT_EQ(a->DecayMuscGain(3, 0.5f), 2.0f);
  EXPECT_FLOAT_EQ(a->IncrMuscGain(4, -0.5f), 0.5f);
  EXPECT_FLOAT_EQ(a->SetMuscGain(a->n_musc, 5.0f), 0.0f);
  EXPECT_FLOAT_EQ(a->IncrMuscGain(-1, 5.0f), 0.0f);
  float_Matrix g;
  g.SetGeom(1, 2);
  g.el[0] = 7; g.el[1] = 8;
  EXPECT_TRUE(a->SetMuscGains(g));
  EXPECT_FLOAT_EQ(a->gains_cur.el[1], 8.0f);
  EXPECT_FLOAT_EQ(a->gains_cur.el[2], 1.0f);
  // the isochrony error is 0 until IsoMaxVel has a peak speed, then the bell profile's
  sc.Steps(3);
  EXPECT_FLOAT_EQ(a->iso_err, 0.0f);
  a->total_dist = 0.4f;
  a->IsoMaxVel();
  EXPECT_FLOAT_EQ(a->max_vel, 0.5f);
  a->hand_vel_mag = 0.25f;
  a->hand_pos_err_mag = 0.2f;   // halfway
  a->IsoError();
  EXPECT_NEAR(a->iso_err, 0.5f - (1.03621f - 0.0355f), 1e-6f);
  taMsgCapture cap;
  const float t0 = a->targ_lens.el[0];
  EXPECT_FALSE(a->SetTargetLengthsFmTable());
  EXPECT_TRUE(cap.Contains("not available"));
  EXPECT_EQ(cap.errors(), 0);   // a warning: a batch script that calls it does not fail
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_EQ(a->targ_lens.el[0], t0);
}

TEST(VEArmControl, TheHandErrorSignalNeedsAGrowingDelayedError) {
  ArmScene sc;
  VEArm* a = sc.arm;
  a->delays.vis_ms = 5.0f;   // no visual delay: the error signal follows the hand at once
  a->UpdateAfterEdit();
  a->StartNewReach();
  a->targ_pos_norm = a->hand_pos_norm;
  sc.Steps(1);
  EXPECT_FALSE(a->hand_io_err);
  EXPECT_FLOAT_EQ(a->del_hand_err_dt, 0.0f);   // first step: no rate yet
  // the target jumps away: the delayed error grows fast, and the muscles whose delayed
  // length error grows share the signal
  a->targ_pos_norm.x += 0.3f;
  a->targ_lens_norm.el[0] += 1.0f;
  a->UpdateArmStep();
  EXPECT_GT(a->del_hand_err_dt_ra, 0.07f);
  EXPECT_TRUE(a->hand_io_err);
  EXPECT_FLOAT_EQ(a->musc_io_err.el[0], 1.0f);
  EXPECT_FLOAT_EQ(a->musc_io_err_mag, std::sqrt(taMath_float::vec_ss_len(&a->musc_io_err)));
}

// ------------------------------------------------------------------ delays and tables

TEST(VEArmDelayTables, StartNewReachPadsEachTableWithTheCurrentState) {
  ArmScene sc;
  VEArm* a = sc.arm;
  for (const char* nm : {"Arm_ArmProData", "Arm_ArmVisData", "Arm_ArmEffData"})
    EXPECT_NE(sc.prog->objs.FindName_(nm), nullptr) << nm;
  DataTable* pro = a->arm_pro_data.ptr();
  DataTable* eff = a->arm_eff_data.ptr();
  DataTable* vis = a->arm_vis_data.ptr();
  ASSERT_TRUE(pro && eff && vis);
  EXPECT_EQ(pro->data_flags & DataTable::SAVE_ROWS, 0);
  ASSERT_EQ(pro->rows, 7);
  EXPECT_NEAR(pro->GetValAsFloat("time", 0), -0.04f, 1e-6f);
  EXPECT_NEAR(pro->GetValAsFloat("time", -1), -0.01f, 1e-6f);
  EXPECT_FLOAT_EQ(pro->GetValAsFloatM("lens_norm", 3, 5), a->lens_norm.el[5]);
  EXPECT_FLOAT_EQ(pro->GetValAsFloatM("vels_norm", 3, 5), 0.5f);
  ASSERT_EQ(eff->rows, 1);
  EXPECT_NEAR(eff->GetValAsFloat("time", 0), -0.01f, 1e-6f);
  EXPECT_FLOAT_EQ(eff->GetValAsFloatM("stims", 0, 2), 0.0f);
  EXPECT_FLOAT_EQ(eff->GetValAsFloatM("gains", 0, 2), 1.0f);
  EXPECT_EQ(vis->rows, 30);
  EXPECT_FLOAT_EQ(vis->GetValAsFloatM("hand_pos_norm", 10, 1), a->hand_pos_norm.y);
  EXPECT_FLOAT_EQ(vis->GetValAsFloatM("hand_vel_norm", 10, 1), 0.5f);
  // with no delay the stimulus read back is the one just computed
  sc.Steps(1);
  EXPECT_EQ(eff->rows, 1);
  for (int i = 0; i < a->n_musc; ++i) EXPECT_FLOAT_EQ(a->del_stims.el[i], a->stims.el[i]);
}

TEST(VEArmDelayTables, AValueIsReadBackItsDelayLaterAndTheTablesStayShort) {
  ArmScene sc;
  VEArm* a = sc.arm;
  a->delays.eff_ms = 15.0f;   // 3 steps
  a->UpdateAfterEdit();
  ASSERT_TRUE(a->TargetLengths(a->should_loc.x + 0.2f, a->should_loc.y - 0.3f, a->should_loc.z + 0.2f));
  a->StartNewReach();
  const float pad_len3 = a->lens_norm.el[3];
  std::vector<float> stim0, lens3, del_stim0, del_lens3;
  std::vector<taVector3f> hand, del_hand;
  for (int k = 0; k < 600; ++k) {
    sc.world->Step();
    stim0.push_back(a->stims.el[0]);
    del_stim0.push_back(a->del_stims.el[0]);
    lens3.push_back(a->lens_norm.el[3]);
    del_lens3.push_back(a->del_lens_norm.el[3]);
    hand.push_back(a->hand_pos_norm);
    del_hand.push_back(a->del_hand_pos_norm);
  }
  for (int k : {0, 1, 2, 6, 29, 30, 100, 599}) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(del_stim0[k], k >= 2 ? stim0[k - 2] : 0.0f);
    EXPECT_FLOAT_EQ(del_lens3[k], k >= 6 ? lens3[k - 6] : pad_len3);
    if (k >= 29) { EXPECT_FLOAT_EQ(del_hand[k].x, hand[k - 29].x); }
  }
  EXPECT_NE(stim0[10], stim0[100]);   // the values do change while they travel
  // each history keeps the rows its delayed read needs, whatever the length of the run
  EXPECT_EQ(a->arm_eff_data->rows, 3);
  EXPECT_EQ(a->arm_pro_data->rows, 7);
  EXPECT_EQ(a->arm_vis_data->rows, 30);
}

TEST(VEArmDelayTables, InputAndLogTables) {
  ArmScene sc;
  VEArm* a = sc.arm;
  DataTable* in = static_cast<DataTable*>(sc.prog->objs.New(1, DataTable::StatTypeDef(), "ArmInput"));
  DataTable* log = static_cast<DataTable*>(sc.prog->objs.New(1, DataTable::StatTypeDef(), "ArmLog"));
  a->arm_input_data = in;
  a->arm_log_data = log;
  ASSERT_TRUE(a->TargetLengths(a->should_loc.x + 0.2f, a->should_loc.y - 0.3f, a->should_loc.z + 0.2f));
  a->StartNewReach();
  EXPECT_EQ(in->rows, 1);
  EXPECT_EQ(log->rows, 0);
  ASSERT_EQ(log->cols(), 28);
  DataCol* lc = in->FindColName("lengths");
  ASSERT_NE(lc, nullptr);
  EXPECT_EQ(lc->cell_dims(), 4);
  EXPECT_EQ(lc->cell_size(), a->n_musc);
  EXPECT_EQ(in->FindColName("hand_pos")->cell_size(), 3);
  sc.Steps(50);
  EXPECT_EQ(in->rows, 1);
  EXPECT_EQ(log->rows, 50);
  EXPECT_FLOAT_EQ(in->GetValAsFloat("time", 0), a->arm_time);
  EXPECT_FLOAT_EQ(in->GetValAsFloatM("lengths", 0, 4), a->del_lens_norm.el[4]);
  EXPECT_FLOAT_EQ(in->GetValAsFloatM("targ_lengths", 0, 4), a->targ_lens_norm.el[4]);
  EXPECT_FLOAT_EQ(in->GetValAsFloatM("hand_pos", 0, 2), a->del_hand_pos_norm.z);
  EXPECT_FLOAT_EQ(log->GetValAsFloat("del_hand_err_dt", -1), a->del_hand_err_dt_ra);
  EXPECT_FLOAT_EQ(log->GetValAsFloat("err_dra_mag", -1), a->err_drv_dra_mag);
  EXPECT_FLOAT_EQ(log->GetValAsFloat("hand_pos_err_mag", -1), a->hand_pos_err_mag);
  EXPECT_FLOAT_EQ(log->GetValAsFloat("time", 0), a->world_step);
  // a column removed by hand is made again, not written through a stale pointer
  log->RemoveCol(Variant("stims_mag"));
  in->RemoveCol(Variant("vels"));
  sc.Steps(1);
  EXPECT_EQ(log->cols(), 28);
  EXPECT_EQ(log->rows, 51);
  EXPECT_NE(in->FindColName("vels"), nullptr);
  a->StartNewReach();
  EXPECT_EQ(log->rows, 0);
}

TEST(VEArmDelayTables, TablesOutsideAProgramAndNamesTaken) {
  // a program object of the table's name that is no table: reported, the arm runs without it
  ArmScene sc(VEArm::Y, VEArm::NEW_GEO, VEArm::RIGHT_ARM, false);
  sc.prog->objs.New(1, VEWorld::StatTypeDef(), "Arm_ArmEffData");
  taMsgCapture cap;
  ASSERT_TRUE(sc.arm->ConfigArm());
  EXPECT_TRUE(cap.Contains("exists in program objs, but is not a data table -- please rename!"));
  EXPECT_EQ(sc.arm->arm_eff_data.ptr(), nullptr);
  sc.Steps(5);
  // an arm whose world is in no program has no delay tables: it says so, and its signals
  // pass undelayed, so it still reaches
  VEScene loose;
  loose.world->gravity = 0.0f;
  loose.world->stepsize = 0.005f;
  VEBody* torso = loose.AddBody(VEBody::BOX, 1.0f);
  torso->box.Set(0.3f, 0.5f, 0.2f);
  torso->SetBodyFlag(VEBody::FIXED);
  VEArm* arm = static_cast<VEArm*>(loose.world->objects.New(1, VEArm::StatTypeDef(), "Arm"));
  arm->torso = torso;
  cap.Clear();
  ASSERT_TRUE(arm->ConfigArm());
  EXPECT_TRUE(cap.Contains("its signals pass without delay"));
  EXPECT_EQ(arm->arm_pro_data.ptr(), nullptr);
  ASSERT_TRUE(arm->MoveToTarget(0.2f, -0.3f, 0.25f));
  const taVector3f t = arm->should_loc + taVector3f(-0.1f, -0.15f, 0.35f);
  ASSERT_TRUE(arm->TargetLengths(t.x, t.y, t.z));
  loose.Steps(1);
  const float start = arm->hand_pos_err_mag;
  loose.Steps(1000);
  EXPECT_LT(arm->hand_pos_err_mag, 0.05f * start);
}

TEST(VEArmDelayTables, ChangedDelaysArePaddedAgainWithAWarning) {
  ArmScene sc;
  VEArm* a = sc.arm;
  a->delays.pro_ms = 100.0f;   // 20 steps; the table holds 7
  a->UpdateAfterEdit();
  taMsgCapture cap;
  sc.Steps(1);
  EXPECT_TRUE(cap.Contains("arm_pro_data not properly padded -- doing so now -- please re-init after changing delays"));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(a->arm_pro_data->rows, 20);
}

TEST(VEArmSaved, AnArmReadBackFromItsProjectReachesAsBefore) {
  ArmScene sc(VEArm::Z);
  sc.world->gravity = 0.0f;
  sc.arm->delays.eff_ms = 10.0f;
  sc.arm->UpdateAfterEdit();
  const std::string f = (std::filesystem::temp_directory_path() / "s31_arm_test.proj").string();
  ASSERT_TRUE(sc.prj->SaveAs(f.c_str()));
  taProject back;
  taMsgCapture cap;
  ASSERT_TRUE(back.Load(f.c_str()));
  std::filesystem::remove(f);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  Program* prog = back.programs.Leaf(0);
  ASSERT_NE(prog, nullptr);
  VEWorld* w = static_cast<VEWorld*>(prog->objs.FindName_("World"));
  ASSERT_NE(w, nullptr);
  VEArm* arm = static_cast<VEArm*>(w->objects.FindLeafName_("Arm"));
  ASSERT_NE(arm, nullptr);
  EXPECT_TRUE(arm->CheckArm());   // the insertion tables are rebuilt on load
  EXPECT_EQ(arm->delays.eff_st, 2);
  // the same reach in the original and in the copy read back
  std::vector<float> errs[2];
  VEArm* arms[2] = {sc.arm, arm};
  VEWorld* worlds[2] = {sc.world, w};
  for (int k = 0; k < 2; ++k) {
    worlds[k]->Init();
    VEArm* a = arms[k];
    ASSERT_TRUE(a->MoveToTarget(0.2f, 0.25f, -0.3f));
    ASSERT_TRUE(a->TargetLengths(a->should_loc.x - 0.1f, a->should_loc.y + 0.35f, a->should_loc.z - 0.15f));
    for (int i = 0; i < 600; ++i) {
      worlds[k]->Step();
      errs[k].push_back(a->hand_pos_err_mag);
    }
  }
  EXPECT_LT(errs[0].back(), 0.1f * errs[0].front());
  for (int i = 0; i < 600; i += 50) EXPECT_FLOAT_EQ(errs[1][i], errs[0][i]) << i;
}

TEST(VEArmScript, AProgramPosesAimsAndStepsTheArm) {
  ArmScene sc(VEArm::Z);
  sc.world->gravity = 0.0f;
  sc.world->Init();
  sc.prog->vars.New(1, nullptr, "arm")->SetObject(sc.arm);
  sc.prog->vars.New(1, nullptr, "world")->SetObject(sc.world);
  sc.prog->vars.New(1, nullptr, "start")->SetReal(0.0);
  sc.prog->vars.New(1, nullptr, "end")->SetReal(0.0);
  sc.prog->vars.New(1, nullptr, "n_len")->SetReal(0.0);
  auto* us = static_cast<UserScript*>(sc.prog->prog_code.New(1, UserScript::StatTypeDef()));
  us->script =
      "if (!arm.MoveToTarget(0.2, 0.25, -0.3)) return;\n"
      "taVector3f* sh = arm.should_loc;\n"
      "arm.TargetLengths(sh.x - 0.1, sh.y + 0.35, sh.z - 0.15);\n"
      "world.Step();\n"
      "start = arm.hand_pos_err_mag;\n"
      "for (int i = 0; i < 1000; i++) world.Step();\n"
      "end = arm.hand_pos_err_mag;\n"
      "float_Matrix* m = arm.lens;\n"
      "arm.Lengths(m);\n"
      "n_len = m.size;\n";
  taMsgCapture cap;
  ASSERT_EQ(sc.prog->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  const double start = sc.prog->GetVar("start").toDouble(), end = sc.prog->GetVar("end").toDouble();
  EXPECT_GT(start, 0.3);
  EXPECT_LT(end, 0.05 * start);
  EXPECT_EQ(sc.prog->GetVar("n_len").toDouble(), 12.0);
}
