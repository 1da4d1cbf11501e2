// The motor module: keyboard geometry, movement preparation by feature differences,
// request timing through preparation, initiation, execution and finish, prepare/execute,
// queued movements, the mouse, parameters from model files and the key program.

#include "actr_fixture.h"
#include "ActrMotorModule.h"
#include "Program.h"
#include "ProgVar.h"
#include "UserScript.h"

#include <cmath>
#include <fstream>

namespace {

struct MotorFixture : ActrFixture {
  ActrMotorModule* mm;
  MotorFixture() {
    mm = model->MotorModule();
    model->Init();
  }
  ActrChunk* Req(const char* typ, SlotVals vals) {
    ActrChunk* ck = new ActrChunk;
    ck->SetChunkType(model->sys_chunk_types.FindName(typ));
    for (auto& v : vals) ck->SetSlotValLiteral(v.first, v.second);
    return ck;
  }
  void Send(ActrChunk* ck, float at) {
    RunTo(at);
    model->cur_time = at;
    ActrEvent* ev = ActrEvent::NewEvent(at, 0, proc(), mm, mm->buffer.ptr(), "MODULE_REQUEST", "", nullptr, ck);
    taBase::Ref(ev);
    mm->ProcessEvent(*ev);
    taBase::unRefDone(ev);
  }
  // the time of the n-th log row with that action (-1 if none)
  float RowTime(const char* act, int n = 0) const {
    for (int r = 0; r < log->rows; ++r)
      if (Cell("action", r) == act && n-- == 0) return log->GetVal("time", r).toFloat();
    return -1.0f;
  }
  // the log writes its params in capitals
  taString RowParams(const char* act, int n = 0) const {
    for (int r = 0; r < log->rows; ++r)
      if (Cell("action", r) == act && n-- == 0) return Cell("params", r);
    return taString();
  }
};

}  // namespace

TEST(ActrMotor, KeyboardHandsAndFingers) {
  MotorFixture f;
  ActrMotorModule* m = f.mm;
  EXPECT_EQ(f.model->modules.FastEl(5), m);
  EXPECT_EQ(m->buffer->name, "manual");
  EXPECT_EQ(m->PosToKey(28, 2), "mouse");
  int c = -1, r = -1;
  EXPECT_TRUE(m->KeyToPos(c, r, "Mouse"));
  EXPECT_EQ(c, 28);
  EXPECT_TRUE(m->KeyToPos(c, r, "F"));
  EXPECT_EQ(c, 4);
  EXPECT_EQ(r, 4);
  EXPECT_TRUE(m->KeyToPos(c, r, "backslash"));   // the grid's name agrees with the key's
  EXPECT_EQ(c, 13);
  EXPECT_EQ(r, 3);
  {
    taMsgCapture cap;
    EXPECT_EQ(m->PosToKey(23, 0), "");
    EXPECT_TRUE(cap.Contains("column out of range: 0..22"));
    EXPECT_EQ(m->PosToKey(0, 7), "");
    EXPECT_TRUE(cap.Contains("row out of range: 0..6"));
    EXPECT_FALSE(m->KeyToPos(c, r, "Nokey"));
    EXPECT_TRUE(cap.Contains("key named: Nokey not found"));
  }
  using M = ActrMotorModule;
  EXPECT_EQ(m->CurFingerKey(M::LEFT, M::PINKIE), "a");
  EXPECT_EQ(m->CurFingerKey(M::RIGHT, M::PINKIE), "semicolon");
  EXPECT_EQ(m->CurFingerKey(M::LEFT, M::THUMB), "space");
  EXPECT_EQ(m->CurFingerKey(M::RIGHT, M::THUMB), "space");
  EXPECT_EQ(m->StringToHand("Right"), M::RIGHT);
  EXPECT_EQ(m->StringToHand(""), M::LEFT);
  EXPECT_EQ(m->StringToFinger("x"), M::THUMB);
  // moves by distance and angle land on the keys of the table
  struct Row { M::Hand h; M::Finger fi; float r, th; const char* key; };
  for (const Row& w : {Row{M::LEFT, M::INDEX, 2.24f, -1.11f, "5"}, Row{M::LEFT, M::INDEX, 1.41f, -0.79f, "t"},
                       Row{M::RIGHT, M::INDEX, 1, 3.14f, "h"}}) {
    m->InitHandPos();
    EXPECT_TRUE(m->MoveFinger(c, r, w.h, w.fi, w.r, w.th));
    EXPECT_EQ(m->CurFingerKey(w.h, w.fi), w.key);
  }
  // a hand ply to the mouse, fingers in their standard form
  m->InitHandPos();
  m->MoveHand(c, r, M::RIGHT, std::sqrt(445.0f), std::atan2(-2.0f, 21.0f));
  EXPECT_TRUE(m->HandOnMouse());
  m->CurFingerPos(c, r, M::RIGHT, M::PINKIE);
  EXPECT_EQ(c, 31);
  m->CurFingerPos(c, r, M::RIGHT, M::THUMB);
  EXPECT_EQ(c, 27);
  EXPECT_EQ(r, 4);
  // the key table: 48 movements, punches on home keys
  EXPECT_EQ(m->key_to_cmd.size, 48);
  EXPECT_EQ(m->key_to_cmd.FindName("f")->style_id, M::PUNCH);
  EXPECT_EQ(m->key_to_cmd.FindName("u")->style_id, M::PECK_RECOIL);
}

