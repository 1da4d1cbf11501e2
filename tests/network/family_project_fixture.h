#pragma once
// A project of one model family as its wizard sets it up: the project (with the wizard it
// makes), a network of the family's layers built in code, the wizard's input table filled
// with patterns, and lookups of the programs and tables the standard programs use.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "CalvetraRoot.h"
#include "DumpFile.h"
#include "MTRnd.h"
#include "DataTable.h"
#include "Layer.h"
#include "Network.h"
#include "Program.h"
#include "Program_Group.h"
#include "ProgVar.h"
#include "taMisc.h"
#include "taMsgSink.h"

template <class ProjT, class WizT, class NetT, class LayerT>
struct FamilyProjectFixture : ::testing::Test {
  CalvetraRoot* root = nullptr;
  ProjT* prj = nullptr;
  WizT* wiz = nullptr;
  NetT* net = nullptr;
  bool was_gui = taMisc::gui_active;

  void SetUp() override {
    taMisc::gui_active = false;
    root = new CalvetraRoot;
    taBase::Ref(root);
    prj = static_cast<ProjT*>(root->projects.New(1, ProjT::StatTypeDef()));
    wiz = dynamic_cast<WizT*>(prj->wizards.SafeEl(0));
    ASSERT_NE(wiz, nullptr);
  }
  void TearDown() override {
    taMisc::gui_active = was_gui;
    taBase::unRefDone(root);
  }
  void NewNet(const char* nm) {
    net = static_cast<NetT*>(prj->GetNewNetwork());
    net->SetName(nm);
  }
  Layer* AddLayer(const char* nm, int n, Layer::LayerType lt) {
    Layer* lay = net->layers.New(1, LayerT::StatTypeDef());
    lay->SetName(nm);
    lay->layer_type = lt;
    lay->SetLayerUnitGeom(n, 1);
    return lay;
  }
  void BuildNet() {
    net->Build();
    net->Connect();
  }
  // a new project holds one wizard of the family and makes the family's networks; read back
  // from its file it keeps that one wizard and gets no second one
  void ExpectFamilyProject() {
    EXPECT_EQ(prj->wizards.size, 1);
    NewNet("net");
    EXPECT_TRUE(net->InheritsFrom(NetT::StatTypeDef()));
    std::stringstream ss;
    ASSERT_TRUE(DumpFile::Save(ss, prj));
    auto* loaded = static_cast<ProjT*>(root->projects.New(1, ProjT::StatTypeDef()));
    ASSERT_TRUE(DumpFile::Load(ss, loaded));
    EXPECT_EQ(loaded->wizards.size, 1);
    EXPECT_TRUE(loaded->wizards.SafeEl(0)->InheritsFrom(WizT::StatTypeDef()));
  }
  // the wizard's standard and testing programs, then the named training program initialised
  // and run from a seeded generator, without an error reported
  Program* StdProgsTrain(const char* train_nm, int max_epoch, uint32_t seed) {
    EXPECT_TRUE(wiz->StdProgs());
    EXPECT_TRUE(wiz->TestProgs(nullptr));
    Program* train = Prog(train_nm);
    if (!train) {
      ADD_FAILURE() << "no program " << train_nm;
      return nullptr;
    }
    train->SetVar("max_epoch", max_epoch);
    MTRnd::GetRnd()->seed(seed);
    taMsgCapture cap;
    EXPECT_EQ(train->Init(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(train->Run(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    return train;
  }
  // the epoch program counts on from the network's own counter, without a new Init: after
  // Init_Weights (the counters back to 0) and after a counter set as a weights file sets it
  void ExpectEpochsGoOnFromTheNetwork(Program* train) {
    DataTable* epc = Table("EpochOutputData");
    ASSERT_NE(epc, nullptr);
    for (int from : {0, 5}) {
      SCOPED_TRACE(from);
      if (from == 0) net->Init_Weights();
      else net->epoch = from;
      const int rows = epc->rows;
      train->SetVar("max_epoch", from + 2);
      taMsgCapture cap;
      EXPECT_EQ(train->Run(), Program::RV_OK) << cap.Last();
      EXPECT_GT(net->epoch, from);
      EXPECT_LE(net->epoch, from + 2);
      ASSERT_GT(epc->rows, rows);
      EXPECT_EQ(epc->GetValAsInt("epoch", rows), from);
      EXPECT_EQ(epc->GetValAsInt("epoch", -1), net->epoch - 1);
    }
  }
  // a new run from Init starts on an empty epoch table, so the next curve is drawn on its
  // own: without a GUI the init script asks nothing and empties the table, columns kept
  void ExpectInitEmptiesTheEpochTable(Program* train) {
    DataTable* epc = Table("EpochOutputData");
    ASSERT_NE(epc, nullptr);
    ProgVar* var = train->FindVarName("epoch_mon_data");
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->GetObject(), epc);   // the wizard points it at the table the monitor fills
    ASSERT_GT(epc->rows, 0);
    const int cols = epc->cols();
    train->GenScript();
    EXPECT_TRUE(train->init_script().contains("if(epoch_mon_data != NULL && epoch_mon_data.rows > 0) {\n"
                                              "  { // IfGuiPrompt: no gui, so yes\n"
                                              "    epoch_mon_data.ResetData();\n"))
        << train->init_script();
    taMsgCapture cap;
    EXPECT_EQ(train->Init(), Program::RV_OK) << cap.Last();
    EXPECT_TRUE(cap.questions.empty());
    EXPECT_EQ(epc->rows, 0);
    EXPECT_EQ(epc->cols(), cols);
    // an empty table, or none, is nothing to clear
    EXPECT_EQ(train->Init(), Program::RV_OK) << cap.Last();
    var->SetObject(nullptr);
    EXPECT_EQ(train->Init(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    var->SetObject(epc);
  }
  // runs a program that must end well
  void RunOk(const char* nm) {
    taMsgCapture cap;
    Program* p = Prog(nm);
    ASSERT_NE(p, nullptr) << nm;
    EXPECT_EQ(p->Run(), Program::RV_OK) << cap.Last();
  }
  Program* Prog(const char* nm) { return static_cast<Program*>(prj->programs.FindLeafName_(nm)); }
  DataTable* Table(const char* nm) { return static_cast<DataTable*>(prj->data.FindLeafName_(nm)); }
  // the wizard's input table with one row per pattern: "Name" p0, p1 ... and a value per
  // unit of each named column
  DataTable* InputData(const std::vector<const char*>& cols, const std::vector<std::vector<std::vector<float>>>& rows) {
    EXPECT_TRUE(wiz->StdData(net, nullptr, (int)rows.size()));
    DataTable* dt = Table("StdInputData");
    if (!dt) return nullptr;
    for (int r = 0; r < (int)rows.size(); ++r) {
      dt->SetValAsString(taString("p") + taString(r), "Name", r);
      for (int c = 0; c < (int)cols.size(); ++c)
        for (int k = 0; k < (int)rows[r][c].size(); ++k) dt->SetValAsFloatM(rows[r][c][k], cols[c], r, k);
    }
    return dt;
  }
};
