// Checked and bulk access to one group's connection values, and the whole-group weight
// operations, in both ownership arrangements: the pointing side must reach the owner's
// values and the owner's range checks.

#include "cons_fixture.h"

#include "ConSpec.h"
#include "Random.h"
#include "SimpleMathSpec.h"
#include "float_Array.h"
#include "float_Matrix.h"
#include "taMsgSink.h"

#include <functional>

namespace {

// counts the post-initialisations the bulk setters ask for
class CountingConSpec : public ConSpec {
 public:
  // Starts at zero and is not reset, so a test reads the total over the whole life of the spec.
  int n_post = 0;
  // Counts the call and does not forward to the base class, so a count is the sole effect of a
  // post-initialisation under this spec.
  void Init_Weights_post(BaseCons* cg, Unit* ru, Network* net) override { ++n_post; }
  TA_BASEFUNS_NOCOPY(CountingConSpec, ConSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

}  // namespace

TA_TYPE_REG(CountingConSpec, ConSpec, "connection spec that counts post-initialisations", "") {}

namespace {

// out(0) receives from in(0..n-1) with weights 0.1, 0.2, ...
class ConsValues : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the arrangement: true lets the sending side own the values, false the
  // receiving side. The net has five senders, In(0) to In(4), and two receivers, of which Out(1)
  // stays unconnected unless a test connects it.
  ConsNet cn{GetParam(), 5, 2};
  Network* net() { return cn.net; }
  Unit* ru() { return cn.Out(0); }
  // Looked up through the projection's index on each call, so no group pointer is kept between
  // steps of a test. The group exists only once SetUp has run Alloc.
  RecvCons* rg() { return ru()->recv.FastEl(cn.prjn->recv_idx); }
  SendCons* sg(int s) { return cn.In(s)->send.FastEl(cn.prjn->send_idx); }

