// A three-layer Leabra network trained by a script loop (the way a control program runs
// trials) learns four input-output patterns to no errors within a bounded number of epochs,
// with the same weights bit for bit on one and on four threads.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "leabra_fixture.h"
#include "taMsgSink.h"

namespace {

// one epoch: each pattern p (input unit p on, output unit (3p + 2) mod 4 the target) as a
// trial of phases and cycles, errors counted from the minus phase, weights updated after it
const char* kTrainScript = R"(
Layer* in = net.layers.Leaf(0);
Layer* out = net.layers.Leaf(2);
int done = -1;
for (int ep = 0; ep < max_epochs; ep++) {
  net.epoch = ep;
  int errs = 0;
  for (int p = 0; p < 4; p++) {
    net.trial = p;
    in.Init_InputData(net);
    out.Init_InputData(net);
    for (int i = 0; i < 4; i++) {
      Unit* u = in.units.Leaf(i);
      u.ext = 0;
      if (i == p) u.ext = 1;
      u.ext_flag = 2;
      Unit* o = out.units.Leaf(i);
      o.targ = 0;
      if (i == (3 * p + 2) % 4) o.targ = 1;
      o.ext_flag = 1;
    }
    in.SetExtFlag(2);
    out.SetExtFlag(1);
    net.Trial_Init();
    while (net.phase_no < net.phase_max) {
      net.Settle_Init();
      for (int c = 0; c < net.cycle_max; c++) {
        net.cycle = c;
        net.Cycle_Run();
      }
      net.Settle_Final();
      net.phase_no = net.phase_no + 1;
      net.Trial_UpdatePhase();
    }
    net.Trial_Final();
    int wrong = 0;
    for (int j = 0; j < 4; j++) {
      LeabraUnit* o = out.units.Leaf(j);
      if (o.targ > 0.5 && o.act_m <= 0.5) wrong = 1;
      if (o.targ < 0.5 && o.act_m >= 0.5) wrong = 1;
    }
    errs = errs + wrong;
    net.Compute_Weights();
  }
  last_errs = errs;
  if (ep == 0) first_errs = errs;
  if (errs == 0) {
    done = ep;
    break;
  }
}
return done;
)";

struct TrainResult {
  int epoch = -2;
  int last_errs = -1;
  int first_errs = -1;
  std::vector<float> weights;
};

TrainResult Train(int n_threads, int max_epochs) {
  LeabraFixture f(n_threads);
  Layer* in = f.AddLayer("Input", 4);
  Layer* hid = f.AddLayer("Hidden", 8);
  Layer* out = f.AddLayer("Output", 4);
  in->layer_type = Layer::INPUT;
  out->layer_type = Layer::TARGET;
  f.AddLPrjn(hid, in);
  f.AddLPrjn(out, hid);
  f.AddLPrjn(hid, out);
  f.BuildAll(11);
  f.net->train_mode = Network::TRAIN;
  ZscStandaloneHost host;
  host.SetScriptName("train.zsc");
  host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)f.net));
  host.AddVar("max_epochs", TypeOf<int>(), Variant(max_epochs));
  host.AddVar("last_errs", TypeOf<int>(), Variant(-1));
  host.AddVar("first_errs", TypeOf<int>(), Variant(-1));
  ZscScript script;
  TrainResult r;
  taMsgCapture cap;
  EXPECT_TRUE(script.Compile(kTrainScript, &host)) << cap.Last();
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  r.epoch = script.return_value().toInt();
  r.last_errs = host.GetVar("last_errs").toInt();
  r.first_errs = host.GetVar("first_errs").toInt();
  for (int i = 1; i < f.net->units_flat.size; ++i) {
    Unit* u = f.net->units_flat.FastEl(i);
    for (int g = 0; g < u->send.size; ++g)
      for (int c = 0; c < u->send.FastEl(g)->size; ++c) r.weights.push_back(u->send.FastEl(g)->OwnCn(c, BaseCons::WT));
    r.weights.push_back(u->bias.OwnCn(0, BaseCons::WT));
  }
  return r;
}

}  // namespace

TEST(LeabraTrain, ScriptLoopLearnsFourPatternsToNoErrorsAndThreadsAgree) {
  const TrainResult one = Train(1, 100);
  ASSERT_GE(one.epoch, 1) << "no epoch without errors in 100 (last epoch's errors " << one.last_errs << ")";
  EXPECT_GT(one.first_errs, 0);   // it did have to learn
  const TrainResult four = Train(4, 100);
  EXPECT_EQ(four.epoch, one.epoch);
  ASSERT_EQ(four.weights.size(), one.weights.size());
  EXPECT_EQ(std::memcmp(four.weights.data(), one.weights.data(), one.weights.size() * sizeof(float)), 0);
}
