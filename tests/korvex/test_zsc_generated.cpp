// The text that data-loop program elements generate, run as written against a small object
// tree: a program with a loop element, a data table stand-in and a network stand-in.
#include <gtest/gtest.h>

#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "int_Array.h"
#include "taList.h"
#include "taMsgSink.h"

class ZscGNet : public taNBase {
 public:
  int trial;
  int group;
  int init_seq;
  void Init_Sequence() { ++init_seq; }
  TA_SIMPLE_BASEFUNS(ZscGNet, taNBase);
 private:
  // trial starts at -1, a value the loop text does not assign, since its index begins at 0 or
  // above.
  void Initialize() { trial = -1; group = 0; init_seq = 0; }
  void Destroy() {}
};

class ZscGData : public taNBase {
 public:
  int rows;
  int_Array read;    // rows made current, in order
  int_Array written;
  // The range test comes before Add, so read holds only rows that exist. A false result makes the
  // loop text break out before WriteItem and Init_Sequence.
  bool ReadItem(int row) { if (row < 0 || row >= rows) return false; read.Add(row); return true; }
  bool WriteItem(int row) { written.Add(row); return true; }
  TA_SIMPLE_BASEFUNS(ZscGData, taNBase);
 private:
  void Initialize() { rows = 0; }
  void Destroy() {}
};

class ZscGLoop : public taNBase {
 public:
  enum Order { SEQUENTIAL = 0, PERMUTED = 1, RANDOM = 2 };
  Order order;
  int_Array item_idx_list;
  int dmem_this_proc;
  int dmem_nprocs;
  // Does nothing, so the order a test sets before Run still holds when the text looks at it.
  void GetOrderVal() {}
  // Puts the loop back to one process at rank 0 and ignores net. The text calls this before it
  // reads either field, so values set from C++ beforehand are lost.
  void DMem_Initialize(ZscGNet* net) { dmem_nprocs = 1; dmem_this_proc = 0; }
  TA_SIMPLE_BASEFUNS(ZscGLoop, taNBase);
 private:
  void Initialize() { order = SEQUENTIAL; dmem_this_proc = 0; dmem_nprocs = 1; }
  void Destroy() {}
};

class ZscGProg : public taNBase {
 public:
  taList<ZscGLoop> prog_code;
  TA_SIMPLE_BASEFUNS(ZscGProg, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};

TA_TYPE_REG(ZscGNet, taNBase, "network stand-in", "") {
  reg.Member(&ZscGNet::trial, "trial", "", "trial counter");
  reg.Member(&ZscGNet::group, "group", "", "group counter");
  reg.Member(&ZscGNet::init_seq, "init_seq", "", "Init_Sequence calls");
  reg.Method(&ZscGNet::Init_Sequence, "Init_Sequence", "", "start of a sequence");
}
TA_TYPE_REG(ZscGData, taNBase, "data table stand-in", "") {
  reg.Member(&ZscGData::rows, "rows", "", "row count");
  reg.Member(&ZscGData::read, "read", "", "rows read");
  reg.Member(&ZscGData::written, "written", "", "rows written");
  reg.Method(&ZscGData::ReadItem, "ReadItem", "", "make a row current", {"row"});
  reg.Method(&ZscGData::WriteItem, "WriteItem", "", "make a row current for writing", {"row"});
}
TA_TYPE_REG(ZscGLoop, taNBase, "data loop stand-in", "") {
  // The numbers have to agree with the C++ enum: a test assigns PERMUTED in C++, and the text
  // compares order with the registered name.
  reg.Enum<ZscGLoop::Order>("Order", {{"SEQUENTIAL", 0}, {"PERMUTED", 1}, {"RANDOM", 2}});
  reg.Member(&ZscGLoop::order, "order", "", "order of the rows");
  reg.Member(&ZscGLoop::item_idx_list, "item_idx_list", "", "row order");
  reg.Member(&ZscGLoop::dmem_this_proc, "dmem_this_proc", "", "rank");
  reg.Member(&ZscGLoop::dmem_nprocs, "dmem_nprocs", "", "processes");
  reg.Method(&ZscGLoop::GetOrderVal, "GetOrderVal", "", "order from the variable");
  reg.Method(&ZscGLoop::DMem_Initialize, "DMem_Initialize", "", "dmem setup", {"net"});
}
TA_TYPE_REG(ZscGProg, taNBase, "program stand-in", "") {
  reg.Member(&ZscGProg::prog_code, "prog_code", "", "elements");
}

namespace {

// as the elements write it (the two blocks closed by the base loop's closing text)
const char* kLoopText =
    "{ // NetDataLoop input_data\n"
    "  ZscGLoop* data_loop = this.prog_code[1];\n"
    "  data_loop->GetOrderVal(); // order_var variable controls order -- make sure we have current value\n"
    "  data_loop->DMem_Initialize(network); // note: this assumes network variable exists!\n"
    "  data_loop->item_idx_list.SetSize(input_data->rows);\n"
    "  data_loop->item_idx_list.FillSeq();\n"
    "  if(data_loop->order == ZscGLoop::PERMUTED) data_loop->item_idx_list.Permute();\n"
    "  int st_idx = data_loop->dmem_this_proc; // start with different items in dmem (0 if not)\n"
    "  int inc_idx = data_loop->dmem_nprocs;  // this is 1 if no dmem\n"
    "  int mx_idx = data_loop->item_idx_list.size;\n"
    "  bool dmem_even = true; // is the total number an even multiple of dmem_nprocs?\n"
    "  if(mx_idx % inc_idx != 0) {\n"
    "    dmem_even = false;  mx_idx = ((mx_idx / inc_idx) + 1) * inc_idx; // round up\n"
    "  }\n"
    "  for(trial_idx = st_idx; trial_idx < mx_idx; trial_idx += inc_idx) {\n"
    "    int data_row_idx;\n"
    "    if(data_loop->order == ZscGLoop::RANDOM) data_row_idx = Random::IntZeroN(data_loop->item_idx_list.size);\n"
    "    else data_row_idx = data_loop->item_idx_list[trial_idx % data_loop->item_idx_list.size ];\n"
    "    if(!input_data->ReadItem(data_row_idx)) break;\n"
    "    input_data->WriteItem(data_row_idx); // set write to same as read, just in case some mods are happening along the way\n"
    "    trial = trial_idx; network.trial = trial_idx;\n"
    "    network.Init_Sequence();\n"
    "  }\n"
    "} // NetDataLoop input_data\n";

// GoogleTest builds a new fixture for each test, so the traces start empty. Members are destroyed
// in reverse order, so script and host go before the objects whose addresses the host was given.
struct GenFixture : ::testing::Test {
  ZscGProg prog;
  ZscGNet net;
  ZscGData data;
  ZscStandaloneHost host;
  ZscScript script;
  ZscGLoop* loop = nullptr;