TEST(ActrMotor, FeatureDifferencesSetThePreparationTime) {
  MotorFixture f;
  ActrMotorModule* m = f.mm;
  const float fp = m->timing.feat_prep;
  auto prep = [m](ActrMotorStyle* st) {
    m->SetNewLastPrep(st);
    return st->fprep_time;
  };
  ActrMotorStyle* tmpl = m->styles.FastEl(ActrMotorModule::PUNCH);
  EXPECT_NEAR(prep(m->PrepPunch("left", "index")), 3 * fp, 1e-6);
  EXPECT_NEAR(prep(m->PrepPunch("left", "index")), 1 * fp, 1e-6);   // d = 0, still one feature time
  EXPECT_NEAR(prep(m->PrepPunch("left", "middle")), 2 * fp, 1e-6);
  EXPECT_EQ(tmpl->features.GetVal("hand").toString(), "");   // the template is untouched
  EXPECT_NEAR(prep(m->PrepPeck("right", "index", 1, 0)), 5 * fp, 1e-6);
  EXPECT_NEAR(prep(m->PrepPeck("right", "index", 1, 1.57f)), 2 * fp, 1e-6);
  EXPECT_NEAR(prep(m->PrepPeckRecoil("right", "index", 1, 1.57f)), 1 * fp, 1e-6);   // compared as a peck
  EXPECT_NEAR(prep(m->PrepPeckRecoil("right", "index", 1, 1.57f)), 5 * fp, 1e-6);   // a recoil is not
  EXPECT_NEAR(prep(m->PrepHandPly("right", 3, 0)), 4 * fp, 1e-6);
  EXPECT_NEAR(prep(m->PrepHandPly("right", 3, 1)), 2 * fp, 1e-6);
}

