// A control program builds and queries a model through its script methods: chunk types and
// chunks defined by name, slots tested and flagged, chunks initialised, activated, matched and
// renamed, the model's flags, modules and events.

#include "actr_fixture.h"

#include "ActrDeclarativeModule.h"
#include "ActrMotorModule.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

namespace {

// Compiles small control programs and runs them against live model objects, then checks both what
// the program computed and what it did to the model. A ZscStandaloneHost carries the shared names:
// AddVar gives a name, a type and a starting value, and GetVar reads back what the program
// assigned. The variables are added before Compile, since the program text refers to them, and Run
// follows a successful Compile. A taMsgCapture around these steps collects the reported messages.
// Where a table of programs shares one host, changes made by one row are still there for the next
// unless the loop undoes them.
const char* kScript = R"(
ActrChunkType* ct = m.DefineChunkType("item", "", "a", "b");
ct.MakeSlots("b", "c");
ActrChunkType* kid = m.DefineChunkType("kid", "item", "d");
ActrChunk* c1 = m.DefineChunk("c1", "item");
ActrChunk* c2 = m.DefineChunk("c2", "item");
c1.SetSlotVal("a", "x");
c2.SetSlotVal("a", "x");
r_match = c1.MatchesMem(c2, true, false);
c2.SetSlotVal("b", "y");
r_nomatch = c1.MatchesMem(c2, true, false);
r_inherits = c1.InheritsFromCTName("item");
ActrSlot* s = c1.FindSlot("a");
r_var0 = s.CondIsVar();
s.val = "=v-";
r_var1 = s.CondIsVar();
r_neg = s.CondIsNeg();
s.SetSlotFlag(ActrSlot::COND);
r_cond = s.IsCond();
r_act = s.IsAct();
r_condact = s.IsCondAct();
s.ToggleSlotFlag(ActrSlot::COND);
r_cond2 = s.IsCond();
c1.InitChunk(2.5);
c1.ChunkActivated();
c1.SetChunkFlag(ActrChunk::ELIGIBLE);
r_state_elig = c1.GetSpecialState();
c1.SetChunkFlagState(ActrChunk::RETRIEVED, true);
r_state_retr = c1.GetSpecialState();
c2.CopyName(c1);
m.SetModelFlagState(ActrModel::LOG_EVENTS, false);
r_logs = m.LogEvents();
ActrModule* dm = m.DeclarativeModule();
ActrEvent* ev = m.ScheduleEvent(0.5, 0, NULL, dm, NULL, "TEST", "p");
r_reinsert = m.InsertEventInOrder(ev);
)";

}  // namespace

TEST(ActrScript, ProgramBuildsAndQueriesAModel) {
  ActrFixture f;
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  // Objects go into a Variant as taBase pointers, and the type given beside them tells the script
  // which members it may use. The script works on the fixture's own model, not on a copy, which is
  // why the checks below can look at f.model directly.
  host.AddVar("m", ActrModel::StatTypeDef(), Variant((taBase*)f.model));
  const char* bools[] = {"r_match", "r_nomatch", "r_inherits", "r_var0", "r_var1", "r_neg",
                         "r_cond", "r_act", "r_condact", "r_cond2", "r_logs"};
  for (const char* v : bools) host.AddVar(v, TypeOf<bool>(), Variant(false));
  // The starting value -9 differs from the expected results 4, 3 and -1, so a variable the program
  // failed to assign would show up.
  for (const char* v : {"r_state_elig", "r_state_retr", "r_reinsert"}) host.AddVar(v, TypeOf<int>(), Variant(-9));
  ZscScript script;
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile(kScript, &host)) << cap.Last();
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();

  ActrChunkType* ct = f.model->chunk_types.FindName("item");
  ASSERT_NE(ct, nullptr);
  // The type starts with a and b. MakeSlots("b", "c") finds b present and appends c, giving a, b,
  // c, so index 2 is the new slot.
  ASSERT_EQ(ct->slots.size, 3) << "MakeSlots adds c and keeps b";
  EXPECT_EQ(ct->slots.FastEl(2)->name, taString("c"));
  ActrChunkType* kid = f.model->chunk_types.FindName("kid");
  ASSERT_NE(kid, nullptr);
  // The subtype is defined after MakeSlots has run, so it takes over three slots and adds its own:
  // a, b, c, d. Defined earlier in the program, it would have had only a and b to inherit at that
  // point.
  EXPECT_EQ(kid->slots.size, 4) << "the parent's slots come first";
  // The expected values follow the program's steps. c1 and c2 match while both hold only a = x,
  // and stop matching once c2 gets b = y. The slot value "x" is no variable, but "=v-" is both a
  // variable, by its leading =, and negated, by its trailing -. Setting COND makes IsCond and
  // IsCondAct true and leaves IsAct false; toggling COND then turns IsCond off again.
  struct Row {
    const char* var;
    bool want;
  } rows[] = {{"r_match", true},  {"r_nomatch", false}, {"r_inherits", true}, {"r_var0", false},
              {"r_var1", true},   {"r_neg", true},      {"r_cond", true},     {"r_act", false},
              {"r_condact", true}, {"r_cond2", false},  {"r_logs", false}};
  for (const Row& r : rows) EXPECT_EQ(host.GetVar(r.var).toBool(), r.want) << r.var;
  EXPECT_EQ(host.GetVar("r_state_elig").toInt(), 4);
  // ELIGIBLE is still set when RETRIEVED is added, so both flags are present here and the result
  // shows which one GetSpecialState prefers: 3 instead of the earlier 4.
  EXPECT_EQ(host.GetVar("r_state_retr").toInt(), 3) << "retrieved wins over eligible";
  ActrChunk* c1 = f.model->chunks.FindName("c1");
  ASSERT_NE(c1, nullptr);
  EXPECT_FLOAT_EQ(c1->time.t_new, 2.5f);
  EXPECT_FLOAT_EQ(c1->time.n_act, 2.0f) << "InitChunk sets 1, ChunkActivated adds 1";
  // c2 takes its new name from c1, with a suffix that keeps the two apart. c1 itself keeps its
  // name, as the lookup above shows.
  EXPECT_NE(f.model->chunks.FindName("c1_0"), nullptr) << "CopyName";
  EXPECT_FALSE(f.model->HasModelFlag(ActrModel::LOG_EVENTS));
  // ScheduleEvent already put the event in the list, so the program's InsertEventInOrder call must
  // leave the count at one and answer -1.
  ASSERT_EQ(f.model->events.size, 1);
  EXPECT_FLOAT_EQ(f.model->events.FastEl(0)->time, 0.5f);
  // The cast to the base pointer gives both sides of the comparison the same type.
  EXPECT_EQ(f.model->events.FastEl(0)->dst_module.ptr(), (ActrModule*)f.model->DeclarativeModule());
  EXPECT_EQ(host.GetVar("r_reinsert").toInt(), -1) << "an event in the list is not inserted twice";
  EXPECT_TRUE(cap.Last().contains("already in an event list")) << cap.Last();
}