  void SetUp() override {
    // Only fills index 0. The text looks up this.prog_code[1], so the loop has to be the second
    // element added.
    prog.prog_code.New();
    loop = prog.prog_code.New();
    data.rows = 5;
    host.SetScriptName("TrialProg");
    host.SetThis(&prog);
    host.AddVar("network", ZscGNet::StatTypeDef(), Variant((taBase*)&net));
    host.AddVar("input_data", ZscGData::StatTypeDef(), Variant((taBase*)&data));
    // The text assigns trial and trial_idx without declaring them, so the host must supply both.
    host.AddVar("trial", TypeOf<int>(), Variant(0));
    host.AddVar("trial_idx", TypeOf<int>(), Variant(0));
  }
};

TEST_F(GenFixture, SequentialVisitsEveryRowInOrder) {
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile(kLoopText, &host)) << cap.Last();
  ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(data.read.ToDelimString(), taString("0 1 2 3 4"));
  EXPECT_EQ(data.written.ToDelimString(), taString("0 1 2 3 4"));
  // With one process the bound stays 5, since 5 % 1 is 0, and the last pass has trial_idx 4.
  EXPECT_EQ(net.trial, 4);
  EXPECT_EQ(net.init_seq, 5);
  EXPECT_EQ(host.GetVar("trial").toInt(), 4);
}

TEST_F(GenFixture, PermutedVisitsEachRowOnce) {
  loop->order = ZscGLoop::PERMUTED;
  data.rows = 20;
  ASSERT_TRUE(script.Compile(kLoopText, &host));
  ASSERT_EQ(script.Run(), ZscScript::RUN_OK);
  ASSERT_EQ(data.read.size, 20);
  int_Array sorted;
  // The order of a permutation is not fixed, so a sorted copy is compared: twenty entries that
  // sort to 0 through 19 leave no row missed or repeated.
  sorted.CopyArray(data.read);
  sorted.Sort();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[i], i);
}

TEST_F(GenFixture, DmemRoundUpWrapsToTheStart) {
  // two processes over five rows: the bound becomes 6, rank 0 takes 0, 2, 4
  taString text = kLoopText;
  // Replaces the call that would set dmem_nprocs back to 1.
  text.gsub("data_loop->DMem_Initialize(network);", "data_loop->dmem_nprocs = 2;");
  ASSERT_TRUE(script.Compile(text, &host));
  ASSERT_EQ(script.Run(), ZscScript::RUN_OK);
  EXPECT_EQ(data.read.ToDelimString(), taString("0 2 4"));
  loop->dmem_this_proc = 1;
  // ReadItem appends, so without this the second result would begin with 0 2 4.
  data.read.Reset();
  // The first replacement is still in text, so there are again two processes. The indexes are 1, 3
  // and 5, and 5 % 5 wraps to row 0.
  text.gsub("int st_idx = data_loop->dmem_this_proc;", "int st_idx = 1;");
  ASSERT_TRUE(script.Compile(text, &host));
  ASSERT_EQ(script.Run(), ZscScript::RUN_OK);
  EXPECT_EQ(data.read.ToDelimString(), taString("1 3 0"));
}

TEST_F(GenFixture, MissingNetworkVariableShowsAtCompile) {
  // trial and trial_idx are absent here too, but the text first uses them further down than
  // network.
  ZscStandaloneHost bare;
  bare.SetScriptName("TrialProg");
  bare.SetThis(&prog);
  bare.AddVar("input_data", ZscGData::StatTypeDef(), Variant((taBase*)&data));
  taMsgCapture cap;
  EXPECT_FALSE(script.Compile(kLoopText, &bare));
  EXPECT_EQ(cap.Last(2), taString("TrialProg:4: unknown name 'network'"));
}

}  // namespace