TEST(ActrMotor, KeyPressesFollowThePreparationInitiationAndExecutionTimes) {
  MotorFixture f;
  ActrMotorModule* m = f.mm;
  const ActrMotorTimeParams& t = m->timing;
  // a home-row key: a punch, two features
  f.Send(f.Req("press_key", {{"key", "f"}}), 1.0f);
  f.RunTo(5.0f);
  const float prep_f = 3 * t.feat_prep;
  EXPECT_NEAR(f.RowTime("PREPARATION_COMPLETE"), 1.0f + prep_f, 1e-5);
  EXPECT_NEAR(f.RowTime("OUTPUT_KEY"), 1.0f + prep_f + t.init + 0.01f, 1e-5);
  EXPECT_NEAR(f.RowTime("FINISH_MOVEMENT"), 1.0f + prep_f + t.init + 2 * t.burst, 1e-5);
  EXPECT_EQ(f.RowParams("OUTPUT_KEY"), "F #(4 4)");
  EXPECT_EQ(m->last_key, "f");
  EXPECT_FALSE(m->IsBusy());
  // an off-home key: a peck-recoil of four features, its time by Fitts' law
  f.Send(f.Req("press_key", {{"key", "u"}}), 6.0f);
  f.RunTo(9.0f);
  const float prep_u = 5 * t.feat_prep;
  const float exec_u = std::max(t.burst, t.Fitts(t.peck_fitts_coeff, 1.0f, m->params.def_targ_width));
  EXPECT_NEAR(f.RowTime("PREPARATION_COMPLETE", 1), 6.0f + prep_u, 1e-5);
  EXPECT_NEAR(f.RowTime("OUTPUT_KEY", 1), 6.0f + prep_u + t.init + exec_u, 1e-5);
  EXPECT_NEAR(f.RowTime("FINISH_MOVEMENT", 1), 6.0f + prep_u + t.init + exec_u + t.burst + exec_u, 1e-5);
  EXPECT_EQ(f.RowParams("OUTPUT_KEY", 1), "U #(7 3)");
  int c = 0, r = 0;
  m->CurFingerPos(c, r, ActrMotorModule::RIGHT, ActrMotorModule::INDEX);
  EXPECT_EQ(c, 7);   // recoiled to its home key
  EXPECT_EQ(r, 4);
  // the space bar is reported as the space bar
  f.Send(f.Req("press_key", {{"key", "space"}}), 10.0f);
  f.RunTo(11.0f);
  EXPECT_EQ(m->last_key, "space");
  // keys on the keyboard without a table entry peck their own cell: enter, escape
  for (const char* k : {"enter", "escape"}) {
    f.Send(f.Req("press_key", {{"key", k}}), f.model->cur_time + 1.0f);
    f.RunTo(f.model->cur_time + 2.0f);
    EXPECT_EQ(m->last_key, k);
  }
  m->CurFingerPos(c, r, ActrMotorModule::RIGHT, ActrMotorModule::INDEX);
  EXPECT_EQ(c, 7);
  // "/" is the table's "slash": the right pinkie down one row, not the keypad's
  f.Send(f.Req("press_key", {{"key", "/"}}), f.model->cur_time + 1.0f);
  f.RunTo(f.model->cur_time + 2.0f);
  EXPECT_EQ(m->last_key, "/");
  EXPECT_EQ(f.RowParams("OUTPUT_KEY", f.CountRows("OUTPUT_KEY") - 1), "/ #(10 5)");
  // a key the keyboard does not have
  taMsgCapture cap;
  f.Send(f.Req("press_key", {{"key", "nokey"}}), f.model->cur_time + 1.0f);
  EXPECT_TRUE(cap.Contains("No press_key mapping available for key: nokey"));
  EXPECT_EQ(f.CountRows("BAD_KEY"), 1);
  EXPECT_FALSE(m->IsBusy());
}

TEST(ActrMotor, PrepareThenExecuteRefusalsAndQueuedOrder) {
  MotorFixture f;
  ActrMotorModule* m = f.mm;
  f.Send(f.Req("prepare", {{"style", "punch"}, {"hand", "left"}, {"finger", "index"}}), 1.0f);
  EXPECT_TRUE(m->IsPrep());
  {
    taMsgCapture cap;
    f.Send(f.Req("press_key", {{"key", "j"}}), 1.05f);
    EXPECT_TRUE(cap.Contains("still preparing previous request -- new request ignored"));
    EXPECT_EQ(f.CountRows("ABORT_MOTOR_REQ"), 1);
  }
  f.RunTo(1.5f);
  // prepared only: free again, nothing pressed, the movement kept for an execute request
  EXPECT_FALSE(m->IsPrep());
  EXPECT_FALSE(m->IsBusy());
  EXPECT_EQ(m->last_key, "");
  f.Send(f.Req("execute", {}), 2.0f);
  f.RunTo(3.0f);
  EXPECT_EQ(m->last_key, "f");
  EXPECT_NEAR(m->last_key_time, 2.0f + m->timing.init + 0.01f, 1e-5);

  // two hand movements queued at once run in the order requested
  m->timing.feat_prep = 0.01f;
  f.Send(f.Req("point_hand_at_key", {{"hand", "right"}, {"to_key", "return"}}), 4.0f);
  f.Send(f.Req("hand_to_home", {}), 4.05f);
  f.RunTo(6.0f);
  ASSERT_EQ(f.CountRows("MOVE_A_HAND"), 2);
  EXPECT_EQ(f.RowParams("MOVE_A_HAND", 0), "RIGHT 12 4");
  EXPECT_LT(f.RowTime("MOVE_A_HAND", 0), f.RowTime("MOVE_A_HAND", 1));

  // a clear empties the prepared movement: an execute soon after is refused, later it warns
  f.Send(f.Req("clear", {}), 7.0f);
  {
    taMsgCapture cap;
    f.Send(f.Req("execute", {}), 7.02f);
    EXPECT_TRUE(cap.Contains("new request ignored"));
    f.Send(f.Req("execute", {}), 7.2f);
    EXPECT_TRUE(cap.Contains("Motor module has no movement to EXECUTE"));
  }
}