  void SetUp() override {
    cn.Alloc(cn.prjn, cn.out, cn.in);
    // Connecting in sender order makes index i of rg() belong to In(i), with weight 0.1 * (i + 1);
    // In(2) gets 0.3. The tests below rely on this match of connection index and sender number.
    for (int s = 0; s < 5; ++s) ru()->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 0.1f * (s + 1));
    // A fatal failure here makes the framework skip the test body, so the tests can index
    // connections 0 to 4 without checking first.
    ASSERT_EQ(rg()->size, 5);
  }
  // Returns a snapshot by value in the receiver's order. Cn is given the net so that the read also
  // works when rg() is the pointing side, and the current size is used, so the result shrinks
  // after a prune.
  std::vector<float> Wts() {
    std::vector<float> w;
    for (int i = 0; i < rg()->size; ++i) w.push_back(rg()->Cn(i, BaseCons::WT, net()));
    return w;
  }
};

TEST_P(ConsValues, SafeCnReachesTheOwnerFromEitherSide) {
  EXPECT_FLOAT_EQ(rg()->SafeCn(2, BaseCons::WT), 0.3f);
  // each sender holds one connection to ru; the same storage seen from both sides
  float& from_send = sg(2)->SafeCn(0, BaseCons::WT);
  // Addresses are compared, not values: two separate copies holding 0.3 would pass a value check
  // but not this one.
  EXPECT_EQ(&from_send, &rg()->SafeCn(2, BaseCons::WT));
  from_send = 0.75f;
  EXPECT_FLOAT_EQ(rg()->Cn(2, BaseCons::WT, net()), 0.75f);
  EXPECT_FLOAT_EQ(sg(2)->Cn(0, BaseCons::WT, net()), 0.75f);
  // by name: the same reference as by number
  EXPECT_EQ(&rg()->SafeCnName(0, "wt"), &rg()->SafeCn(0, BaseCons::WT));
  // The index differs by side: connection 0 of In(1) is connection 1 of the receiver.
  EXPECT_EQ(&sg(1)->SafeCnName(0, "dwt"), &rg()->SafeCn(1, BaseCons::DWT));
  EXPECT_EQ(rg()->SafeUn(3), cn.In(3));
  EXPECT_EQ(sg(3)->SafeUn(0), ru());
}

TEST_P(ConsValues, CheckedAccessRefusesBadIndicesAndNames) {
  // Variables are numbered from 0, so the member count itself is the first number out of range.
  const int nv = rg()->con_type->MemberCount();
  struct Case {
    const char* what;
    // Reads are judged by the address of null_rval, since a valid connection may hold the same
    // value as the scratch one; the setters are judged by their false return.
    std::function<bool(BaseCons*)> call;   // true when the call reported failure
    const char* method;
    taString msg;
  } cases[] = {
      {"SafeCn idx=size", [](BaseCons* g) { return &g->SafeCn(g->size, 0) == &BaseCons::null_rval; }, "SafeCn",
       "index out of range: 5 size: 5"},
      {"SafeCn idx<0", [](BaseCons* g) { return &g->SafeCn(-1, 0) == &BaseCons::null_rval; }, "SafeCn",
       "index out of range: -1 size: 5"},
      {"SafeCn var=N", [nv](BaseCons* g) { return &g->SafeCn(0, nv) == &BaseCons::null_rval; }, "SafeCn",
       taString("variable number out of range: ") + taString(nv) + " number of variables: " + taString(nv)},
      {"SafeCnName", [](BaseCons* g) { return &g->SafeCnName(0, "nope") == &BaseCons::null_rval; }, "SafeCnName",
       "variable named: nope not found in connection of type: Connection"},
      {"SafeUn", [](BaseCons* g) { return g->SafeUn(7) == nullptr; }, "SafeUn", "index out of range: 7 size: 5"},
      {"SetCnVal idx", [](BaseCons* g) { return !g->SetCnVal(9.0f, 5, 0); }, "SetCnVal",
       "index out of range: 5 size: 5"},
      {"SetCnVal var", [nv](BaseCons* g) { return !g->SetCnVal(9.0f, 0, nv); }, "SetCnVal",
       "variable number out of range:"},
      {"SetCnValName", [](BaseCons* g) { return !g->SetCnValName(9.0f, 0, "nope"); }, "SetCnValName",
       "variable named: nope not found in connection of type: Connection"},
  };
  // Taken before the refused calls, among them three that try to write 9.0, so that the comparison
  // after the loop shows that none of them reached a weight.
  const std::vector<float> before = Wts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so the count of exactly one error belongs to this call alone.
    taMsgCapture cap;
    EXPECT_TRUE(c.call(rg()));
    ASSERT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains(c.msg)) << cap.Last();
    EXPECT_TRUE(cap.Last().contains(c.method)) << cap.Last();
  }
  EXPECT_EQ(Wts(), before);
  // a pointing group's index is checked against its own size first, then the owner's
  taMsgCapture cap;
  // Index 1 would be valid in the receiver's group of five, so the reported size of 1 shows that
  // the sender's own size was used.
  EXPECT_EQ(&sg(0)->SafeCn(1, 0), &BaseCons::null_rval);
  EXPECT_TRUE(cap.Last().contains("index out of range: 1 size: 1")) << cap.Last();
  // writing through a failed access touches only the scratch value, which the next failure
  // clears again
  rg()->SafeCn(99, 0) = 42.0f;
  EXPECT_EQ(Wts(), before);
  // Reads 0 and not the 42 written above, because the failed access resets the scratch value
  // before handing it out again.
  EXPECT_FLOAT_EQ(rg()->SafeCn(99, 0), 0.0f);
}

TEST_P(ConsValues, SetCnValWritesTheSharedValue) {
  // The write goes in through the sender and is read back through the receiver; the next pair goes
  // the other way. One of the two directions therefore starts at the pointing side in either
  // arrangement.
  EXPECT_TRUE(sg(4)->SetCnVal(-0.5f, 0, BaseCons::WT));
  EXPECT_FLOAT_EQ(rg()->Cn(4, BaseCons::WT, net()), -0.5f);
  EXPECT_TRUE(rg()->SetCnValName(0.25f, 1, "dwt"));
  EXPECT_FLOAT_EQ(sg(1)->Cn(0, BaseCons::DWT, net()), 0.25f);
}

