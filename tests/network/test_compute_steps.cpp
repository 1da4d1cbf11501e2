// Network compute steps: how Send_Netin sums the sender buffer (task rows, per-projection
// planes, lesions, clearing), the per-unit steps reaching every unit, the weight-update
// test, and the distributed-memory calls that must change nothing.

#include <gtest/gtest.h>

#include <sstream>

#include "RecvCons.h"
#include "net_fixture.h"

namespace {

// in(3), in2(2) -> hid(2) <- in; out(1) <- hid: hid receives two projections
struct StepNet {
  NetFixture f;
  Layer *in, *in2, *hid, *out;
  // Builds the net with the flag and thread settings already in place, because the shape of
  // send_netin_tmp that the tests check follows from them: flat index by task, or flat index by
  // projection by task.
  StepNet(int n_threads, bool per_prjn, bool threaded) {
    in = f.AddLayer("in", 3);
    in2 = f.AddLayer("in2", 2);
    hid = f.AddLayer("hid", 2);
    out = f.AddLayer("out", 1);
    f.AddPrjn(hid, in);
    f.AddPrjn(hid, in2);
    f.AddPrjn(out, hid);
    Network* net = f.net;
    net->SetNetFlagState(Network::NETIN_PER_PRJN, per_prjn);
    net->threads.n_threads = n_threads;
    // The net has only 8 units, so a minimum of 1 lets the tasks run and 100000 keeps the work on
    // the calling thread, whatever n_threads says.
    net->threads.min_units = threaded ? 1 : 100000;
    net->Build();
    // With zero activations, whatever a test plants in the buffer is the whole expected sum. Flat
    // indexes of units start at 1 here.
    for (int fi = 1; fi < net->units_flat.size; ++fi) net->UnFmIdx(fi)->act = 0.0f;   // senders add 0
  }
  Network* net() const { return f.net; }
  int n_flat() const { return f.net->units_flat.size; }
};

// A different value for each cell while j and k stay below 10, so a wrong row or plane changes the
// sum: Cell(4, 1, 2) is 412. These are small whole numbers, which float adds exactly, so the tests
// can compare with EXPECT_EQ.
float Cell(int fi, int j, int k) { return (float)(fi * 100 + j * 10 + k); }

}  // namespace

TEST(ComputeSteps, SendNetinSumsTheRowsOfTheTasksThatRan) {
  struct Case { int n_threads; bool threaded; int rows_summed; };
  // The middle case has three rows but runs one task, so unit 4 must get 400 from row 0 alone;
  // with threading it gets 400 + 401 + 402 = 1203.
  const Case cases[] = {{1, false, 1}, {3, false, 1}, {3, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n_threads << " threads, threaded " << c.threaded);
    StepNet s(c.n_threads, false, c.threaded);
    Network* net = s.net();
    float_Matrix& buf = net->send_netin_tmp;
    ASSERT_EQ(buf.dims(), 2);
    ASSERT_EQ(buf.dim(0), s.n_flat());
    ASSERT_EQ(buf.dim(1), c.n_threads);
    for (int fi = 0; fi < s.n_flat(); ++fi)
      for (int k = 0; k < c.n_threads; ++k) buf.FastEl2d(fi, k) = Cell(fi, 0, k);
    Unit* les = s.hid->units.Leaf(1);
    les->SetUnitFlag(Unit::LESIONED);
    // A marker no sum here can produce: it must survive Send_Netin, which shows that a lesioned
    // unit's net is not written.
    les->net = -7.0f;
    net->Send_Netin();
    EXPECT_EQ(net->threads.using_threads, c.threaded);
    for (int fi = 1; fi < s.n_flat(); ++fi) {
      Unit* u = net->UnFmIdx(fi);
      SCOPED_TRACE(fi);
      float want = 0.0f;
      for (int k = 0; k < c.rows_summed; ++k) want += Cell(fi, 0, k);
      EXPECT_EQ(u->net, u == les ? -7.0f : want);
    }
    // Rows that were not summed and the lesioned unit's cells must be cleared too, or their values
    // would leak into a later sum.
    for (int i = 0; i < buf.size; ++i) ASSERT_EQ(buf.FastEl_Flat(i), 0.0f) << i;
  }
}

// A unit at index 6 with two projections gets 600 + 610 = 1210 on the calling thread and 600 + 601
// + 610 + 611 = 2422 with two tasks.
TEST(ComputeSteps, SendNetinPerProjectionSumsOnlyTheUnitsOwnProjections) {
  for (bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "threaded" : "calling thread");
    StepNet s(2, true, threaded);
    Network* net = s.net();
    float_Matrix& buf = net->send_netin_tmp;
    ASSERT_EQ(buf.dims(), 3);
    // The unit with the most projections sets the plane count for the whole buffer, so units with
    // fewer also have planted values in planes they must not sum.
    ASSERT_EQ(net->max_prjns, 2);
    ASSERT_EQ(buf.dim(1), 2);
    for (int fi = 0; fi < s.n_flat(); ++fi)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) buf.FastEl3d(fi, j, k) = Cell(fi, j, k);
    net->Send_Netin();
    for (int fi = 1; fi < s.n_flat(); ++fi) {
      Unit* u = net->UnFmIdx(fi);
      SCOPED_TRACE(fi);
      float want = 0.0f;
      for (int j = 0; j < u->recv.size; ++j)
        for (int k = 0; k < (threaded ? 2 : 1); ++k) want += Cell(fi, j, k);
      EXPECT_EQ(u->net, want);
    }
    // inputs receive nothing, hid two projections, out one
    EXPECT_EQ(s.in->units.Leaf(0)->net, 0.0f);
    EXPECT_EQ(s.hid->units.Leaf(0)->recv.size, 2);
    for (int i = 0; i < buf.size; ++i) ASSERT_EQ(buf.FastEl_Flat(i), 0.0f) << i;
  }
}

