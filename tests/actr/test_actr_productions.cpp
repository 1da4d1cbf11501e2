// Productions at work: a counting model cycle by cycle, conflict resolution by utility,
// reward learning, the condition sources and relations, two-pass variable binding, and
// the actions (variables in text, what they schedule, their refusals).

#include "actr_fixture.h"

#include "DataCol.h"
#include "Layer.h"
#include "MTRnd.h"
#include "ProgVar.h"
#include "Program.h"
#include "UserScript.h"
#include "net_fixture.h"

namespace {

// count from one to four in the goal chunk: one production per step, each updating n
struct CountModel : ActrFixture {
  ActrChunkType* ct;
  const char* names[4] = {"one", "two", "three", "four"};
  CountModel() {
    model->ClearModelFlag(ActrModel::UPDATE_GUI);
    ct = model->DefineChunkType("count", "", "n", "step");
    SetGoal(ct, {{"n", "one"}});
    // Production i matches n equal to names[i], then writes names[i + 1] to n and names[i] to
    // step. No production matches four, so the run ends by itself after three firings.
    for (int i = 0; i < 3; ++i) {
      ActrProduction* p = AddProd((std::string(names[i]) + "-to-" + names[i + 1]).c_str());
      AddBufCond(p, goal_buf(), ct, {{"n", names[i]}});
      AddBufAct(p, ActrAction::UPDATE, goal_buf(), ct, {{"n", names[i + 1]}});
      // Kept apart from the update of n, since the counting test reads the order of the two
      // actions from two separate log rows.
      AddBufAct(p, ActrAction::UPDATE, goal_buf(), ct, {{"step", names[i]}});
      p->UpdateAfterEdit();
    }
  }
  // Returns log row numbers in rising order, so element 0 is the first such event and the size is
  // their count.
  std::vector<int> Rows(const char* act) const {
    std::vector<int> r;
    for (int i = 0; i < log->rows; ++i)
      if (Cell("action", i) == act) r.push_back(i);
    return r;
  }
};

}  // namespace

TEST(ActrProductions, CountingModelRunsCycleByCycle) {
  CountModel f;
  f.model->Run();
  EXPECT_EQ(f.model->run_state, ActrModel::DONE);
  EXPECT_EQ(f.goal_buf()->CurChunk()->GetSlotValLiteral("n"), "four");
  EXPECT_EQ(f.goal_buf()->CurChunk()->GetSlotValLiteral("step"), "three");
  const std::vector<int> sel = f.Rows("PRODUCTION_SELECTED");
  const std::vector<int> fired = f.Rows("PRODUCTION_FIRED");
  // These two are assertions because the loop below indexes both vectors up to 2.
  ASSERT_EQ(sel.size(), 3u);
  ASSERT_EQ(fired.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // the target of a selection keeps its lower case only when it starts with a capital
    EXPECT_EQ(f.Cell("target", sel[i]), taString(std::string(f.names[i]) + "-to-" + f.names[i + 1]).upcase());
    const float t_sel = f.log->GetVal("time", sel[i]).toFloat();
    const float t_fire = f.log->GetVal("time", fired[i]).toFloat();
    EXPECT_NEAR(t_fire - t_sel, 0.05f, 1e-6);   // one action time after the selection
    // Selections come at 0, 0.05 and 0.1 and firings at 0.05, 0.1 and 0.15, so each later
    // selection falls at the time of the firing before it.
    EXPECT_NEAR(t_sel, 0.05f * i, 1e-5);
    EXPECT_EQ(f.Cell("module", fired[i]), "PROCEDURAL");
  }
  // the two actions of a firing run last scheduled first: the step update before the n update
  const int first_mod = f.Rows("MOD_BUFFER_CHUNK")[0];
  EXPECT_NE(f.Cell("prod_action", first_mod).index("step one"), -1) << f.Cell("prod_action", first_mod).str();
  EXPECT_NE(f.Cell("prod_action", first_mod + 1).index("n two"), -1);
  EXPECT_EQ(f.Cell("module", -1), "------");
  EXPECT_EQ(f.Cell("action", -1), "Stopped because no events left to process");
  // the goal buffer is read by a production that updates it: logged, not scheduled
  EXPECT_EQ(f.Rows("BUFFER_READ_ACTION").size(), 3u);
  EXPECT_EQ(f.Cell("params", f.Rows("BUFFER_READ_ACTION")[0]), "WILL UPDT, IS NULL");
}

