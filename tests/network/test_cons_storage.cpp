// Connection-group storage: allocation, one-sided adds, room errors, copying and the
// checked accessors, on groups without a network.

#include <gtest/gtest.h>

#include "Connection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// another connection type, for the type changes
class StorageTestCon : public Connection {
 public:
  float extra;
  TA_SIMPLE_BASEFUNS(StorageTestCon, Connection);
 private:
  void Initialize() { extra = 0.0f; }
  void Destroy() {}
};
// The variable has to be registered because groups number a connection's values by the members of
// its type.
TA_TYPE_REG(StorageTestCon, Connection, "a connection type with one extra variable", "") {
  reg.Member(&StorageTestCon::extra, "extra", "", "an extra variable");
}

// units standing in for entries of a flat table
struct Units {
  Unit u[6];
  Units() {
    // Index 0 stands for the null unit, so ordinary connections in these tests start from u[1].
    for (int i = 0; i < 6; ++i) u[i].flat_idx = i;
  }
};

TEST(ConsStorage, NewGroupsHaveTheirKindAndTheConnectionType) {
  RecvCons rc;
  SendCons sc;
  EXPECT_TRUE(rc.OwnCons());
  EXPECT_TRUE(rc.IsRecv());
  EXPECT_FALSE(sc.OwnCons());
  EXPECT_FALSE(sc.IsRecv());
  EXPECT_EQ(rc.con_type, Connection::StatTypeDef());
  EXPECT_EQ(rc.con_type->MemberCount(), 2);
  EXPECT_EQ(rc.other_idx, -1);
  EXPECT_EQ(rc.size, 0);
  EXPECT_EQ(rc.alloc_size, 0);
  // variable numbers are the member numbers of the connection type
  EXPECT_EQ(rc.con_type->FindMemberIdx(rc.con_type->FindMemberName("wt")), BaseCons::WT);
  EXPECT_EQ(rc.con_type->FindMemberIdx(rc.con_type->FindMemberName("dwt")), BaseCons::DWT);
}

TEST(ConsStorage, AllocKeepsConnectionsOnlyForTheSameCount) {
  Units us;
  RecvCons rc;
  rc.AllocCons(3);
  ASSERT_EQ(rc.ConnectUnOwnCn(&us.u[1]), 0);
  ASSERT_EQ(rc.ConnectUnOwnCn(&us.u[2]), 1);
  rc.OwnCn(1, BaseCons::WT) = 0.5f;
  // Asking for the room the group already has leaves its two connections and their values alone.
  rc.AllocCons(3);
  EXPECT_EQ(rc.size, 2);
  EXPECT_FLOAT_EQ(rc.OwnCn(1, BaseCons::WT), 0.5f);
  EXPECT_EQ(rc.UnIdx(1), 2);

  // Any other count gives new storage and drops the connections, even when the old ones would fit.
  rc.AllocCons(4);
  EXPECT_EQ(rc.size, 0);
  EXPECT_EQ(rc.alloc_size, 4);
  EXPECT_EQ(rc.ConnectUnOwnCn(&us.u[3]), 0);
  EXPECT_FLOAT_EQ(rc.OwnCn(0, BaseCons::WT), 0.0f);   // fresh storage is zero-filled
  rc.AllocCons(0);
  EXPECT_EQ(rc.size, 0);
  EXPECT_EQ(rc.alloc_size, 0);
  rc.AllocCons(-5);   // a negative count allocates nothing
  EXPECT_EQ(rc.alloc_size, 0);
}

TEST(ConsStorage, CountingPassThenAllocFromSize) {
  // Zero covers a counting pass that found no connections.
  for (int k : {0, 4}) {
    SCOPED_TRACE(k);
    SendCons sc;
    // The counting pass raises size without any storage behind it, so no connection may be read
    // until AllocConsFmSize has turned the count into room and set size back to 0.
    for (int i = 0; i < k; ++i) sc.ConnectAllocInc();
    EXPECT_EQ(sc.size, k);
    EXPECT_EQ(sc.alloc_size, 0);
    sc.AllocConsFmSize();
    EXPECT_EQ(sc.size, 0);
    EXPECT_EQ(sc.alloc_size, k);
  }
}

