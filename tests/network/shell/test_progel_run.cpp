// The text of the network data loops and the weight-init prompt, run by the engine against
// a real network and table.

#include "progel_fixture.h"

#include <algorithm>

#include "MTRnd.h"
#include "NetDataLoop.h"
#include "Random.h"
#include "UserScript.h"
#include "WtInitPrompt.h"
#include "int_Array.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// a NetDataLoop over a five-row table whose child records "row:network.trial" per pass
struct RunFixture : ProgElFixture {
  NetDataLoop* dl = nullptr;
  explicit RunFixture(bool grouped = false, std::vector<const char*> groups = {}) {
    tbl.FindMakeCol("Group", taBase::VT_STRING);
    int n = groups.empty() ? 5 : (int)groups.size();
    for (int r = 0; r < n; ++r) {
      tbl.AddBlankRow();
      if (!groups.empty()) tbl.SetValAsString(groups[r], "Group", r);
    }
    prog.vars.New(1, nullptr, "visited")->SetString("");
    dl = Add<NetDataLoop>();
    dl->data_var = data_var;
    dl->index_var = trial_var;
    dl->grouped = grouped;
    dl->UpdateAfterEdit();
    static_cast<UserScript*>(dl->loop_code.New(1, UserScript::StatTypeDef()))->script =
        "visited += String(input_data->rd_itr) + \":\" + String(network.trial) + \" \";";
  }
  taString Visit(DataLoop::Order o) {
    EXPECT_TRUE(prog.SetVar("input_data_order", Variant((int)o)));
    prog.SetVar("visited", Variant(""));
    EXPECT_EQ(prog.Run(), Program::RV_OK);
    return prog.GetVar("visited").toString();
  }
};

taString Expect(const int_Array& rows) {
  taString s;
  for (int i = 0; i < rows.size; ++i) s += taString(rows[i]) + ":" + taString(i) + " ";
  return s;
}

}  // namespace

TEST(ProgElRun, NetDataLoopVisitsRowsAndSetsTrial) {
  taMsgCapture cap;
  RunFixture f;
  EXPECT_EQ(f.Visit(DataLoop::SEQUENTIAL), taString("0:0 1:1 2:2 3:3 4:4 "));
  EXPECT_EQ(f.dl->dmem_nprocs, 1);
  EXPECT_EQ(f.nf.net->trial, 4);

  // permuted: the permutation the seed gives, each row once, trial still 0..4
  MTRnd::InitSeeds(42);
  int_Array want;
  want.SetSize(5);
  want.FillSeq();
  want.Permute();
  MTRnd::InitSeeds(42);
  taString got = f.Visit(DataLoop::PERMUTED);
  EXPECT_EQ(got, Expect(want));
  EXPECT_NE(got, taString("0:0 1:1 2:2 3:3 4:4 "));

  // random: five draws with replacement
  MTRnd::InitSeeds(7);
  int_Array drawn;
  for (int i = 0; i < 5; ++i) drawn.Add(Random::IntZeroN(5));
  MTRnd::InitSeeds(7);
  EXPECT_EQ(f.Visit(DataLoop::RANDOM), Expect(drawn));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

TEST(ProgElRun, GroupListsAndGroupedLoop) {
  taMsgCapture cap;
  RunFixture f(true, {"A", "A", "B", "B", "B", "A"});
  f.dl->GetGroupList();
  ASSERT_EQ(f.dl->group_idx_list.size, 3);
  EXPECT_EQ(f.dl->group_idx_list[0], 0);
  EXPECT_EQ(f.dl->group_idx_list[1], 2);
  EXPECT_EQ(f.dl->group_idx_list[2], 5);
  f.dl->GetItemList(2);
  ASSERT_EQ(f.dl->item_idx_list.size, 3);
  EXPECT_EQ(f.dl->item_idx_list[0], 2);
  EXPECT_EQ(f.dl->item_idx_list[2], 4);

  // sequential groups: rows in order, trial counting within each group
  ASSERT_TRUE(f.prog.SetVar("group_order", Variant((int)DataLoop::SEQUENTIAL)));
  EXPECT_EQ(f.Visit(DataLoop::SEQUENTIAL), taString("0:0 1:1 2:0 3:1 4:2 5:0 "));
  EXPECT_EQ(f.nf.net->group, 2);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();

  // a missing group column is reported, and the loop visits nothing
  f.dl->group_col = Variant("NoSuchCol");
  f.dl->GetGroupList();
  EXPECT_EQ(f.dl->group_idx_list.size, 0);
  EXPECT_TRUE(cap.Contains("NoSuchCol"));
}

TEST(ProgElRun, LeadingRowsWithEmptyGroupAreAGroup) {
  RunFixture f(true, {"", "", "B"});
  f.dl->GetGroupList();
  ASSERT_EQ(f.dl->group_idx_list.size, 2);
  EXPECT_EQ(f.dl->group_idx_list[0], 0);
  EXPECT_EQ(f.dl->group_idx_list[1], 2);
}

TEST(ProgElRun, WtInitPromptAsksWhenTrainedOrWeightsNotFresh) {
  bool prev_gui = taMisc::gui_active;
  // epoch is not saved: a reopened trained network has epoch 0 but weights it did not start with
  struct Case { bool gui; int epoch; bool fresh; int answer; bool runs; int questions; };
  const Case cases[] = {
      {true, 0, true, 1, true, 0},     // untrained: no question, children run
      {true, 3, true, 1, false, 1},    // trained, second button: skipped
      {true, 3, true, 0, true, 1},     // trained, first button: run
      {true, 0, false, 1, false, 1},   // epoch 0, weights learned or loaded: asks too
      {true, 0, false, 0, true, 1},
      {false, 3, false, 1, true, 0},   // batch: always run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gui " << c.gui << " epoch " << c.epoch << " fresh " << c.fresh
                                    << " answer " << c.answer);
    taMisc::gui_active = c.gui;
    ProgElFixture f;
    f.nf.net->epoch = c.epoch;
    f.nf.net->weights_fresh = c.fresh;
    f.prog.vars.New(1, nullptr, "ran")->SetBool(false);
    WtInitPrompt* wp = f.Add<WtInitPrompt>();
    static_cast<UserScript*>(wp->yes_code.New(1, UserScript::StatTypeDef()))->script = "ran = true;";
    taMsgCapture cap;
    cap.choice_default = c.answer;
    EXPECT_EQ(f.prog.Run(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(f.prog.GetVar("ran").toBool(), c.runs);
    EXPECT_EQ((int)cap.questions.size(), c.questions);
  }
  taMisc::gui_active = prev_gui;
}