TEST(ActrScript, ResetChunkClearsWhatInitChunkSet) {
  ActrFixture f;
  f.model->DefineChunkType("item", "", "a");
  ActrChunk* c = f.model->DefineChunk("c", "item");
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("c", ActrChunk::StatTypeDef(), Variant((taBase*)c));
  ZscScript script;
  taMsgCapture cap;
  // InitChunk and SetChunkFlag first move the chunk away from its reset state, setting the
  // creation time to 3 and the RECENT flag, so that the checks below can only pass through
  // ResetChunk.
  ASSERT_TRUE(script.Compile("c.InitChunk(3.0); c.SetChunkFlag(ActrChunk::RECENT); c.ResetChunk();", &host))
      << cap.Last();
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(c->GetSpecialState(), 0);
  EXPECT_FLOAT_EQ(c->time.t_new, 0.0f);
  // A reset chunk counts one activation, not zero, which is the same count InitChunk sets.
  EXPECT_FLOAT_EQ(c->time.n_act, 1.0f);
  EXPECT_FLOAT_EQ(c->time.t_act, -1.0f);
}

// the module, buffer, production, condition and action operations a program reaches, each
// against the state it reads or sets
TEST(ActrScript, ModuleBufferAndProductionOperations) {
  ActrFixture f;
  ActrChunkType* ct = f.model->DefineChunkType("goal", "", "a");
  ActrProduction* p = f.AddProd("p");
  ActrCondition* c = f.AddBufCond(p, f.goal_buf(), ct, {{"a", "x"}});
  ActrAction* a = f.AddBufAct(p, ActrAction::UPDATE, f.goal_buf(), ct, {{"a", "y"}});
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("m", ActrModel::StatTypeDef(), Variant((taBase*)f.model));
  host.AddVar("p", ActrProduction::StatTypeDef(), Variant((taBase*)p));
  host.AddVar("c", ActrCondition::StatTypeDef(), Variant((taBase*)c));
  host.AddVar("a", ActrAction::StatTypeDef(), Variant((taBase*)a));
  host.AddVar("buf", ActrBuffer::StatTypeDef(), Variant((taBase*)f.goal_buf()));
  host.AddVar("gm", ActrModule::StatTypeDef(), Variant((taBase*)f.goal()));
  host.AddVar("s", TypeOf<taString>(), Variant(taString()));
  // The rows join several results into one text: the leading empty string turns each boolean into
  // "true" or "false", and "43" is the state 4 of an eligible production followed by the state 3
  // of a fired one.
  struct Row {
    const char* call;    // sets s
    const char* expect;  // s afterwards
  } rows[] = {
      {"s = gm.ProceduralModule().name;", "procedural"},
      {"s = buf.DeclarativeModule().name;", "declarative"},
      {"gm.SetModuleFlag(ActrModule::PREP); s = \"\" + gm.IsPrep() + gm.IsProc() + gm.IsExec() + gm.IsError();",
       "truefalsefalsefalse"},
      {"gm.ToggleModuleFlag(ActrModule::PREP); gm.SetModuleFlagState(ActrModule::EXEC, true); "
       "s = \"\" + gm.IsPrep() + gm.IsExec() + gm.HasModuleFlag(ActrModule::EXEC);",
       "falsetruetrue"},
      {"s = \"\" + gm.ProcessQuery_std(buf, \"execution busy\") + gm.ProcessQuery_std(buf, \"state free-\");",
       "truefalse"},
      {"buf.SetBufferFlag(ActrBuffer::REQ); s = \"\" + buf.HasBufferFlag(ActrBuffer::REQ); "
       "buf.ClearBufferFlag(ActrBuffer::REQ); s = s + buf.HasBufferFlag(ActrBuffer::REQ);",
       "truefalse"},
      {"buf.UpdateState(); s = \"\" + buf.HasBufferFlag(ActrBuffer::FULL);", "false"},
      {"s = \"\" + p.GetEnabled(); p.SetEnabled(false); s = s + p.GetEnabled() + p.HasProdFlag(ActrProduction::OFF);",
       "truefalsetrue"},
      {"p.SetProdFlag(ActrProduction::ELIGIBLE); s = \"\" + p.GetSpecialState(); "
       "p.SetProdFlagState(ActrProduction::FIRED, true); s = s + p.GetSpecialState();",
       "43"},
      {"s = \"\" + c.IsOff(); c.ToggleCondFlag(ActrCondition::OFF); s = s + c.IsOff();", "falsetrue"},
      {"s = \"\" + a.IsOff(); a.SetActionFlag(ActrAction::OFF); s = s + a.IsOff() + a.HasActionFlag(ActrAction::OFF);",
       "falsetruetrue"},
  };
  // The rows share one set of objects and must stay in this order. The first sets PREP, which the
  // second toggles off while it sets EXEC; the third then finds "execution busy" true because EXEC
  // is still set. In "state free-" the trailing minus negates the query, so a module that is free
  // answers false.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.call);
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(r.call, &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(host.GetVar("s").toString(), taString(r.expect));
  }
}