TEST(ConsStorage, OneSidedAddsRefuseTheWrongKindAndTheNullUnit) {
  Units us;
  taMsgCapture cap;
  RecvCons rc;
  SendCons sc;
  rc.AllocCons(2);
  sc.AllocCons(2);
  // A pointing group has no place for values, so the owning add is refused although there is room.
  EXPECT_EQ(sc.ConnectUnOwnCn(&us.u[1]), -1);
  EXPECT_TRUE(cap.Contains("does not own cons!"));
  EXPECT_FALSE(rc.ConnectUnPtrCn(&us.u[1], 0));
  EXPECT_TRUE(cap.Contains("is not a ptr cons!"));
  EXPECT_EQ(cap.errors(), 2);

  // Clearing the capture lets the next two refusals be shown to leave no message at all.
  cap.Clear();
  EXPECT_EQ(rc.ConnectUnOwnCn(&us.u[0]), -1);               // flat_idx 0, silently
  EXPECT_FALSE(sc.ConnectUnPtrCn(&us.u[0], 0));
  EXPECT_EQ(cap.msgs.size(), 0u);
  EXPECT_EQ(rc.ConnectUnOwnCn(&us.u[0], false, true), 0);   // the bias connects to itself
  // The index 7 is stored as given: without a network there is no owner to compare it with.
  EXPECT_TRUE(sc.ConnectUnPtrCn(&us.u[3], 7));
  EXPECT_EQ(sc.PtrCnIdx(0), 7);
  EXPECT_EQ(sc.UnIdx(0), 3);
}

TEST(ConsStorage, RoomErrorIsReportedOnceUntilAnAddSucceeds) {
  Units us;
  taMsgCapture cap;
  RecvCons a, b;
  a.AllocCons(3);
  b.AllocCons(1);
  EXPECT_EQ(a.ConnectUnOwnCn(&us.u[1]), 0);
  EXPECT_EQ(a.ConnectUnOwnCn(&us.u[2]), 1);
  EXPECT_EQ(a.ConnectUnOwnCn(&us.u[3]), 2);
  // The room is three, so the fourth add fails and leaves the size as it was.
  EXPECT_EQ(a.ConnectUnOwnCn(&us.u[4]), -1);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("size already at maximum allocated of 3 this is a programmer error -- please report the bug"));
  EXPECT_EQ(a.ConnectUnOwnCn(&us.u[4]), -1);   // same operation, any group: quiet now
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(b.ConnectUnOwnCn(&us.u[4]), 0);    // a success elsewhere re-arms the report
  // The success in b re-armed the report, so the same failure in a is counted a second time.
  EXPECT_EQ(a.ConnectUnOwnCn(&us.u[4]), -1);
  EXPECT_EQ(cap.errors(), 2);

  // ignore_alloc_errs never reports but still sets the flag
  cap.Clear();
  EXPECT_EQ(b.size, 1);
  RecvCons c;
  c.AllocCons(1);
  EXPECT_EQ(c.ConnectUnOwnCn(&us.u[1]), 0);    // clears the flag
  EXPECT_EQ(b.ConnectUnOwnCn(&us.u[2], true), -1);
  // This add would normally report, but the silent failure in b has already set the shared flag.
  EXPECT_EQ(a.ConnectUnOwnCn(&us.u[2]), -1);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(a.size, 3);
}

TEST(ConsStorage, SetConTypeIsRefusedOnceAllocated) {
  taMsgCapture cap;
  RecvCons rc;
  TypeDef* other = StorageTestCon::StatTypeDef();   // any other connection type will do for the refusal
  rc.AllocCons(2);
  // Setting the type the group already has is accepted even with storage allocated, and without a
  // warning.
  EXPECT_TRUE(rc.SetConType(Connection::StatTypeDef()));
  EXPECT_EQ(cap.warnings(), 0);
  EXPECT_FALSE(rc.SetConType(other));
  EXPECT_EQ(rc.con_type, Connection::StatTypeDef());
  EXPECT_TRUE(cap.Contains(
      "BaseCons SetConType error: attempt to set new type after connections were allocated -- this is not allowed -- report bug!"));
  // Stored values are laid out by connection type, so the type may change only once the storage is
  // gone.
  rc.FreeCons();
  EXPECT_TRUE(rc.SetConType(other));
  EXPECT_EQ(rc.con_type, other);
}