TEST(ActrProductions, FirstStepSelectsAndSchedulesTheFiring) {
  CountModel f;
  f.model->Init();
  f.model->Step();
  // The processed event stays in the list at index 0 and the index moves past it to 1, where the
  // newly scheduled firing waits.
  EXPECT_EQ(f.model->cur_event_idx, 1);
  ASSERT_EQ(f.model->events.size, 2);
  EXPECT_EQ(f.model->events.FastEl(1)->action, "PRODUCTION_FIRED");
  EXPECT_NEAR(f.model->events.FastEl(1)->time, 0.05f, 1e-6);
  EXPECT_TRUE(f.proc()->IsBusy());
}

TEST(ActrProductions, ActionTimeOfItsOwn) {
  CountModel f;
  // Leaf 0 is one-to-two, the production the first goal selects. Its own act time replaces the
  // usual 0.05 when the firing is scheduled.
  f.proc()->productions.Leaf(0)->time.act = 0.2f;
  f.model->Init();
  f.model->Step();
  EXPECT_NEAR(f.model->events.FastEl(1)->time, 0.2f, 1e-6);
}

TEST(ActrProductions, RewardLearnsForTheProductionsFiredSinceTheLast) {
  CountModel f;
  f.model->SetParam("ul", "t");
  f.model->SetParam("alpha", 0.2);
  ActrProduction* p0 = f.proc()->productions.Leaf(0);
  ActrProduction* p1 = f.proc()->productions.Leaf(1);
  ActrProduction* p2 = f.proc()->productions.Leaf(2);
  p0->util.init = 1.0f;
  // A reward is given when its production fires. p0 has none of its own and learns only through
  // the reward of p1, which fires after it.
  p1->util.rew = 10.0f;
  p2->util.rew = 4.0f;
  f.model->Run();
  // at p1's reward: p0 and p1 learn from U, at p2's only p2 (p0, p1 fired before)
  const float u0 = 1.0f + 0.2f * (10.0f - 1.0f);
  const float u1 = 0.0f + 0.2f * (10.0f - 0.0f);
  const float u2 = 0.0f + 0.2f * (4.0f - 0.0f);
  // By hand, u0 is 2.8, u1 is 2.0 and u2 is 0.8. If the reward of p2 also reached back to p0, p0
  // would end at 2.8 + 0.2 * (4 - 2.8) = 3.04.
  EXPECT_FLOAT_EQ(p0->util.cur, u0);
  EXPECT_FLOAT_EQ(p1->util.cur, u1);
  EXPECT_FLOAT_EQ(p2->util.cur, u2);
  EXPECT_FLOAT_EQ(f.proc()->last_rew, 4.0f);
  EXPECT_EQ(f.Rows("COMPUTE_REWARD").size(), 2u);
  // with learning off only a warning
  CountModel g;
  g.proc()->productions.Leaf(0)->util.rew = 3.0f;
  taMsgCapture cap;
  g.model->Run();
  EXPECT_TRUE(cap.Contains("learning is turned off -- utilities will not be updated"));
  EXPECT_FLOAT_EQ(g.proc()->productions.Leaf(0)->util.cur, 0.0f);
  ActrProduction p;
  // The reward comes first and the learning rate second: 0 + 0.2 * (1 - 0) = 0.2, then 0.2 + 0.2 *
  // (1 - 0.2) = 0.36. Swapped arguments would give 0.2 both times.
  EXPECT_FLOAT_EQ(p.Compute_Util(1, 0.2f), 0.2f);
  EXPECT_FLOAT_EQ(p.Compute_Util(1, 0.2f), 0.36f);
}