// the production's actions, called from a program, update the goal chunk as firing does
TEST(ActrScript, ProductionDoesItsActionsWhenAProgramAsks) {
  ActrFixture f;
  ActrChunkType* ct = f.model->DefineChunkType("goal", "", "a");
  f.SetGoal(ct, {{"a", "x"}});
  ActrProduction* p = f.AddProd("p");
  f.AddBufCond(p, f.goal_buf(), ct, {{"a", "x"}});
  f.AddBufAct(p, ActrAction::UPDATE, f.goal_buf(), ct, {{"a", "y"}});
  f.model->Init();
  f.RunTo(0.0f);
  // Taken after Init and RunTo, so that events left over from them are already counted and the
  // difference is what DoActions itself schedules.
  const int before = f.model->events.size;
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("m", ActrModel::StatTypeDef(), Variant((taBase*)f.model));
  host.AddVar("p", ActrProduction::StatTypeDef(), Variant((taBase*)p));
  host.AddVar("ok", TypeOf<bool>(), Variant(false));
  ZscScript script;
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile("ok = p.DoActions(m.ProceduralModule(), m);", &host)) << cap.Last();
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_TRUE(host.GetVar("ok").toBool());
  // DoActions changes the goal through the queue: it adds one event for the single UPDATE action,
  // and that event has not been processed when the program ends.
  EXPECT_EQ(f.model->events.size, before + 1) << "the update of the goal buffer is scheduled";
}

// a program runs a production's matching passes and an action's variable filling, with the
// production passed in; a call without it is an error
TEST(ActrScript, MatchingAndVariablePassesTakeTheProduction) {
  ActrFixture f;
  ActrChunkType* ct = f.model->DefineChunkType("goal", "", "a", "b");
  f.SetGoal(ct, {{"a", "x"}, {"b", "y"}});
  ActrProduction* p = f.AddProd("p");
  // The variable =v links the two halves of the production: the condition reads it from slot a,
  // and the action below writes it into slot b. With a = x in the goal, b should come out as x,
  // which differs from the goal's own b = y.
  ActrCondition* c = f.AddBufCond(p, f.goal_buf(), ct, {{"a", "=v"}});
  ActrAction* a = f.AddBufAct(p, ActrAction::UPDATE, f.goal_buf(), ct, {{"b", "=v"}});
  f.model->Init();
  f.RunTo(0.0f);
  // The new chunk is given no value for b, so the x found there at the end has to come from
  // SetVarsChunk.
  ActrChunk* filled = f.model->DefineChunk("filled", "goal");
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("p", ActrProduction::StatTypeDef(), Variant((taBase*)p));
  host.AddVar("c", ActrCondition::StatTypeDef(), Variant((taBase*)c));
  host.AddVar("a", ActrAction::StatTypeDef(), Variant((taBase*)a));
  host.AddVar("ck", ActrChunk::StatTypeDef(), Variant((taBase*)filled));
  host.AddVar("m1", TypeOf<bool>(), Variant(false));
  host.AddVar("m2", TypeOf<bool>(), Variant(false));
  ZscScript script;
  taMsgCapture cap;
  // The order of the calls carries the data. UpdateVars enters v among the production's variables,
  // Matches binds it to x from the goal chunk, and SetVarsChunk uses that binding for the action's
  // slot. Without the first two there would be no value to fill in.
  ASSERT_TRUE(script.Compile("c.UpdateVars(p); m1 = c.Matches(p); m2 = c.MatchVars(p); a.SetVarsChunk(p, ck);", &host))
      << cap.Last();
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_TRUE(host.GetVar("m1").toBool()) << "the goal holds a";
  EXPECT_TRUE(host.GetVar("m2").toBool());
  ActrSlot* v = p->vars.FindName("v");
  ASSERT_NE(v, nullptr) << "UpdateVars adds the condition's variable";
  EXPECT_EQ(v->val, taString("x")) << "Matches binds it to the goal's value";
  EXPECT_EQ(filled->FindSlot("b")->val, taString("x")) << "SetVarsChunk fills =v into the copy";
  EXPECT_EQ(cap.errors(), 0) << cap.Last();

  // A fresh capture keeps the count for the failing calls apart from the one above, which was
  // required to be free of errors.
  taMsgCapture err;
  ZscScript bad;
  ASSERT_TRUE(bad.Compile("m1 = c.Matches(NULL); a.SetVarsChunk(NULL, ck);", &host));
  // The status is not checked, only the messages. Both statements pass NULL and two errors are
  // expected, so the first refusal must not keep the second call from being made.
  bad.Run();
  EXPECT_EQ(err.errors(), 2) << err.Last();
  EXPECT_TRUE(err.Last().contains("no production given")) << err.Last();
}

