// Connecting, removing and shifting partners, in both ownership arrangements: the same
// tests run with the receiving groups owning the values and with the senders owning them.

#include "cons_fixture.h"

#include "ConSpec.h"
#include "taMsgSink.h"

// Checks that a connection between a receiving and a sending unit keeps its two groups in step,
// whichever of them stores the values. Each test gives the groups of one projection their room
// through the fixture, connects units, then reads values and indices back. For each connection the
// owning group holds the values, and the pointing group holds the index of that connection within
// its owner. A removal on the owning side therefore has to renumber indices kept by other units,
// and ConsConsistent checks the network after such steps. The suite runs twice, once for each
// ownership arrangement.
TA_TYPE_REG(SendOwnRecvCons, RecvCons, "receiving group pointing into sender-owned values", "") {}
TA_TYPE_REG(SendOwnSendCons, SendCons, "sending group owning the values", "") {}
TA_TYPE_REG(SendOwnNetwork, Network, "network whose senders own the connection values", "") {}

namespace {

class ConsConnect : public ::testing::TestWithParam<bool> {
 protected:
  // True means that the sending groups own the values, false that the receiving groups do.
  ConsNet cn{GetParam()};
  Network* net() { return cn.net; }
  // the group that owns prjn's values on the pair (ru, su), and the index sought there
  BaseCons* Owner(Unit* ru, Unit* su) {
    // The two group types are siblings, so the conditional operator finds no common pointer type
    // unless both arms are cast to the base.
    return cn.send_owns() ? (BaseCons*)su->send.FindPrjn(cn.prjn) : (BaseCons*)ru->recv.FindPrjn(cn.prjn);
  }
};

TEST_P(ConsConnect, GroupKindsFollowTheArrangement) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  RecvCons* rg = cn.Out(0)->recv.FastEl(0);
  SendCons* sg = cn.In(0)->send.FastEl(0);
  EXPECT_TRUE(rg->IsRecv());
  EXPECT_TRUE(sg->IsSend());
  EXPECT_EQ(rg->OwnCons(), !cn.send_owns());
  // Exactly one group of a pair owns, so this must be the opposite of the receiver's answer under
  // either parameter.
  EXPECT_EQ(sg->OwnCons(), cn.send_owns());
  EXPECT_EQ(rg->GetTypeDef(), cn.prjn->recvcons_type);
  EXPECT_EQ(rg->GetConSpec(), cn.prjn->GetConSpec());
  // The equality above would also hold for two null specs, so the pointer is checked on its own.
  ASSERT_NE(rg->GetConSpec(), nullptr);
}

TEST_P(ConsConnect, ConnectMakesBothSidesAndReturnsTheOwningIndex) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  Unit* ru = cn.Out(1);
  for (int s = 0; s < 3; ++s) {
    // The last argument is the starting weight. The senders get 0.1, 0.2 and 0.3, so a value read
    // through a wrong index shows up as a wrong number.
    int con = ru->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 0.1f * (s + 1));
    // one receiver, three senders: the receiver's index grows, each sender's is 0
    EXPECT_EQ(con, cn.send_owns() ? 0 : s);
  }
  EXPECT_EQ(ru->n_recv_cons, 3);
  RecvCons* rg = ru->recv.FastEl(cn.prjn->recv_idx);
  // Each group stores the position of its counterpart in the partner unit's list: the receiver
  // holds send_idx, and the senders below hold recv_idx.
  EXPECT_EQ(rg->other_idx, cn.prjn->send_idx);
  for (int s = 0; s < 3; ++s) {
    SendCons* sg = cn.In(s)->send.FastEl(cn.prjn->send_idx);
    EXPECT_EQ(sg->other_idx, cn.prjn->recv_idx);
    EXPECT_EQ(sg->size, 1);
    EXPECT_EQ(sg->Un(0, net()), ru);
    EXPECT_EQ(rg->Un(s, net()), cn.In(s));
    // the value reads the same from either side
    EXPECT_FLOAT_EQ(rg->Cn(s, BaseCons::WT, net()), 0.1f * (s + 1));
    EXPECT_FLOAT_EQ(sg->Cn(0, BaseCons::WT, net()), 0.1f * (s + 1));
    EXPECT_FLOAT_EQ(rg->SafeFastCn(s, BaseCons::WT, net()), 0.1f * (s + 1));
    EXPECT_EQ(rg->GetPrjnSendCons(cn.In(s)), sg);
    EXPECT_EQ(sg->GetPrjnRecvCons(ru), rg);
  }
  EXPECT_TRUE(ConsConsistent(net()));
}