TEST(ActrMotor, HandToMouseAndClick) {
  MotorFixture f;
  ActrMotorModule* m = f.mm;
  const ActrMotorTimeParams& t = m->timing;
  {
    taMsgCapture cap;
    f.Send(f.Req("click_mouse", {}), 0.5f);
    EXPECT_TRUE(cap.Contains("CLICK_MOUSE requested when hand not at mouse!"));
    EXPECT_FALSE(m->IsBusy());
  }
  f.Send(f.Req("hand_to_mouse", {}), 1.0f);
  f.RunTo(3.0f);
  const float dist = std::sqrt(445.0f);
  const float exec = std::max(t.burst, t.Fitts(t.peck_fitts_coeff, dist, m->params.def_targ_width));
  EXPECT_NEAR(f.RowTime("MOVE_A_HAND"), 1.0f + 4 * t.feat_prep + t.init + exec, 1e-4);
  EXPECT_EQ(f.RowParams("MOVE_A_HAND"), "RIGHT 28 2");
  EXPECT_TRUE(m->HandOnMouse());
  int c = 0, r = 0;
  m->CurFingerPos(c, r, ActrMotorModule::RIGHT, ActrMotorModule::MIDDLE);
  EXPECT_EQ(c, 29);
  // already there: nothing to prepare, free at once
  f.Send(f.Req("hand_to_mouse", {}), 4.0f);
  EXPECT_FALSE(m->IsBusy());
  f.Send(f.Req("click_mouse", {}), 5.0f);
  f.RunTo(6.0f);
  EXPECT_EQ(f.RowParams("CLICK_MOUSE", 2), "MOUSE #(28 2)");   // after the two requests' rows
  EXPECT_EQ(m->last_key, "mouse");
}

TEST(ActrMotor, ParametersAndTheMotorModuleInTheOffer) {
  MotorFixture f;
  EXPECT_TRUE(f.mm->SetParam("motor_burst_time", 0.1, Variant()));
  EXPECT_FLOAT_EQ(f.mm->timing.burst, 0.1f);
  EXPECT_FALSE(f.mm->SetParam("mouse_fitts_coeff", 0.2, Variant()));
  taMsgCapture cap;
  f.model->SetParam("cursor_noise", "t");
  f.model->SetParam("incremental_mouse_moves", 0.05);
  EXPECT_TRUE(f.mm->params.cursor_noise);
  EXPECT_FLOAT_EQ(f.mm->params.inc_mouse_move, 0.05f);
  EXPECT_EQ(cap.warnings(), 0);
}

TEST(ActrMotor, ATypingModelFromItsFileFeedsTheKeyProgram) {
  ActrFixture f;
  const taString path = taString(testing::TempDir().c_str()) + "type.actr";
  std::ofstream(path.chars()) << "(sgp :motor-feature-prep-time 0.04 :peck-fitts-coeff 0.08)\n"
                                 "(chunk-type task step)\n(add-dm (g isa task step 1))\n(goal-focus g)\n"
                                 "(p k1 =goal> isa task step 1 ?manual> state free ==> =goal> step 2\n"
                                 "   +manual> isa press-key key h)\n"
                                 "(p k2 =goal> isa task step 2 ?manual> state free ==> =goal> step 3\n"
                                 "   +manual> isa press-key key i)\n"
                                 "(p k3 =goal> isa task step 3 ?manual> state free ==> =goal> step 4\n"
                                 "   +manual> isa press-key key space)\n";
  taMsgCapture cap;
  ASSERT_TRUE(f.model->LoadActrFile(path)) << cap.Last();
  ActrMotorModule* mm = f.model->MotorModule();
  EXPECT_FLOAT_EQ(mm->timing.feat_prep, 0.04f);
  EXPECT_FLOAT_EQ(mm->timing.peck_fitts_coeff, 0.08f);
  Program prog;
  prog.name = "OnKey";
  ProgVar* mv = prog.vars.New(1, nullptr, "motor");
  mv->SetObject(mm);
  ProgVar* kv = prog.vars.New(1, nullptr, "keys");
  kv->SetString("");
  ProgVar* modv = prog.vars.New(1, nullptr, "model");
  modv->SetObject(f.model);
  static_cast<UserScript*>(prog.prog_code.New(1, UserScript::StatTypeDef()))->script =
      "keys = keys + motor->last_key + \",\"; model->Run();";
  mm->act_prog = &prog;
  f.model->Run();
  EXPECT_EQ(kv->string_val, "h,i,space,");
  // the key program could not run the model that runs it
  EXPECT_TRUE(cap.Contains("the model is processing an event"));
  EXPECT_EQ(f.model->run_state, ActrModel::DONE);
  mm->act_prog = nullptr;
}