// a program hands events to the modules' handlers; an event without the chunk a handler
// reads is refused, not read
TEST(ActrScript, ModulesHandleTheEventsAProgramPasses) {
  ActrFixture f;
  f.model->DefineChunkType("item", "", "a");
  ActrChunk* c1 = f.model->DefineChunk("c1", "item");
  c1->SetSlotVal("a", "x");
  ActrChunk* probe = f.model->DefineChunk("probe", "item");
  probe->SetSlotVal("a", "x");
  // after the model (it holds the model's chunks) and before the host (which holds it)
  ActrChunk_List matches_list;
  ActrChunk_List* matches = &matches_list;
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("m", ActrModel::StatTypeDef(), Variant((taBase*)f.model));
  host.AddVar("c1", ActrChunk::StatTypeDef(), Variant((taBase*)c1));
  host.AddVar("probe", ActrChunk::StatTypeDef(), Variant((taBase*)probe));
  host.AddVar("matches", ActrChunk_List::StatTypeDef(), Variant((taBase*)matches));
  host.AddVar("ok", TypeOf<bool>(), Variant(false));
  host.AddVar("found", TypeOf<bool>(), Variant(false));
  host.AddVar("mm", ActrMotorModule::StatTypeDef(), Variant((taBase*)f.model->MotorModule()));
  ZscScript script;
  taMsgCapture cap;
  // The program passes the event straight to the goal module's handler, so the buffer is filled
  // without running the model's clock. FindMatchingBasic then searches all the model's chunks for
  // those that agree with the probe and collects them in matches.
  ASSERT_TRUE(script.Compile(
                  "ActrModule* gm = m.GoalModule();"
                  "ActrEvent* ev = m.ScheduleEvent(0, 0, NULL, gm, NULL, \"SET_BUFFER_CHUNK\", \"\", NULL, c1);"
                  "ok = gm.ProcessEvent_std(ev);"
                  "found = m.DeclarativeModule().FindMatchingBasic(probe, m.chunks, matches);",
                  &host))
      << cap.Last();
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_TRUE(host.GetVar("ok").toBool());
  ASSERT_EQ(f.goal_buf()->active.size, 1);
  // The check reads the slot's value and does not compare pointers, so it holds whether the buffer
  // keeps c1 itself or a copy of it.
  EXPECT_EQ(f.goal_buf()->active.FastEl(0)->GetSlotValLiteral("a"), taString("x"))
      << "the goal buffer holds the event's chunk";
  EXPECT_TRUE(host.GetVar("found").toBool());
  // FindEl gives a position, so 0 is a valid hit and a negative result means the chunk is not in
  // the list.
  EXPECT_GE(matches->FindEl(c1), 0) << "c1 matches the probe";

  // Each row pairs a call with a piece of the message it must produce. The events in the table
  // carry no chunk, and the last row passes the same list both to be searched and to receive the
  // matches, which is refused.
  struct Bad {
    const char* call;
    const char* says;
  } bads[] = {
      {"mm.StdMotorRequest(m.ScheduleEvent(0, 0, NULL, NULL, NULL, \"X\", \"\"));", "no chunk of a chunk type"},
      {"mm.PrepareRequest(NULL);", "no event given"},
      {"m.ImaginalModule().ModImaginalChunk(m.ScheduleEvent(0, 0, NULL, NULL, NULL, \"X\", \"\"));", "chunk is NULL"},
      {"m.DeclarativeModule().FindMatchingBasic(probe, matches, matches);", "a list of their own"},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.call);
    ZscScript s;
    taMsgCapture bc;
    ASSERT_TRUE(s.Compile(b.call, &host)) << bc.Last();
    s.Run();
    ASSERT_GE(bc.errors(), 1);
    EXPECT_TRUE(bc.Last().contains(b.says)) << bc.Last();
  }
}