TEST(ActrProductions, ConflictResolutionByUtility) {
  // three productions that all match the first goal
  struct Tied : CountModel {
    // The base constructor has already added leaves 0 to 2, so alt-a is leaf 3 and alt-b is leaf
    // 4. Both match n one, as one-to-two does, and write four, so choosing either ends the run
    // after one cycle.
    Tied() {
      for (const char* nm : {"alt-a", "alt-b"}) {
        ActrProduction* p = AddProd(nm);
        AddBufCond(p, goal_buf(), ct, {{"n", "one"}});
        AddBufAct(p, ActrAction::UPDATE, goal_buf(), ct, {{"n", "four"}});
        p->UpdateAfterEdit();
      }
    }
    std::string FirstSelected() const { return Cell("target", Rows("PRODUCTION_SELECTED")[0]).str(); }
  };
  {
    Tied f;   // no sub-symbolic choice: the first defined
    f.model->Run();
    EXPECT_EQ(f.FirstSelected(), "ONE-TO-TWO");
  }
  {
    Tied f;   // utilities decide under :esc
    f.model->SetParam("esc", "t");
    // alt-a at 5 beats one-to-two at 2 and alt-b at 0, although one-to-two is defined first and
    // would win without esc.
    f.proc()->productions.Leaf(3)->util.init = 5.0f;
    f.proc()->productions.Leaf(0)->util.init = 2.0f;
    f.model->Run();
    EXPECT_EQ(f.FirstSelected(), "ALT-A");
    EXPECT_FLOAT_EQ(f.proc()->productions.Leaf(3)->util.choice, 5.0f);
  }
  {
    // random ties follow the seeded generator: the draw modulo the number of ties
    MTRnd::InitSeeds(1234);
    // The draw is taken ahead and the seed set again, so the run gets the same number. This holds
    // only as long as building the fixture and starting the run draw nothing before the tie is
    // broken.
    const uint32_t draw = MTRnd::GenRandInt32();
    MTRnd::InitSeeds(1234);
    Tied f;
    f.model->SetParam("er", "t");
    f.model->Run();
    // Must list the tied productions in the order they were defined, since the draw picks by
    // position: a draw of 7 gives 7 % 3 = 1, ALT-A.
    const char* expect[] = {"ONE-TO-TWO", "ALT-A", "ALT-B"};
    EXPECT_EQ(f.FirstSelected(), expect[draw % 3]);
  }
  {
    // below the threshold a production is not tested; the trace says so
    Tied f;
    // With the threshold at 1 the productions left at utility 0 are passed over, and only alt-b at
    // 2 is tested. esc is not set here, so the threshold works without it.
    f.proc()->util.thresh = 1.0f;
    f.proc()->productions.Leaf(4)->util.init = 2.0f;
    f.model->SetParam("crt", "nil");
    EXPECT_EQ(f.proc()->trace_level, ActrProceduralModule::TRACE_ALL);
    f.model->Run();
    EXPECT_EQ(f.FirstSelected(), "ALT-B");
    bool traced = false;
    // A skipped production leaves its reason in the params of a log row, and one such row anywhere
    // is enough.
    for (int r = 0; r < f.log->rows; ++r) traced |= f.Cell("params", r) == "UTIL: 0 < THRESH";
    EXPECT_TRUE(traced);
  }
}

TEST(ActrProductions, AllOffStopsAtTheFirstStep) {
  CountModel f;
  // With no production able to match, nothing is selected and the run still ends as DONE, not in
  // an error state.
  FOREACH_LEAF(ActrProduction, p, f.proc()->productions) p->SetProdFlag(ActrProduction::OFF);
  f.model->Run();
  EXPECT_EQ(f.Rows("PRODUCTION_SELECTED").size(), 0u);
  EXPECT_EQ(f.model->run_state, ActrModel::DONE);
  taMsgCapture cap;
  // The true argument asks for the reason of a failed match, and for a production that is off the
  // reason is the flag itself.
  EXPECT_FALSE(f.proc()->productions.Leaf(0)->Matches(true));
  EXPECT_TRUE(cap.Contains("production is flagged as OFF!"));
}