TEST_P(ConsConnect, FullPartnerLeavesBothGroupsAsTheyWere) {
  // Capture has to begin before the failing call so that its error can be counted.
  taMsgCapture cap;
  cn.Alloc(cn.prjn, cn.out, cn.in);
  Unit* ru = cn.Out(0);
  Unit* su = cn.In(0);
  // give the pointing side of this pair no room
  BaseCons* ptr_side = cn.send_owns() ? (BaseCons*)ru->recv.FastEl(0) : (BaseCons*)su->send.FastEl(0);
  ptr_side->AllocCons(0);
  // a successful connection elsewhere first, so the room error is armed
  ASSERT_GE(cn.Out(1)->ConnectFrom(cn.In(1), cn.prjn), 0);
  // The owning side still has room, so its half of the connection could be made. A result of -1
  // with both sizes at 0 shows that no half connection stays behind.
  EXPECT_EQ(ru->ConnectFrom(su, cn.prjn), -1);
  EXPECT_EQ(ru->recv.FastEl(0)->size, 0);
  EXPECT_EQ(su->send.FastEl(0)->size, 0);
  EXPECT_EQ(ru->n_recv_cons, 0);
  EXPECT_EQ(cap.errors(), 1);
  // The name in the message shows that the refusal came from the pointing side, the one left
  // without room.
  EXPECT_TRUE(cap.Contains("ConnectUnPtrCn"));
  EXPECT_TRUE(ConsConsistent(net()));
}

TEST_P(ConsConnect, RemovingFromAnOwningGroupShiftsThePartners) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  // an owning group with three connections: the receiver's (receiver owns) or the
  // sender's (sender owns)
  Unit* hub = cn.send_owns() ? cn.In(0) : cn.Out(0);
  // Connections 0, 1 and 2 of the hub get weights 1, 2 and 3, and each partner has a single
  // connection back at its own index 0.
  for (int k = 0; k < 3; ++k) {
    if (cn.send_owns()) cn.Out(k)->ConnectFrom(hub, cn.prjn, false, false, true, 1.0f + k);
    else hub->ConnectFrom(cn.In(k), cn.prjn, false, false, true, 1.0f + k);
  }
  BaseCons* own = cn.send_owns() ? (BaseCons*)hub->send.FastEl(0) : (BaseCons*)hub->recv.FastEl(0);
  ASSERT_TRUE(own->OwnCons());
  ASSERT_EQ(own->size, 3);
  // The partners are fetched before anything is removed, because afterwards the same indices lead
  // to other units.
  BaseCons* p0 = own->SafeUnCons(0, net());
  BaseCons* p1 = own->SafeUnCons(1, net());
  BaseCons* p2 = own->SafeUnCons(2, net());
  EXPECT_EQ(p1->PtrCnIdx(0), 1);
  EXPECT_EQ(p2->PtrCnIdx(0), 2);

  // Removing entry 0 moves weights 2 and 3 down to positions 0 and 1. The partners' stored indices
  // must follow, from 1 to 0 and from 2 to 1, or they would read a neighbour's value.
  EXPECT_TRUE(own->RemoveConIdx(0, hub, net()));
  EXPECT_EQ(own->size, 2);
  EXPECT_FLOAT_EQ(own->OwnCn(0, BaseCons::WT), 2.0f);
  EXPECT_FLOAT_EQ(own->OwnCn(1, BaseCons::WT), 3.0f);
  EXPECT_EQ(p1->PtrCnIdx(0), 0);
  EXPECT_EQ(p2->PtrCnIdx(0), 1);
  EXPECT_EQ(p0->PtrCnIdx(0), 0);   // the removed one's partner waits for its caller
  EXPECT_EQ(p0->size, 1);

  // removing the last moves nothing
  EXPECT_TRUE(own->RemoveConIdx(1, hub, net()));
  EXPECT_EQ(p1->PtrCnIdx(0), 0);
  // One connection is left, so index 1 is just past the end and -1 is below the start; both are
  // refused.
  EXPECT_FALSE(own->RemoveConIdx(1, hub, net()));
  EXPECT_FALSE(own->RemoveConIdx(-1, hub, net()));
}