// the operations that hand back values through their arguments (positions, the made flag,
// printed texts, a string with its variables filled in) give them to the script's variables
TEST(ActrScript, ReferenceArgumentsTakeBackWhatTheOperationsSet) {
  ActrFixture f;
  ActrChunkType* ct = f.model->DefineChunkType("goal", "", "a", "b");
  ActrProduction* p = f.AddProd("p");
  ActrCondition* c = f.AddBufCond(p, f.goal_buf(), ct, {{"a", "=v"}});
  ActrAction* a = f.AddBufAct(p, ActrAction::UPDATE, f.goal_buf(), ct, {{"b", "=v"}});
  f.SetGoal(ct, {{"a", "x"}, {"b", "y"}});
  f.model->Init();   // the motor module's keyboard too
  f.RunTo(0.0f);
  // The variable is bound here in C++ so that the SetVarsString row can replace both occurrences
  // of =v with x, and the ActrSlot::Print row has a first variable to print.
  c->UpdateVars(*p);
  ASSERT_TRUE(c->Matches(*p));   // binds =v to x
  ActrSlot* v = p->vars.FindName("v");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->val, taString("x"));
  ActrEvent* ev = f.model->ScheduleEvent(0.25f, 1, nullptr, f.goal(), f.goal_buf(), "TEST", "p1", a, nullptr);
  ActrMotorModule* mm = f.model->MotorModule();
  ASSERT_NE(mm, nullptr);
  // Gives the text the C++ call produces from the same starting string and the same second
  // argument as the script rows use, so that the two can be compared whole. The lambda returns by
  // value, so the result outlives the local string.
  auto printed = [](auto* o) { taString s = "> "; return o->Print(s, 2); };
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("m", ActrModel::StatTypeDef(), Variant((taBase*)f.model));
  host.AddVar("mm", ActrMotorModule::StatTypeDef(), Variant((taBase*)mm));
  host.AddVar("p", ActrProduction::StatTypeDef(), Variant((taBase*)p));
  host.AddVar("c", ActrCondition::StatTypeDef(), Variant((taBase*)c));
  host.AddVar("a", ActrAction::StatTypeDef(), Variant((taBase*)a));
  host.AddVar("ev", ActrEvent::StatTypeDef(), Variant((taBase*)ev));
  // Positions are packed into one number: 84 is column 8, row 4. MoveFinger takes a distance and
  // an angle in radians: from f at 4, 4 a move of 1.41 at -0.79 adds about 1 to the column and
  // takes about 1 from the row, giving 5, 3, the key t. For MoveCursor, starting at 3, 2 and
  // moving 2 at angle 0 gives 5, 2; the result 5 * 10 + 2 + 1000 * 5 = 5052 also shows that the
  // model's own cursor moved.
  struct Case {
    const char* what;
    const char* text;
    taString want;
  } cases[] = {
      {"KeyToPos", "int c = 0; int r = 0; bool ok = mm.KeyToPos(c, r, \"F\"); return String(ok) + \" \" + c + \" \" + r;",
       "true 4 4"},
      {"CurFingerPos", "int c; int r; mm.CurFingerPos(c, r, ActrMotorModule::RIGHT, ActrMotorModule::MIDDLE); return c * 10 + r;",
       "84"},
      {"CurHandPos", "int c; int r; mm.CurHandPos(c, r, ActrMotorModule::RIGHT); return c * 10 + r;", "74"},
      {"CurFingerAll", "int c; int r; String k = mm.CurFingerAll(c, r, ActrMotorModule::LEFT, ActrMotorModule::PINKIE); return k + \" \" + c + \" \" + r;",
       "a 1 4"},
      {"MoveFinger", "int c; int r; mm.MoveFinger(c, r, ActrMotorModule::LEFT, ActrMotorModule::INDEX, 1.41, -0.79); return mm.CurFingerKey(ActrMotorModule::LEFT, ActrMotorModule::INDEX) + \" \" + c + \" \" + r;",
       "t 5 3"},
      {"MoveHand without a distance", "int c = -1; int r = -1; bool ok = mm.MoveHand(c, r, ActrMotorModule::RIGHT, 0, 0); return String(ok) + \" \" + c + \" \" + r;",
       "true 7 4"},
      {"MoveCursor", "mm.cursor_pos.x = 3; mm.cursor_pos.y = 2; int x; int y; mm.MoveCursor(x, y, 2, 0); return x * 10 + y + 1000 * mm.cursor_pos.x;",
       "5052"},
      {"FindMakeModule finds", "bool made = true; ActrModule* md = m.FindMakeModule(\"motor\", \"ActrMotorModule\", made); return String(made) + \" \" + (md == mm);",
       "false true"},
      {"FindMakeModule makes", "bool made = false; ActrModule* md = m.FindMakeModule(\"goal2\", \"ActrGoalModule\", made); return String(made) + \" \" + md.GetTypeName() + \" \" + m.modules.size;",
       "true ActrGoalModule 7"},
      {"SetVarsString", "String t = \"say =v and =v\"; a.SetVarsString(p, t); return t;", "say x and x"},
      {"ActrEvent::Print", "String s = \"> \"; ev.Print(s, 2); return s;", printed(ev)},
      {"ActrCondition::Print", "String s = \"> \"; c.Print(s, 2); return s;", printed(c)},
      {"ActrAction::Print", "String s = \"> \"; a.Print(s, 2); return s;", printed(a)},
      {"ActrChunk::Print", "String s = \"> \"; c.cmp_chunk.Print(s, 2); return s;", printed(&c->cmp_chunk)},
      {"ActrSlot::Print returns the text too", "String s = \"> \"; return p.vars[0].Print(s, 2) + \"|\" + s;",
       printed(v) + "|" + printed(v)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The finger and hand moves change the motor module itself, so the hands go back to their
    // starting place before each row. Otherwise a row's result would depend on the rows before it.
    mm->InitHandPos();
    taMsgCapture cap;
    ZscScript s;
    ASSERT_TRUE(s.Compile(k.text, &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toString(), k.want);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
  }
  // The Print rows only compare the script's text with the C++ text. This check makes sure that
  // the event's text really names its action.
  EXPECT_TRUE(printed(ev).contains("TEST")) << printed(ev);

  struct Bad {
    const char* what;
    const char* text;
    const char* says;
    const char* keeps;   // the script's result after the error: nothing was changed
  } bads[] = {
      {"an unknown key", "int c = 9; int r = 9; bool ok = mm.KeyToPos(c, r, \"Nokey\"); return String(ok) + c + r;",
       "key named: Nokey not found", "false99"},
      {"a hand out of range", "int c = 9; int r = 9; bool ok = mm.CurHandPos(c, r, 2); return String(ok) + c + r;",
       "argument 3 (hand) is 2, which is no value of ActrMotorModule::Hand", ""},
      {"a literal for a position", "int r; mm.KeyToPos(3, r, \"f\");", "passed by reference", ""},
      {"a type that is no module", "bool made = true; m.FindMakeModule(\"declarative\", \"DataTable\", made); return String(made) + (m.DeclarativeModule() != NULL);",
       "module type: DataTable is not a kind of ActrModule", "falsetrue"},
      {"an unknown type", "bool made = true; ActrModule* md = m.FindMakeModule(\"new\", \"Bogus\", made); return String(made) + (md == NULL) + m.modules.size;",
       "no type named Bogus", ""},
      {"no production", "String t = \"=v\"; a.SetVarsString(NULL, t); return t;", "must be an object of type ActrProduction, got NULL", ""},
      {"no event", "ActrEvent* e = NULL; String s; e.Print(s);", "", ""},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.what);
    taMsgCapture cap;
    ZscScript s;
    // These programs all compile, even the one that passes a literal where a reference is needed.
    // The refusal comes when the statement runs, which is why the messages are looked for after
    // Run.
    ASSERT_TRUE(s.Compile(b.text, &host)) << cap.Last();
    const ZscScript::RunStatus st = s.Run();
    ASSERT_GE(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains(b.says)) << cap.Last(2);
    // The first character decides between two kinds of failure. With a text in keeps, the
    // operation itself refused and the program ran to its return: "false99" is the false result
    // followed by both positions still at 9. With none, an argument was refused before the
    // operation could start, and the run ends there with RUN_ERROR.
    if (*b.keeps) {
      EXPECT_EQ(st, ZscScript::RUN_OK) << "the operation reports the error and the script goes on";
      EXPECT_EQ(s.return_value().toString(), taString(b.keeps));
    } else {
      EXPECT_EQ(st, ZscScript::RUN_ERROR);
    }
  }
}