TEST_P(ConsValues, BulkCopiesInConnectionOrder) {
  float_Array ary;
  EXPECT_TRUE(rg()->ConValuesToArray(ary, "wt"));
  EXPECT_TRUE(rg()->ConValuesToArray(ary, "wt"));   // appends, no clearing
  ASSERT_EQ(ary.size, 10);
  // The second copy follows the first, so the expected weight repeats with period 5: element 7 is
  // 0.1 * (7 % 5 + 1) = 0.3.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(ary.FastEl(i), 0.1f * (i % 5 + 1));

  float_Matrix mat;
  // Two dimensions of 3 by 2 give 6 cells, one more than the connections, and the fill of -1 shows
  // whether that last cell is written.
  mat.SetGeom(2, 3, 2);
  mat.InitVals(-1.0f);
  EXPECT_TRUE(rg()->ConValuesToMatrix(mat, "wt"));
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(mat.FastEl_Flat(i), 0.1f * (i + 1));
  EXPECT_FLOAT_EQ(mat.FastEl_Flat(5), -1.0f);   // beyond size: unchanged

  // 3 values onto 5 connections: 0..2 set, 3 and 4 kept
  float_Array three;
  three.Add(1.0f);
  three.Add(2.0f);
  three.Add(3.0f);
  EXPECT_TRUE(rg()->ConValuesFromArray(three, "wt"));
  EXPECT_EQ(Wts(), (std::vector<float>{1.0f, 2.0f, 3.0f, 0.4f, 0.5f}));
  // from the pointing side: the sender's one connection
  float_Matrix one;
  one.SetGeom(1, 4);
  one.InitVals(7.0f);
  // The matrix offers four values but this sender has one connection, so a single 7.0 is used. The
  // zero checked at connection 3 shows that the copy did not spill over to the receiver's other
  // connections.
  EXPECT_TRUE(sg(4)->ConValuesFromMatrix(one, "dwt"));
  EXPECT_FLOAT_EQ(rg()->Cn(4, BaseCons::DWT, net()), 7.0f);
  EXPECT_FLOAT_EQ(rg()->Cn(3, BaseCons::DWT, net()), 0.0f);
  float_Array from_send;
  EXPECT_TRUE(sg(1)->ConValuesToArray(from_send, "wt"));
  ASSERT_EQ(from_send.size, 1);
  // 2.0 is the second of the three values set through the receiver above, now read from In(1).
  EXPECT_FLOAT_EQ(from_send.FastEl(0), 2.0f);
}

TEST_P(ConsValues, BulkCopiesRefuseUnknownOrNonFloatVariablesAndSmallMatrices) {
  float_Array ary;
  float_Matrix mat;
  // Ten cells are enough for five connections, so the refusal below can come only from the
  // variable name.
  mat.SetGeom(1, 10);
  taMsgCapture cap;
  EXPECT_FALSE(rg()->ConValuesToArray(ary, "nope"));
  EXPECT_TRUE(cap.Last().contains("Variable: nope not found or not a float on units of type: Connection"));
  EXPECT_TRUE(cap.Last().contains("ConValuesToArray"));
  EXPECT_FALSE(rg()->ConValuesFromMatrix(mat, "nope"));
  EXPECT_TRUE(cap.Last().contains("ConValuesFromMatrix"));
  // Unknown variables are reported as warnings here, whereas SafeCnName and SetCnValName report
  // them as errors.
  EXPECT_EQ(cap.warnings(), 2);
  EXPECT_EQ(ary.size, 0);

  float_Matrix four;
  // One cell short of the five connections. The copy is refused as a whole and leaves the cells at
  // -1, unlike a short source array, whose values are used as far as they go.
  four.SetGeom(1, 4);
  four.InitVals(-1.0f);
  EXPECT_FALSE(rg()->ConValuesToMatrix(four, "wt"));
  EXPECT_TRUE(cap.Last().contains("matrix size too small"));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(four.FastEl_Flat(i), -1.0f);
  EXPECT_EQ(cap.errors(), 0);
}

TEST_P(ConsValues, BulkSettersLetTheSpecFollowTheValues) {
  CountingConSpec* cs = new CountingConSpec;
  // The test's own reference keeps the counter alive until unRefDone at the end, also after the
  // group has gone back to its old spec.
  taBase::Ref(cs);
  ConSpec* old = rg()->GetConSpec();
  rg()->SetConSpec(cs);
  float_Array ary;
  ary.Add(0.9f);
  float_Matrix mat;
  mat.SetGeom(1, 1);
  EXPECT_TRUE(rg()->ConValuesFromArray(ary, "wt"));
  EXPECT_TRUE(rg()->ConValuesFromMatrix(mat, "wt"));
  EXPECT_TRUE(rg()->ConValuesToArray(ary, "wt"));   // reading does not post-initialise
  // One post-initialisation per setter call, not one for each of the five connections, which would
  // give 10.
  EXPECT_EQ(cs->n_post, 2);
  // The old spec goes back before the test drops its reference, so the group is not left using a
  // released spec.
  rg()->SetConSpec(old);
  taBase::unRefDone(cs);
}