TEST_P(ConsConnect, DuplicatePairsStayConsistentThroughRemoval) {
  // duplicates need room beyond one per pair
  cn.Alloc(cn.prjn, cn.out, cn.in, 2);
  Unit* ru = cn.Out(0);
  // pattern with a duplicate pair interleaved: (in0, in1, in0, in2), plus a second
  // receiver that also takes in0 twice so the sender side has duplicates too
  ru->ConnectFrom(cn.In(0), cn.prjn, false, false, true, 1.0f);
  ru->ConnectFrom(cn.In(1), cn.prjn, false, false, true, 2.0f);
  ru->ConnectFrom(cn.In(0), cn.prjn, false, false, true, 3.0f);
  ru->ConnectFrom(cn.In(2), cn.prjn, false, false, true, 4.0f);
  // The sending group of in0 now holds four connections in the order of weights 1, 3, 5, 6, two
  // for each receiver.
  cn.Out(1)->ConnectFrom(cn.In(0), cn.prjn, false, false, true, 5.0f);
  cn.Out(1)->ConnectFrom(cn.In(0), cn.prjn, false, false, true, 6.0f);
  ASSERT_TRUE(ConsConsistent(net()));
  EXPECT_EQ(ru->recv.FastEl(0)->FindConFromIdx(cn.In(0)), 0);   // the first of the two

  // Only the first match goes. When the sender owns, its weights become 3, 5, 6: the index ru
  // keeps for its second in0 connection drops from 1 to 0, and those of the other receiver drop
  // from 2 and 3 to 1 and 2. Each shift has to find the right one of two entries with the same
  // partner.
  EXPECT_TRUE(ru->DisConnectFrom(cn.In(0), cn.prjn));
  EXPECT_TRUE(ConsConsistent(net()));
  RecvCons* rg = ru->recv.FastEl(0);
  ASSERT_EQ(rg->size, 3);
  EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::WT, net()), 2.0f);
  EXPECT_FLOAT_EQ(rg->Cn(1, BaseCons::WT, net()), 3.0f);
  EXPECT_FLOAT_EQ(rg->Cn(2, BaseCons::WT, net()), 4.0f);
  EXPECT_EQ(ru->n_recv_cons, 3);

  EXPECT_TRUE(cn.Out(1)->DisConnectFrom(cn.In(0), cn.prjn));
  EXPECT_TRUE(ConsConsistent(net()));
  // Weight 5 was the first of this receiver's pair, so 6 moves to the front.
  EXPECT_FLOAT_EQ(cn.Out(1)->recv.FastEl(0)->Cn(0, BaseCons::WT, net()), 6.0f);
  EXPECT_TRUE(ru->DisConnectFrom(cn.In(1), cn.prjn));
  EXPECT_TRUE(ConsConsistent(net()));
  EXPECT_FLOAT_EQ(rg->Cn(0, BaseCons::WT, net()), 3.0f);
  EXPECT_FLOAT_EQ(rg->Cn(1, BaseCons::WT, net()), 4.0f);
}