// the references between the model's objects are types a script can declare, by the names
// their members report; one of the wrong kind is refused
TEST(ActrScript, ReferenceTypesAreRegisteredByName) {
  struct Case { const char* name; TypeDef* want_td; TypeDef* pointee; };
  const Case cases[] = {
      {"ActrModelRef", TypeOf<ActrModelRef>(), ActrModel::StatTypeDef()},
      {"ActrModuleRef", TypeOf<ActrModuleRef>(), ActrModule::StatTypeDef()},
      {"ActrBufferRef", TypeOf<ActrBufferRef>(), ActrBuffer::StatTypeDef()},
      {"ActrChunkTypeRef", TypeOf<ActrChunkTypeRef>(), ActrChunkType::StatTypeDef()},
      {"ActrChunkRef", TypeOf<ActrChunkRef>(), ActrChunk::StatTypeDef()},
      {"ActrActionRef", TypeOf<ActrActionRef>(), ActrAction::StatTypeDef()},
      {"ActrProductionRef", TypeOf<ActrProductionRef>(), ActrProduction::StatTypeDef()},
      {"ActrChunkPtr", TypeOf<ActrChunkPtr>(), ActrChunk::StatTypeDef()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeDef* td = TypeDef::FindGlobalTypeName(c.name);
    ASSERT_NE(td, nullptr);
    // Finding the type by name has to give the very same TypeDef object as TypeOf does, not just
    // one that is equal, since types are compared by pointer.
    EXPECT_EQ(td, c.want_td);
    EXPECT_TRUE(td->IsSmartRef());
    EXPECT_EQ(td->pointee, c.pointee);
  }
  ActrFixture f;
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("m", ActrModel::StatTypeDef(), Variant((taBase*)f.model));
  {
    ZscScript s;
    taMsgCapture cap;
    // Assigning the model to the reference wraps it, and GoalModule is then called through the
    // reference as if it were the object. The module it returns is wrapped in the same way.
    ASSERT_TRUE(s.Compile("ActrModelRef mr = m; ActrModuleRef gm = mr.GoalModule(); return gm.name;", &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toString(), taString("goal"));
  }
  ZscScript s;
  taMsgCapture cap;
  // A model given to a chunk reference compiles, and the mismatch is found when the assignment
  // runs. This is why Compile is asserted and the error is expected from Run.
  ASSERT_TRUE(s.Compile("ActrChunkRef cr = m;", &host)) << cap.Last();
  EXPECT_EQ(s.Run(), ZscScript::RUN_ERROR);
  EXPECT_EQ(cap.errors(), 1) << cap.Last();
}

// an event's type is given by its name: one that is no event, or no type at all, schedules
// nothing (the first reported by the operation, the second an error of the script's line)
TEST(ActrScript, EventTypesAreGivenByName) {
  ActrFixture f;
  f.model->Init();
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("m", ActrModel::StatTypeDef(), Variant((taBase*)f.model));
  // Builds a program that notes the number of events, schedules one with the given type as the
  // tenth argument, and ends with the given tail. The type is pasted in as script source, so a
  // type name needs its own quotes inside the string, while NULL and m go in bare.
  auto with = [](const char* type, const char* tail) {
    return std::string("int n = m.events.size; ActrEvent* e = m.ScheduleEvent(0.1, 0, NULL, NULL, NULL, \"X\", \"\", NULL, NULL, ") +
           type + "); " + tail;
  };
  // The results show both the outcome and its effect on the queue: "ActrEvent 1" is the type of
  // the new event and one event more, and "true 0" is a null result with the queue unchanged.
  struct Case {
    const char* what;
    std::string text;
    const char* says;   // "" = no error
    const char* want;   // the result; "" = the line fails
  } cases[] = {
      {"the event type", with("\"ActrEvent\"", "return e.GetTypeName() + \" \" + (m.events.size - n);"), "", "ActrEvent 1"},
      {"NULL: the base type", with("NULL", "return e.GetTypeName() + \" \" + (m.events.size - n);"), "", "ActrEvent 1"},
      {"an empty name: the base type", with("\"\"", "return e.GetTypeName() + \" \" + (m.events.size - n);"), "", "ActrEvent 1"},
      {"a type that is no event", with("\"ActrGoalModule\"", "return String(e == NULL) + \" \" + (m.events.size - n);"),
       "ScheduleEvent event type: ActrGoalModule is not a kind of ActrEvent", "true 0"},
      {"an unknown type", with("\"ActrEvnt\"", "return 1;"),
       "argument 10 (event_type): no type named ActrEvnt (did you mean ActrEvent?)", ""},
      {"an object for the type", with("m", "return 1;"),
       "argument 10 (event_type) must be a type, given by its name, got an object of type ActrModel", ""},
      {"NewEvent of a type that is no event",
       "ActrEvent* e = ActrEvent::NewEvent(0, 0, NULL, NULL, NULL, \"X\", \"\", NULL, NULL, \"ActrModel\"); return String(e == NULL);",
       "NewEvent event type: ActrModel is not a kind of ActrEvent", "true"},
      {"FindMakeModule of no type", "bool made = true; m.FindMakeModule(\"goal\", NULL, made); return String(made) + (m.GoalModule() != NULL);",
       "module type: NULL is not a kind of ActrModule", "falsetrue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read again for each row, because events scheduled by earlier rows stay in the queue: the
    // model is not run between them.
    const int n_events = f.model->events.size;
    taMsgCapture cap;
    ZscScript s;
    ASSERT_TRUE(s.Compile(c.text.c_str(), &host)) << cap.Last();
    const ZscScript::RunStatus st = s.Run();
    if (*c.says) {
      EXPECT_EQ(cap.errors(), 1) << cap.Last(2);
      EXPECT_TRUE(cap.Contains(c.says)) << cap.Last(2);
    } else {
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
    }
    if (*c.want) {
      ASSERT_EQ(st, ZscScript::RUN_OK) << cap.Last();
      EXPECT_EQ(s.return_value().toString(), taString(c.want));
    } else {
      EXPECT_EQ(st, ZscScript::RUN_ERROR);
      // A failed line returns no value to the test, so the queue is compared from the C++ side
      // here, where the other rows count inside the script.
      EXPECT_EQ(f.model->events.size, n_events) << "nothing was scheduled";
    }
  }
}

// the buffer's request flag, the declarative module's completions, the production's flag
// and variable lookup, and the motor module's preparations and executions, from a script
TEST(ActrScript, FlagsRetrievalVariablesAndMovementsFromAScript) {
  ActrFixture f;
  ActrChunkType* ct = f.model->DefineChunkType("goal", "", "a", "b");
  ActrProduction* p = f.AddProd("p");
  f.AddBufCond(p, f.goal_buf(), ct, {{"a", "=v"}});
  // Enters v among the production's variables before any script runs; the row that looks up "v"
  // with FindVar depends on it.
  p->UpdateVars();
  f.SetGoal(ct, {{"a", "x"}, {"b", "y"}});
  f.model->Init();
  ActrDeclarativeModule* dm = f.model->DeclarativeModule();
  ActrMotorModule* mm = f.model->MotorModule();
  // All three pointers are dereferenced below, so the test ends here if one is missing.
  ASSERT_TRUE(dm && mm && dm->buffer.ptr());
  ActrChunk* ck = dm->active.New(1);
  ck->name = "fact";
  ck->SetChunkType(ct);
  // The event is built without being scheduled, so no queue holds it. The reference taken below
  // keeps it alive while the scripts pass it to one handler after another.
  ActrEvent* ev = ActrEvent::NewEvent(0.0f, 0, dm, dm, dm->buffer.ptr(), "RETRIEVED_CHUNK", "", nullptr, ck);
  taBase::Ref(ev);
  ActrChunk* loc = new ActrChunk;
  taBase::Ref(loc);
  loc->SetChunkType(f.model->sys_chunk_types.FindName("visual_location"));
  // These coordinates make loc a usable target for the PrepMoveCursor row, which takes its
  // destination from the chunk.
  loc->SetSlotValLiteral("screen_x", "40");
  loc->SetSlotValLiteral("screen_y", "30");
  {   // the host and its references end before the objects are released
  ZscStandaloneHost host;
  host.SetScriptName("actr.zsc");
  host.AddVar("gb", ActrBuffer::StatTypeDef(), Variant((taBase*)f.goal_buf()));
  host.AddVar("rb", ActrBuffer::StatTypeDef(), Variant((taBase*)dm->buffer.ptr()));
  host.AddVar("dm", ActrDeclarativeModule::StatTypeDef(), Variant((taBase*)dm));
  host.AddVar("mm", ActrMotorModule::StatTypeDef(), Variant((taBase*)mm));
  host.AddVar("p", ActrProduction::StatTypeDef(), Variant((taBase*)p));
  host.AddVar("ev", ActrEvent::StatTypeDef(), Variant((taBase*)ev));
  host.AddVar("loc", ActrChunk::StatTypeDef(), Variant((taBase*)loc));
  // the hand on the mouse, for the cursor and click preparations
  const char* on_mouse = "mm.SetHandPos(28, 2, ActrMotorModule::RIGHT); ";
  // The numbers are movement styles: 0 for a punch, 2 for a peck, 3 for a peck with recoil, 5 for
  // a hand ply and 6 for a cursor ply. In the execution rows an angle of -1.5708, a quarter turn,
  // and a distance of 1 take the left index finger from f up to r. A peck leaves it there, hence
  // "r r", while a recoil brings it back, hence "r f".
  struct Case {
    const char* what;
    taString text;
    taString want;
  } cases[] = {
      {"SetReq then IsReq and IsUnReq", "gb.SetReq(); String s = String(gb.IsReq()) + gb.IsUnReq(); gb.ClearReq(); return s + \" \" + gb.IsReq() + gb.IsUnReq();",
       "truefalse falsetrue"},
      {"RetrievedChunk", "dm.SetModuleFlag(ActrModule::BUSY); rb.SetReq(); dm.RetrievedChunk(ev); return String(dm.IsBusy()) + rb.IsReq() + \" \" + rb.CurChunk().name + \" \" + dm.retrieved.name;",
       "falsefalse fact_0 fact"},   // the buffer holds a copy of the chunk
      {"RetrievalFailure", "dm.SetModuleFlag(ActrModule::BUSY); rb.SetReq(); dm.RetrievalFailure(ev); return String(dm.IsBusy()) + dm.IsError() + rb.IsReq();",
       "falsetruefalse"},
      {"IsOff", "p.SetProdFlag(ActrProduction::OFF); String s = String(p.IsOff()); p.ClearProdFlag(ActrProduction::OFF); return s + p.IsOff();",
       "truefalse"},
      {"FindVar finds a variable", "ActrBuffer* b = gb; ActrSlot* s = p.FindVar(\"v\", b); return s.name + \" \" + (b == NULL);", "v true"},
      {"FindVar finds a buffer", "ActrBuffer* b = NULL; ActrSlot* s = p.FindVar(\"goal\", b); return String(s == NULL) + \" \" + b.name;",
       "true goal"},
      {"FindVar quietly finds nothing", "ActrBuffer* b = gb; ActrSlot* s = p.FindVar(\"none\", b, false); return String(s == NULL) + (b == NULL);",
       "truetrue"},
      // each preparation gives the movement of its style (ActrMotorModule::MotorStyles)
      {"PrepPunch", "return mm.PrepPunch(\"left\", \"index\").style_id;", "0"},
      {"PrepPeck", "return mm.PrepPeck(\"right\", \"index\", 1, 0).style_id;", "2"},
      {"PrepPeckRecoil", "return mm.PrepPeckRecoil(\"right\", \"index\", 1, 0).style_id;", "3"},
      {"PrepPressKey of a home key", "return mm.PrepPressKey(\"f\").style_id;", "0"},
      {"PrepPressKey of another key", "return mm.PrepPressKey(\"t\").style_id;",
       taString(mm->key_to_cmd.FindName("t") ? mm->key_to_cmd.FindName("t")->style_id : -1)},
      {"PrepHandPly", "return mm.PrepHandPly(\"right\", 2, 0).style_id;", "5"},
      {"PrepHandPlyToCoord", "return mm.PrepHandPlyToCoord(\"right\", 10, 4).style_id;", "5"},
      {"PrepHandToMouse", "return mm.PrepHandToMouse().style_id;", "5"},
      {"PrepHandToHome", "return mm.PrepHandToHome().style_id;", "5"},
      {"PrepPointHandAtKey", "return mm.PrepPointHandAtKey(\"right\", \"k\").style_id;", "5"},
      {"PrepClickMouse", taString(on_mouse) + "return mm.PrepClickMouse().style_id;", "0"},
      {"PrepCursorPly", taString(on_mouse) + "return mm.PrepCursorPly(3, 0).style_id;", "6"},
      {"PrepCursorPlyToCoord", taString(on_mouse) + "return mm.PrepCursorPlyToCoord(10, 10, 1, 2).style_id;", "6"},
      {"PrepMoveCursor", taString(on_mouse) + "return mm.PrepMoveCursor(NULL, loc, \"mouse\").style_id;", "6"},
      {"PrepClickMouse off the mouse", "return mm.PrepClickMouse() == NULL;", "true"},
      // executions: the key or the hand moves as the prepared movement says
      {"ExecAction of a punch", "mm.ExecAction(ev, mm.PrepPunch(\"left\", \"index\")); return mm.last_key;", "f"},
      {"ExecPunch", "mm.ExecPunch(ev, mm.PrepPunch(\"right\", \"middle\")); return mm.last_key;", "k"},
      {"ExecPeck", "mm.ExecPeck(ev, mm.PrepPeck(\"left\", \"index\", 1, -1.5708)); return mm.last_key + \" \" + mm.CurFingerKey(ActrMotorModule::LEFT, ActrMotorModule::INDEX);",
       "r r"},
      {"ExecPeckRecoil", "mm.ExecPeckRecoil(ev, mm.PrepPeckRecoil(\"left\", \"index\", 1, -1.5708)); return mm.last_key + \" \" + mm.CurFingerKey(ActrMotorModule::LEFT, ActrMotorModule::INDEX);",
       "r f"},
      {"ExecHandPly", "mm.ExecHandPly(ev, mm.PrepHandPlyToCoord(\"right\", 28, 2)); return mm.HandOnMouse();", "true"},
      {"ExecCursorPly", taString(on_mouse) + "mm.cursor_pos.x = 0; mm.cursor_pos.y = 0; mm.ExecCursorPly(ev, mm.PrepCursorPly(5, 0)); return mm.cursor_pos.x;",
       "5"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Rows that put the hand on the mouse or peck another key leave it there, and "PrepClickMouse
    // off the mouse" needs the hand at home, so the hands are reset for each row.
    mm->InitHandPos();
    // RetrievalFailure leaves the declarative module with its ERROR flag set, which would
    // otherwise stay for the rows that follow.
    dm->ClearModuleFlag(ActrModule::ERROR);
    taMsgCapture cap;
    ZscScript s;
    ASSERT_TRUE(s.Compile(k.text.chars(), &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toString(), k.want);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
  }
  // The first row set and cleared the request flag from the script. Reading it here in C++
  // confirms that the script worked on the fixture's own buffer.
  EXPECT_FALSE(f.goal_buf()->IsReq());

  struct Bad {
    const char* what;
    const char* text;
    const char* says;
  } bads[] = {
      {"FindVar reports what it lacks", "ActrBuffer* b = NULL; p.FindVar(\"none\", b);", "variable or buffer named: none not found"},
      {"a literal for the buffer", "p.FindVar(\"v\", NULL);", "passed by reference"},
      {"an execution without a movement", "mm.ExecPunch(ev, NULL);", "no movement style given"},
      {"a retrieval without an event", "ActrEvent* e = NULL; dm.RetrievedChunk(e);", "must be an object of type ActrEvent"},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.what);
    taMsgCapture cap;
    ZscScript s;
    ASSERT_TRUE(s.Compile(b.text, &host)) << cap.Last();
    // The status is left unchecked because the table mixes errors that an operation reports with
    // arguments refused before the call; the message is what each row has in common.
    s.Run();
    ASSERT_GE(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains(b.says)) << cap.Last(2);
  }
  }
  // Matches the Ref calls made above, after the inner block has ended the host that also refers to
  // both objects. The chunk ck is not released here, since it was made inside the declarative
  // module's active list.
  taBase::unRefDone(ev);
  taBase::unRefDone(loc);
}