TEST_P(ConsValues, GroupWithoutAHoldingUnitIsRefusedSilently) {
  // a copy sits outside any unit: an owning copy still answers by index, a pointing one
  // cannot reach its owner
  BaseCons* own = cn.send_owns() ? (BaseCons*)sg(0) : (BaseCons*)rg();
  // The opposite side from own in both arrangements; the casts give the two branches of the
  // conditional a common type.
  BaseCons* ptr = cn.send_owns() ? (BaseCons*)rg() : (BaseCons*)sg(0);
  BaseCons* own_cp = static_cast<BaseCons*>(own->Clone());
  BaseCons* ptr_cp = static_cast<BaseCons*>(ptr->Clone());
  taBase::Ref(own_cp);
  taBase::Ref(ptr_cp);
  taMsgCapture cap;
  EXPECT_FLOAT_EQ(own_cp->SafeCn(0, BaseCons::WT), own->OwnCn(0, BaseCons::WT));
  EXPECT_EQ(&ptr_cp->SafeCn(0, BaseCons::WT), &BaseCons::null_rval);
  EXPECT_EQ(own_cp->SafeUn(0), nullptr);
  // Even the owning copy, which can be read by index, refuses the write and finds no unit for its
  // connection.
  EXPECT_FALSE(own_cp->SetCnVal(1.0f, 0, BaseCons::WT));
  EXPECT_FALSE(ptr_cp->SetCnVal(1.0f, 0, BaseCons::WT));
  float_Array ary;
  EXPECT_FALSE(ptr_cp->ConValuesToArray(ary, "wt"));
  EXPECT_EQ(ary.size, 0);
  // Counts messages of any kind, so these refusals show up in the return values alone, unlike a
  // bad index, which is reported.
  EXPECT_EQ(cap.msgs.size(), 0u);
  taBase::unRefDone(own_cp);
  taBase::unRefDone(ptr_cp);
}

TEST_P(ConsValues, ScriptFormsTakeObjectsByPointer) {
  // The methods are found by name in the type information and called with Variant arguments, so
  // these calls test the registered forms and not the C++ signatures.
  TypeDef* td = rg()->GetTypeDef();
  const MethodDef* to_ary = td->FindMethodName("ConValuesToArray");
  ASSERT_NE(to_ary, nullptr);
  EXPECT_EQ(to_ary->arg_names, (std::vector<taString>{"ary", "variable"}));
  float_Array ary;
  EXPECT_TRUE(to_ary->Call(sg(3), {Variant((taBase*)&ary), Variant(taString("wt"))}).toBool());
  ASSERT_EQ(ary.size, 1);
  EXPECT_FLOAT_EQ(ary.FastEl(0), 0.4f);
  const MethodDef* safe_cn = td->FindMethodName("SafeCn");
  ASSERT_NE(safe_cn, nullptr);
  EXPECT_FLOAT_EQ(safe_cn->Call(rg(), {Variant(1), Variant(0)}).toFloat(), 0.2f);
  const MethodDef* set_cn = td->FindMethodName("SetCnValName");
  ASSERT_NE(set_cn, nullptr);
  EXPECT_TRUE(set_cn->Call(sg(0), {Variant(0.6f), Variant(0), Variant(taString("wt"))}).toBool());
  EXPECT_FLOAT_EQ(rg()->Cn(0, BaseCons::WT, net()), 0.6f);
  taMsgCapture cap;
  // A null object is answered with one error, and the weight keeps the 0.6 set just before.
  td->FindMethodName("TransformWeights")->Call(rg(), {Variant((taBase*)nullptr)});
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_FLOAT_EQ(rg()->Cn(0, BaseCons::WT, net()), 0.6f);
}

// ---------------------------------------------------------------- whole-group operations

TEST_P(ConsValues, TransformNoiseAndCopyReachTheOwner) {
  SimpleMathSpec dbl;
  dbl.opr = SimpleMathSpec::MUL;
  dbl.arg = 2.0;
  sg(0)->TransformWeights(dbl);   // the sender's one connection
  // Only connection 0 doubles, 0.1 to 0.2, because the call went through In(0). The next call, on
  // the receiver's group, doubles all five.
  EXPECT_EQ(Wts(), (std::vector<float>{0.2f, 0.2f, 0.3f, 0.4f, 0.5f}));
  rg()->TransformWeights(dbl);
  EXPECT_EQ(Wts(), (std::vector<float>{0.4f, 0.4f, 0.6f, 0.8f, 1.0f}));

  Random noise;
  noise.type = Random::NONE;   // a draw of exactly mean
  noise.mean = 1.0;
  rg()->AddNoiseToWeights(noise);
  // With the draw fixed at 1, the sum is exact enough to check: 0.4 + 1 = 1.4 for the first weight
  // and 1.0 + 1 = 2.0 for the last.
  EXPECT_NEAR(Wts()[0], 1.4f, 1e-6);
  EXPECT_NEAR(Wts()[4], 2.0f, 1e-6);

  // out(1) has 2 connections: copying from ru's group copies the first two weights only
  Unit* r1 = cn.Out(1);
  // Starting weights of 0 make sure that a 1.4 found later came from the copy.
  r1->ConnectFrom(cn.In(0), cn.prjn, false, false, true, 0.0f);
  r1->ConnectFrom(cn.In(1), cn.prjn, false, false, true, 0.0f);
  RecvCons* g1 = r1->recv.FastEl(cn.prjn->recv_idx);
  g1->Copy_Weights(rg(), net());
  EXPECT_NEAR(g1->Cn(0, BaseCons::WT, net()), 1.4f, 1e-6);
  EXPECT_NEAR(g1->Cn(1, BaseCons::WT, net()), 1.4f, 1e-6);
}