TEST_P(ConsConnect, DisConnectAllEmptiesBothSides) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn);
  ASSERT_TRUE(ConsConsistent(net()));
  cn.Out(1)->DisConnectAll();
  EXPECT_TRUE(ConsConsistent(net()));
  EXPECT_EQ(cn.Out(1)->recv.FastEl(0)->size, 0);
  // Emptying the group also unsets its link to the counterpart list position.
  EXPECT_EQ(cn.Out(1)->recv.FastEl(0)->other_idx, -1);
  EXPECT_EQ(cn.Out(1)->n_recv_cons, 0);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(cn.In(s)->send.FastEl(0)->size, 2);
  cn.In(2)->DisConnectAll();
  EXPECT_TRUE(ConsConsistent(net()));
  EXPECT_EQ(cn.Out(0)->recv.FastEl(0)->size, 2);
  EXPECT_EQ(cn.Out(0)->recv.FastEl(0)->FindConFromIdx(cn.In(2)), -1);
  net()->CountRecvCons();
  // Nine connections less three for out1 leave six, and in2 still had two of those, which leaves
  // four.
  EXPECT_EQ(net()->n_cons, 4);
}

TEST_P(ConsConnect, NetInputIsTheSameFromEitherSide) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 0.5f * (r + 1) - 0.25f * s);
  const float acts[3] = {1.0f, 0.5f, -2.0f};
  for (int s = 0; s < 3; ++s) cn.In(s)->act = acts[s];
  ConSpec* cs = cn.prjn->GetConSpec();
  ASSERT_NE(cs, nullptr);
  // Each sender adds its share to the same buffer, so the buffer must start from zero.
  net()->send_netin_tmp.InitVals(0.0f);
  for (int s = 0; s < 3; ++s) cs->Send_Netin(cn.In(s)->send.FastEl(0), net(), -1, cn.In(s));
  for (int r = 0; r < 3; ++r) {
    float expect = 0.0f;
    // For r = 0 the weights are 0.5, 0.25 and 0, which gives 0.5 + 0.125 + 0 = 0.625.
    for (int s = 0; s < 3; ++s) expect += (0.5f * (r + 1) - 0.25f * s) * acts[s];
    Unit* ru = cn.Out(r);
    EXPECT_FLOAT_EQ(cs->Compute_Netin(ru->recv.FastEl(0), ru, net()), expect);
    EXPECT_FLOAT_EQ(net()->send_netin_tmp.FastEl2d(ru->flat_idx, 0), expect);
  }
  // learning and the weight update write through the same values
  cn.Out(0)->act = 2.0f;
  cs->Compute_dWt(cn.Out(0)->recv.FastEl(0), cn.Out(0), net());
  cs->Compute_Weights(cn.Out(0)->recv.FastEl(0), cn.Out(0), net());
  // The weight from in2 to out0 started at 0.5 - 0.5 = 0 and changes by the product of the
  // activities, 2 * -2 = -4. Only the receiver's group was updated, so reading this from the
  // sender proves that the value is shared.
  EXPECT_FLOAT_EQ(cn.In(2)->send.FastEl(0)->Cn(0, BaseCons::WT, net()), 0.0f + 2.0f * -2.0f);
  // The weight update uses up the pending change, so a second update would not apply it again.
  EXPECT_FLOAT_EQ(cn.In(2)->send.FastEl(0)->Cn(0, BaseCons::DWT, net()), 0.0f);
}

TEST_P(ConsConnect, CopyOfAGroupKeepsItsArrangement) {
  cn.Alloc(cn.prjn, cn.out, cn.in);
  for (int s = 0; s < 3; ++s) cn.Out(0)->ConnectFrom(cn.In(s), cn.prjn, false, false, true, 1.0f + s);
  RecvCons* rg = cn.Out(0)->recv.FastEl(0);
  RecvCons* cp = static_cast<RecvCons*>(rg->Clone());
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->GetTypeDef(), rg->GetTypeDef());
  EXPECT_EQ(cp->OwnCons(), rg->OwnCons());
  EXPECT_EQ(cp->size, 3);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(cp->UnIdx(s), rg->UnIdx(s));
    // When the senders own, the copy holds no weights itself and reaches them through the network.
    EXPECT_FLOAT_EQ(cp->SafeFastCn(s, BaseCons::WT, net()), 1.0f + s);
  }
  // The clone belongs to the caller and is in no unit's list, so it is deleted here.
  delete cp;
}

// The lambda turns the parameter into a readable suffix for the test names.
INSTANTIATE_TEST_SUITE_P(Arrangements, ConsConnect, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "SendOwns" : "RecvOwns"; });

}  // namespace