TEST(ConsStorage, CopyConsCopiesAtMostTheRoomAndNeverAcrossKinds) {
  Units us;
  RecvCons src;
  src.AllocCons(4);
  for (int i = 1; i <= 4; ++i) {
    int c = src.ConnectUnOwnCn(&us.u[i]);
    // Connection i gets weight 0.25 * i and change -0.5 * i, so entry 1, made for i = 2, holds 0.5
    // and -1.
    src.OwnCn(c, BaseCons::WT) = 0.25f * i;
    src.OwnCn(c, BaseCons::DWT) = -0.5f * i;
  }
  RecvCons small;
  small.AllocCons(2);
  // Two of the four connections fit, and the copy still counts as a success.
  EXPECT_TRUE(small.CopyCons(src));
  EXPECT_EQ(small.size, 2);
  EXPECT_FLOAT_EQ(small.OwnCn(1, BaseCons::WT), 0.5f);
  EXPECT_FLOAT_EQ(small.OwnCn(1, BaseCons::DWT), -1.0f);
  EXPECT_EQ(small.UnIdx(1), 2);

  SendCons ptr;
  ptr.AllocCons(4);
  // One kind stores values and the other stores indices, so the contents cannot stand in for each
  // other and the target stays empty.
  EXPECT_FALSE(ptr.CopyCons(src));
  EXPECT_EQ(ptr.size, 0);
}

TEST(ConsStorage, CopiedGroupsKeepTheirKindAndValues) {
  Units us;
  RecvCons src;
  src.other_idx = 2;
  src.AllocCons(3);
  src.ConnectUnOwnCn(&us.u[4]);
  src.OwnCn(0, BaseCons::WT) = 0.75f;
  SendCons psrc;
  psrc.AllocCons(2);
  psrc.ConnectUnPtrCn(&us.u[5], 1);

  RecvCons cons(src);   // copy constructor: storage must be the owning kind
  EXPECT_TRUE(cons.OwnCons());
  // The copy keeps the full room of three, not just enough for the one connection in use.
  EXPECT_EQ(cons.alloc_size, 3);
  EXPECT_EQ(cons.size, 1);
  EXPECT_EQ(cons.other_idx, 2);
  EXPECT_FLOAT_EQ(cons.OwnCn(0, BaseCons::WT), 0.75f);
  // The flag marks a copy in progress and must be down again once the copy is complete.
  EXPECT_FALSE(cons.HasBaseFlag(taBase::COPYING));

  SendCons pcons(psrc);
  EXPECT_TRUE(pcons.PtrCons());
  EXPECT_EQ(pcons.PtrCnIdx(0), 1);
  EXPECT_EQ(pcons.UnIdx(0), 5);

  RecvCons assigned;
  // The target starts without room, and CopyCons fills only existing room, so the assignment has
  // to allocate before it copies.
  assigned = src;
  EXPECT_EQ(assigned.size, 1);
  EXPECT_FLOAT_EQ(assigned.OwnCn(0, BaseCons::WT), 0.75f);
  EXPECT_FALSE(assigned.HasBaseFlag(taBase::COPYING));
}

TEST(ConsStorage, FailedAccessGivesAFreshZeroEachTime) {
  Units us;
  RecvCons rc;
  rc.AllocCons(1);
  rc.ConnectUnOwnCn(&us.u[1]);
  rc.OwnCn(0, BaseCons::WT) = 2.0f;
  // Index 5 is past the single connection, yet the caller still gets a reference it can write to.
  float& bad = rc.SafeFastCn(5, BaseCons::WT, nullptr);
  bad = 123.0f;   // writing through a failed access changes nothing that matters...
  EXPECT_FLOAT_EQ(rc.SafeFastCn(-1, BaseCons::WT, nullptr), 0.0f);   // ...nor a later read
  EXPECT_FLOAT_EQ(rc.SafeFastCn(0, 9, nullptr), 0.0f);              // unknown variable
  // The write through the failed access above did not reach the real weight.
  EXPECT_FLOAT_EQ(rc.SafeFastCn(0, BaseCons::WT, nullptr), 2.0f);
  SendCons sc;   // a pointing group with no network cannot reach its owner
  sc.AllocCons(1);
  sc.ConnectUnPtrCn(&us.u[1], 0);
  EXPECT_FLOAT_EQ(sc.SafeFastCn(0, BaseCons::WT, nullptr), 0.0f);
}

TEST(ConsStorage, ChangeMyTypeIsRefused) {
  taMsgCapture cap;
  RecvCons rc;
  // The class decides whether a group owns or points, so its type cannot be switched in place.
  EXPECT_FALSE(rc.ChangeMyType(SendCons::StatTypeDef()));
  EXPECT_TRUE(cap.Contains(
      "Cannot change type of con_groups -- change type setting in projection and reconnect network instead"));
}

}  // namespace