TEST_P(ConsValues, PruneRemovesMatchingConnectionsOnBothSides) {
  // weights 0.05, 0.2, 0.01 on the first three; the rest above the cut
  rg()->SetCnVal(0.05f, 0, BaseCons::WT);
  rg()->SetCnVal(0.2f, 1, BaseCons::WT);
  rg()->SetCnVal(0.01f, 2, BaseCons::WT);
  // Left at its defaults, so the weights meet the cut as they stand: 0.05 and 0.01 are below 0.1
  // and go, while 0.2, 0.4 and 0.5 stay.
  SimpleMathSpec none;
  EXPECT_EQ(rg()->PruneCons(ru(), none, Relation::LESSTHAN, 0.1f), 2);
  EXPECT_EQ(Wts(), (std::vector<float>{0.2f, 0.4f, 0.5f}));
  // The group closes up after a removal, so index 0 now belongs to In(1) and the earlier match of
  // index and sender number no longer holds.
  EXPECT_EQ(rg()->SafeUn(0), cn.In(1));
  EXPECT_EQ(sg(0)->size, 0);
  EXPECT_EQ(sg(2)->size, 0);
  EXPECT_TRUE(ConsConsistent(net()));
  // from the sending side: un is the sender
  EXPECT_EQ(sg(4)->PruneCons(cn.In(4), none, Relation::GREATERTHAN, 0.45f), 1);
  // In(4) held the 0.5, which lies above 0.45. The sender's call judges its own connection and
  // leaves the receiver's others alone.
  EXPECT_EQ(Wts(), (std::vector<float>{0.2f, 0.4f}));
  EXPECT_TRUE(ConsConsistent(net()));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Arrangements, ConsValues, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SendOwns" : "RecvOwns"; });

namespace {

// Lesioning counts on bigger groups: one receiver with n senders.
struct LesionCase {
  int n;
  float p;
  // When true, the number removed is fixed by n * p, cut down to a whole number; when false, it
  // depends on random draws, so 20 connections at 0.5 have no fixed count.
  bool permute;
  int expect;   // -1: any count
};

// Both arrangements are combined with the eight lesion cases, giving 16 runs.
class ConsLesion : public ::testing::TestWithParam<std::tuple<bool, LesionCase>> {};

TEST_P(ConsLesion, RemovesTheTruncatedShareAndKeepsBothSidesConsistent) {
  const auto [send_owns, c] = GetParam();
  ConsNet cn(send_owns, c.n, 1);
  cn.Alloc(cn.prjn, cn.out, cn.in);
  Unit* ru = cn.Out(0);
  for (int s = 0; s < c.n; ++s) ru->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 0.5f);
  RecvCons* rg = ru->recv.FastEl(cn.prjn->recv_idx);
  taMsgCapture cap;
  const int n = rg->LesionCons(ru, c.p, c.permute);
  if (c.expect >= 0) {
    EXPECT_EQ(n, c.expect);
  }
  // Ties the returned count to what is left in the group, so the case without an expected count is
  // checked as well.
  EXPECT_EQ(rg->size, c.n - n);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_TRUE(ConsConsistent(cn.net));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsLesion,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(LesionCase{10, 0.25f, true, 2},    // 2.5 truncated
                                         LesionCase{3, 0.25f, true, 0},     // 0.75 truncated
                                         LesionCase{4, 1.0f, true, 4},
                                         LesionCase{4, 3.0f, true, 4},      // beyond 1: all, no overrun
                                         LesionCase{4, -1.0f, true, 0},     // below 0: none
                                         LesionCase{6, 1.0f, false, 6},     // every draw <= 1
                                         LesionCase{6, -0.5f, false, 0},
                                         LesionCase{20, 0.5f, false, -1})));

}  // namespace