TEST(ActrProductions, TwoPassBindingOfRepeatedAndNegatedVariables) {
  ActrFixture f;
  ActrChunkType* pair = f.model->DefineChunkType("pair", "", "a", "b");
  struct Case { const char* what; const char* a; const char* b; const char* va; const char* vb; bool match; };
  // a and b are the patterns of the condition, va and vb the values in the goal. Once a has bound
  // x to 3, =x in b needs a 3 and =x- needs anything else.
  const Case cases[] = {
      {"repeated variable, equal values", "=x", "=x", "3", "3", true},
      {"repeated variable, different values", "=x", "=x", "3", "4", false},
      {"negated repeat, different values", "=x", "=x-", "3", "4", true},
      {"negated repeat, equal values", "=x", "=x-", "3", "3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.SetGoal(pair, {{"a", c.va}, {"b", c.vb}});
    // Has to follow SetGoal, because Init puts the new goal into the buffer that Matches reads.
    f.model->Init();
    ActrProduction* p = f.AddProd("p");
    f.AddBufCond(p, f.goal_buf(), pair, {{"a", c.a}, {"b", c.b}});
    p->UpdateAfterEdit();
    EXPECT_EQ(p->Matches(), c.match);
    f.proc()->productions.RemoveLeafEl(p);
  }
  // over two conditions: the first pass leaves the later occurrence's value
  f.SetGoal(pair, {{"a", "3"}, {"b", "4"}});
  f.model->Init();
  ActrProduction* p = f.AddProd("two");
  f.AddBufCond(p, f.goal_buf(), pair, {{"a", "=x"}});
  f.AddBufCond(p, f.goal_buf(), pair, {{"b", "=x"}});
  p->UpdateAfterEdit();
  // In the first pass condition 0 sets x to 3 and condition 1 then sets it to 4. The second pass
  // compares again with x at 4, and condition 0 fails on its 3. The binding is left at 4 after the
  // failure.
  EXPECT_FALSE(p->Matches());
  EXPECT_EQ(p->vars.FindName("x")->val, "4");
  EXPECT_EQ(p->conds.FastEl(1)->cmp_chunk.name, "two_c1");
}

TEST(ActrProductions, ConditionSourcesAndRelations) {
  NetFixture nf;
  Layer* lay = nf.AddLayer("hid", 2, 1);
  // The units exist only after Build, so it must come before a unit's act is set below.
  nf.net->Build();
  lay->unit_names.SetGeom(2, 2, 1);
  lay->unit_names.SetFmStr_Flat("left", 0);
  lay->unit_names.SetFmStr_Flat("right", 1);
  // Flat index 1 is the same place in unit_names and in units, so a condition on the unit named
  // right reads this 0.75.
  lay->units.Leaf(1)->act = 0.75f;
  Program prog;
  ProgVar* pv = prog.vars.New(1, nullptr, "resp");
  DataTable tbl;
  tbl.name = "trials";
  tbl.FindMakeCol("word", taBase::VT_STRING);
  tbl.AddBlankRow();
  tbl.SetVal(Variant("hello"), "word", -1);
  ActrFixture f;
  ActrProduction* prod = f.AddProd("p");

  struct Case {
    const char* what;
    ActrCondition::CondSource src;
    Relation::Relations rel;
    const char* cmp;
    Variant var_val;   // for PROG_VAR
    bool match;
  };
  // Values that read as numbers are compared as numbers: 3.0 equals the text 3, and the text 5 is
  // greater than 1. Other text is compared as text, and CONTAINS looks for a part, as ell in
  // hello.
  const Case cases[] = {
      {"prog var 3.0 equals 3", ActrCondition::PROG_VAR, Relation::EQUAL, "3", Variant(3.0), true},
      {"prog var text equal", ActrCondition::PROG_VAR, Relation::EQUAL, "yes", Variant("yes"), true},
      {"prog var text not equal", ActrCondition::PROG_VAR, Relation::NOTEQUAL, "yes", Variant("no"), true},
      {"prog var less than", ActrCondition::PROG_VAR, Relation::LESSTHAN, "2", Variant(1), true},
      {"prog var at least, equal", ActrCondition::PROG_VAR, Relation::GREATERTHANOREQUAL, "5", Variant(5), true},
      {"prog var at least, below", ActrCondition::PROG_VAR, Relation::GREATERTHANOREQUAL, "5", Variant(4), false},
      {"prog var text read as number", ActrCondition::PROG_VAR, Relation::GREATERTHAN, "1", Variant("5"), true},
      {"unit act greater than", ActrCondition::NET_UNIT, Relation::GREATERTHAN, "0.5", Variant(), true},
      {"unit act at most", ActrCondition::NET_UNIT, Relation::LESSTHANOREQUAL, "0.5", Variant(), false},
      {"cell contains", ActrCondition::DATA_CELL, Relation::CONTAINS, "ell", Variant(), true},
      {"cell does not contain", ActrCondition::DATA_CELL, Relation::NOT_CONTAINS, "ell", Variant(), false},
      {"object member equal", ActrCondition::OBJ_MEMBER, Relation::EQUAL, "0.75", Variant(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActrCondition* cd = prod->conds.New(1);
    cd->cond_src = c.src;
    cd->rel = c.rel;
    cd->cmp_val = c.cmp;
    switch (c.src) {
      case ActrCondition::PROG_VAR:
        cd->src = pv;
        // The integer cases go through SetReal as well, so "at least, equal" compares 5.0 with 5.
        if (c.var_val.isStringType()) pv->SetString(c.var_val.toString());
        else pv->SetReal(c.var_val.toDouble());
        break;
      case ActrCondition::NET_UNIT: cd->src = lay; cd->unit_name = "right"; break;
      case ActrCondition::DATA_CELL: cd->src = &tbl; cd->dt_col_name = "word"; break;
      case ActrCondition::OBJ_MEMBER:
        // This is the unit the NET_UNIT cases find by name, reached here by pointer. src_type
        // declares the type on which the obj_path is looked up.
        cd->src = lay->units.Leaf(1);
        cd->src_type = Unit::StatTypeDef();
        cd->obj_path = "act";
        break;
      default: break;
    }
    cd->UpdateAfterEdit();
    EXPECT_EQ(cd->Matches(*prod), c.match);
    // Holds for the cases that do not match too: a failed comparison is not a fault in the
    // configuration.
    EXPECT_TRUE(cd->CheckConfig(true));
    prod->conds.RemoveEl(cd);
  }

  // failures of each source explain themselves in why-not mode
  taMsgCapture cap;
  ActrCondition* cd = prod->conds.New(1);
  cd->cond_src = ActrCondition::NET_UNIT;
  cd->src = lay;
  // The unit name is a good one, so the first failure can come only from the member path. The name
  // is then changed as well, and the failure is reported at the unit.
  cd->unit_name = "right";
  cd->unit_val = "no_such_var";
  cd->cmp_val = "1";
  cd->UpdateAfterEdit();
  EXPECT_FALSE(cd->Matches(*prod, true));
  EXPECT_TRUE(cap.Contains("member path not found: no_such_var"));
  cd->unit_name = "nobody";
  EXPECT_FALSE(cd->Matches(*prod, true));
  EXPECT_TRUE(cap.Contains("name: nobody not found in unit_names"));
  cd->cond_src = ActrCondition::DATA_CELL;
  cd->src = &tbl;
  // The table has only the column word, so the lookup fails at the name. The display name is built
  // from the fields alone and shows the missing column all the same.
  cd->dt_col_name = "resp";
  cd->dt_cell = 2;
  cd->UpdateAfterEdit();
  EXPECT_EQ(cd->GetDisplayName(), "=<data cell>trials[resp][2,-1]");
  EXPECT_FALSE(cd->Matches(*prod, true));
  EXPECT_TRUE(cap.Contains("column not found: resp"));
  // an object member on an object of another type is refused, not read
  cd->cond_src = ActrCondition::OBJ_MEMBER;
  cd->src = &tbl;
  cd->src_type = Unit::StatTypeDef();
  cd->obj_path = "act";
  cap.Clear();
  // Called without why-not mode: an object of the wrong type is reported as an error even then.
  EXPECT_FALSE(cd->Matches(*prod));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("is not of the declared type: Unit"));

  // buffer sources
  ActrChunkType* ct = f.model->DefineChunkType("t", "", "a");
  ActrCondition* bq = prod->conds.New(1);
  bq->cond_src = ActrCondition::BUFFER_QUERY;
  bq->src = f.goal_buf();
  bq->UpdateAfterEdit();
  bq->SetQuery("state", "free", false);
  // The third argument negates the term, which is written as a trailing minus, and a second call
  // adds to the query instead of replacing it.
  bq->SetQuery("buffer", "empty", true);
  EXPECT_EQ(bq->cmp_val, "state free; buffer empty-");
  f.model->Init();
  EXPECT_FALSE(bq->Matches(*prod));   // the buffer is empty
  ActrCondition* be = f.AddBufCond(prod, f.goal_buf(), ct, {{"a", "x"}});
  cap.Clear();
  EXPECT_FALSE(be->Matches(*prod, true));
  EXPECT_TRUE(cap.Contains("buffer: goal is empty"));
  // Filling the buffer makes both terms of the query hold, while the condition on slot a still
  // finds no x in the new chunk.
  f.goal_buf()->SetChunk(f.model->DefineChunk("k", "t"));
  EXPECT_TRUE(bq->Matches(*prod));
  cap.Clear();
  // Slot a already holds x, so setting y is refused with one error and the old value stays.
  EXPECT_FALSE(be->SetVal(be->cmp_chunk.FindSlot("a"), "y", Relation::EQUAL));
  EXPECT_EQ(be->cmp_chunk.FindSlot("a")->val, "x");
  EXPECT_EQ(cap.errors(), 1);
  // A condition that is off counts as met, so it does not hold its production back. A production
  // that is off does the opposite and fails to match.
  be->SetCondFlag(ActrCondition::OFF);
  EXPECT_TRUE(be->Matches(*prod));
}

TEST(ActrActions, VariablesInTextAreReplacedByWholeName) {
  ActrFixture f;
  ActrProduction* p = f.AddProd("p");
  ActrAction* a = p->acts.New(1);
  struct Case { std::vector<std::pair<const char*, const char*>> vars; const char* in; const char* out; };
  // A name runs as far as it can, so =xy takes xy and not x followed by a y, while a full stop or
  // another = ends it. A name without a variable is left as it stands.
  const Case cases[] = {
      {{{"x", "5"}}, "x is =x", "x is 5"},
      {{{"x", "1"}, {"xy", "2"}}, "=xy and =x.", "2 and 1."},
      {{{"x", "1"}}, "=xy stays", "=xy stays"},
      {{{"x", "1"}}, "=x=x", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // Without this the xy of the second case would remain, and "=xy stays" would turn into "2
    // stays".
    p->vars.Reset();
    for (auto& v : c.vars) {
      ActrSlot* s = p->vars.New(1);
      s->name = v.first;
      s->val = v.second;
    }
    taString s = c.in;
    a->SetVarsString(*p, s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(ActrActions, WhatActionsDoAndRefuse) {
  ActrFixture f;
  ActrChunkType* ct = f.model->DefineChunkType("t", "", "a", "b");
  f.SetGoal(ct, {{"a", "1"}});
  f.model->Init();
  ActrProduction* p = f.AddProd("p");
  f.AddBufCond(p, f.goal_buf(), ct, {{"a", "=x"}});
  ActrAction* upd = f.AddBufAct(p, ActrAction::UPDATE, f.goal_buf(), ct, {{"b", "=x"}});
  // goal is not a variable of this production but the name of a buffer, so the slot is to receive
  // the chunk in that buffer instead of text.
  ActrAction* bufref = f.AddBufAct(p, ActrAction::UPDATE, f.goal_buf(), ct, {{"b", "=goal"}});
  ActrAction* out = p->acts.New(1);
  out->action = ActrAction::OUTPUT;
  out->val = "x is =x";
  p->UpdateAfterEdit();
  // Must come before DoActions: matching binds x to 1, and the update and the output below take
  // their value from it.
  ASSERT_TRUE(p->Matches());
  EXPECT_EQ(upd->chunk.name, "p_a0");
  {
    taMsgCapture cap;
    EXPECT_TRUE(p->DoActions(f.proc(), f.model));
    EXPECT_TRUE(cap.Contains("x is 1"));
  }
  ASSERT_EQ(f.model->events.size, 2);   // the two updates; the output printed at once
  // the last scheduled is first: the buffer reference fills the slot with the goal chunk
  ActrEvent* e0 = f.model->events.FastEl(0);
  EXPECT_EQ(e0->act_arg.ptr(), bufref);
  // Slot 1 is b. It points to the very chunk in the buffer, not to a copy.
  EXPECT_EQ(e0->chunk_arg->slots.FastEl(1)->val_chunk.ptr(), f.goal_buf()->CurChunk());
  EXPECT_EQ(f.model->events.FastEl(1)->chunk_arg->GetSlotValLiteral("b"), "1");

  // refusals: no destination, not supported, off
  struct Case { ActrAction::ActType at; bool with_dest; bool result; const char* msg; };
  // The unsupported actions are given a destination, so their refusal is not caused by a missing
  // one. STOP needs none and succeeds. A null msg means that no message is checked.
  const Case cases[] = {
      {ActrAction::UPDATE, false, false, nullptr},
      {ActrAction::STOP, false, true, nullptr},
      {ActrAction::OVERWRITE, true, false, "not yet supported!"},
      {ActrAction::REQUEST_DIR, true, false, "not yet supported!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.at);
    ActrAction* a = p->acts.New(1);
    a->action = c.at;
    if (c.with_dest) a->dest = f.goal_buf();
    a->UpdateAfterEdit();
    taMsgCapture cap;
    EXPECT_EQ(a->DoAction(*p, f.proc(), f.model), c.result);
    if (c.msg) {
      EXPECT_TRUE(cap.Contains(c.msg));
    }
    // Covers STOP too, which returned true just above: an action that is off reports false and
    // does nothing.
    a->SetActionFlag(ActrAction::OFF);
    EXPECT_FALSE(a->DoAction(*p, f.proc(), f.model));
  }
  // New events go in ahead of those already waiting at the same time, so the stop is first; the
  // refused actions after it put nothing before it.
  EXPECT_EQ(f.model->events.FastEl(0)->action, "!stop!");

  // SetBangAction
  ActrAction b;
  EXPECT_TRUE(b.SetBangAction("stop"));
  EXPECT_EQ(b.action, ActrAction::STOP);
  {
    taMsgCapture cap;
    // bind is accepted but leaves the action as it was, whereas an unknown word is refused with a
    // message.
    EXPECT_TRUE(b.SetBangAction("bind"));
    EXPECT_EQ(b.action, ActrAction::STOP);
    EXPECT_FALSE(b.SetBangAction("frob"));
    EXPECT_TRUE(cap.Contains("action value: !frob!  not recognized"));
  }
  // configuration check of an output naming an unknown variable
  ActrAction* bad = p->acts.New(1);
  bad->action = ActrAction::OUTPUT;
  // The production's one condition binds only x, so the check finds y missing before any match or
  // firing.
  bad->val = "done =y";
  taMsgCapture cap;
  EXPECT_FALSE(bad->CheckConfig(false));
  EXPECT_TRUE(cap.Contains("could not find variable name: y in production variables"));
}

TEST(ActrActions, ObjectMemberOnlyOnAnObjectOfTheDeclaredType) {
  ActrFixture f;
  ActrProduction* p = f.AddProd("p");
  DataTable tbl;
  tbl.name = "t";
  Unit* un = new Unit;
  // Our own reference keeps the unit alive when a->dest is pointed at the table below; unRefDone
  // at the end gives it up.
  taBase::Ref(un);
  ActrAction* a = p->acts.New(1);
  a->action = ActrAction::OBJ_MEMBER;
  a->dest_type = Unit::StatTypeDef();
  a->obj_path = "act";
  // The value is given as text and converted on its way into the float member.
  a->val = "0.5";
  a->dest = un;
  EXPECT_TRUE(a->DoAction(*p, f.proc(), f.model));
  EXPECT_FLOAT_EQ(un->act, 0.5f);
  // a table where a unit was declared: reported, nothing written
  a->dest = &tbl;
  const int rows = tbl.rows;
  taMsgCapture cap;
  EXPECT_FALSE(a->DoAction(*p, f.proc(), f.model));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("is not of the declared type: Unit"));
  EXPECT_EQ(tbl.rows, rows);
  taBase::unRefDone(un);
}

TEST(ActrActions, DataCellAndProgramVariable) {
  ActrFixture f;
  ActrProduction* p = f.AddProd("p");
  ActrSlot* x = p->vars.New(1);
  x->name = "x";
  // Bound by hand, since no match runs in this test to fill the variables.
  x->val = "seven";
  DataTable tbl;
  tbl.FindMakeCol("resp", taBase::VT_STRING);
  tbl.AddBlankRow();
  ActrAction* a = p->acts.New(1);
  a->action = ActrAction::DATA_CELL;
  a->dest = &tbl;
  a->dt_col_name = "resp";
  a->val = "got =x";
  a->UpdateAfterEdit();
  EXPECT_TRUE(a->DoAction(*p, f.proc(), f.model));
  EXPECT_EQ(tbl.GetVal("resp", -1).toString(), "got seven");
  Program prog;
  ProgVar* pv = prog.vars.New(1, nullptr, "v");
  pv->SetString("");
  // Only the kind of action and its destination change. The text is the one set for the table
  // cell, so both targets should receive the same string.
  a->action = ActrAction::PROG_VAR;
  a->dest = pv;
  a->UpdateAfterEdit();
  EXPECT_TRUE(a->DoAction(*p, f.proc(), f.model));
  EXPECT_EQ(pv->GetVar().toString(), "got seven");
}

TEST(ActrActions, ProgramRunFromAProductionCannotRunTheModel) {
  CountModel f;
  Program prog;
  prog.name = "Reenter";
  ProgVar* mv = prog.vars.New(1, nullptr, "model");
  mv->SetObject(f.model);
  static_cast<UserScript*>(prog.prog_code.New(1, UserScript::StatTypeDef()))->script = "model->Run();";
  ActrProduction* p0 = f.proc()->productions.Leaf(0);
  // A third action beside the two updates that CountModel gave this production, so the program
  // runs in the same firing that moves the count from one to two.
  ActrAction* run = p0->acts.New(1);
  run->action = ActrAction::PROG_RUN;
  run->dest = &prog;
  run->UpdateAfterEdit();
  p0->UpdateAfterEdit();
  taMsgCapture cap;
  // While one-to-two fires, the script calls Run on the model that is running it. That inner call
  // is refused with a message, and the outer run goes on to four.
  f.model->Run();
  EXPECT_TRUE(cap.Contains("the model is processing an event"));
  // the refused call did not disturb the run
  EXPECT_EQ(f.goal_buf()->CurChunk()->GetSlotValLiteral("n"), "four");
  EXPECT_EQ(f.model->run_state, ActrModel::DONE);
}