// The receiver-side result of Compute_Netin is kept as the reference that the sender-side
// Send_Netin must match bit for bit.
TEST(ComputeSteps, SenderAndReceiverNetInputAgreeAndActivationFollows) {
  for (bool per_prjn : {false, true}) {
    SCOPED_TRACE(per_prjn ? "per projection" : "aggregate");
    StepNet s(1, per_prjn, false);
    Network* net = s.net();
    // dyadic values: every order of summing gives the same bits
    int k = 0;
    for (int fi = 1; fi < s.n_flat(); ++fi) {
      Unit* u = net->UnFmIdx(fi);
      // Cycles through -0.5, -0.25, 0 and 0.25; the weights run from -0.375 to 0.375 in steps of
      // 0.125, so each product is a multiple of 1/32 and sums exactly.
      u->act = 0.25f * (float)(fi % 4) - 0.5f;
      for (RecvCons* cg : u->recv)
        for (int i = 0; i < cg->size; ++i) cg->Cn(i, BaseCons::WT, net) = 0.125f * (float)(k++ % 7 - 3);
    }
    net->Compute_Netin();
    std::vector<float> recv;
    for (int fi = 1; fi < s.n_flat(); ++fi) recv.push_back(net->UnFmIdx(fi)->net);
    // Overwrites the first result, so a Send_Netin that left net untouched could not pass.
    for (int fi = 1; fi < s.n_flat(); ++fi) net->UnFmIdx(fi)->net = 99.0f;
    net->Send_Netin();
    for (int fi = 1; fi < s.n_flat(); ++fi) EXPECT_EQ(net->UnFmIdx(fi)->net, recv[fi - 1]) << fi;
    EXPECT_NE(s.out->units.Leaf(0)->net, 0.0f);   // the values are not trivially zero
    net->Compute_Act();
    // Activation equals net input for the units of this net, hence the same reference values.
    for (int fi = 1; fi < s.n_flat(); ++fi) EXPECT_EQ(net->UnFmIdx(fi)->act, recv[fi - 1]) << fi;
  }
}

// In small batches an update is due when the trial is a multiple of the effective size: with 5,
// trial 10 is due and 7 is not; a size of 0 acts as 1, so 7 is due.
TEST(ComputeSteps, WeightUpdateTest) {
  struct Case { Network::TrainMode mode; Network::WtUpdate upd; int batch_n; int trial; bool due; };
  const Case cases[] = {
      {Network::TRAIN, Network::ON_LINE, 5, 7, true},
      {Network::TRAIN, Network::SMALL_BATCH, 5, 10, true},
      {Network::TRAIN, Network::SMALL_BATCH, 5, 7, false},
      {Network::TRAIN, Network::SMALL_BATCH, 0, 7, true},    // effective size is at least 1
      {Network::TRAIN, Network::BATCH, 5, 10, false},
      {Network::TEST, Network::ON_LINE, 5, 10, false},
      {Network::TEST, Network::SMALL_BATCH, 5, 10, false},
  };
  NetFixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.upd << " n " << c.batch_n << " trial " << c.trial);
    f.net->train_mode = c.mode;
    f.net->wt_update = c.upd;
    f.net->small_batch_n = c.batch_n;
    // The network is shared by all rows, so without this call a row would be tested with an
    // earlier row's batch size.
    f.net->UpdtAfterNetMod();   // what sets the effective batch size
    EXPECT_EQ(f.net->Compute_Weights_Test(c.trial), c.due);
  }
}

TEST(ComputeSteps, DistributedMemoryCallsChangeNothing) {
  StepNet s(1, false, false);
  Network* net = s.net();
  // Nonzero, so that a call which reset or summed the statistic would show.
  net->sse = 0.5f;
  net->epoch = 3;
  std::ostringstream before, after;
  net->SaveWeights_strm(before, Network::TEXT);
  const int n_cons = net->n_cons;
  net->DMem_ShareTrialData(nullptr, 4);
  net->DMemTrialBarrier();
  net->DMem_SyncNRecvCons();
  net->DMem_DistributeUnits();
  net->SaveWeights_strm(after, Network::TEXT);
  EXPECT_EQ(before.str(), after.str());
  EXPECT_EQ(net->n_cons, n_cons);
  EXPECT_EQ(net->sse, 0.5f);
  EXPECT_EQ(net->units_flat.size, s.n_flat());
}
