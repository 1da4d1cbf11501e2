// Replacing an object in its list by a copy of another type: values carry over, the place in
// the list stays, and bad requests are refused without touching the list.

#include <gtest/gtest.h>

#include "taList.h"
#include "taMsgSink.h"

namespace {

// A list element is swapped for a new object of a derived type, and the tests check what the new
// one takes over and when the swap is refused. Both types are registered, so that values can be
// carried over by member. After a successful swap the element must be fetched from the list again.
class RplBase : public taNBase {
 public:
  int n = 0;
  TA_SIMPLE_BASEFUNS(RplBase, taNBase);
 private:
  void Initialize() { n = 0; }
  void Destroy() {}
};

class RplDerived : public RplBase {
 public:
  float extra = 0.0f;
  TA_SIMPLE_BASEFUNS(RplDerived, RplBase);
 private:
  // The 2.5 differs from the 0.0 in the declaration, so finding it after a swap shows that
  // Initialize ran on the replacement.
  void Initialize() { extra = 2.5f; }
  void Destroy() {}
};

}  // namespace

TA_TYPE_REG(RplBase, taNBase, "replace test base", "") {
  reg.Member(&RplBase::n, "n", "", "a value");
}
TA_TYPE_REG(RplDerived, RplBase, "replace test derived", "") {
  reg.Member(&RplDerived::extra, "extra", "", "a value of the derived type");
}

TEST(CoreReplace, ReplaceByTypeKeepsValuesNameAndPlace) {
  taList<RplBase> l;
  l.New(3);
  RplBase* mid = l.FastEl(1);
  mid->n = 7;
  mid->name = "middle";
  EXPECT_TRUE(mid->ReplaceByType(RplDerived::StatTypeDef(), RplBase::StatTypeDef(), "thing"));
  ASSERT_EQ(l.size, 3);
  auto* nw = dynamic_cast<RplDerived*>(l.FastEl(1));
  ASSERT_TRUE(nw);
  EXPECT_EQ(nw->n, 7);
  EXPECT_EQ(nw->name, "middle");
  EXPECT_EQ(nw->extra, 2.5f);
  EXPECT_EQ(nw->GetOwner(), &l);
}

TEST(CoreReplace, ReplaceByTypeRefusesBadRequests) {
  taList<RplBase> l;
  RplBase* a = l.New(1);
  RplBase loose;
  taMsgCapture cap;
  EXPECT_FALSE(a->ReplaceByType(taNBase::StatTypeDef(), RplBase::StatTypeDef(), "thing"));
  EXPECT_EQ(cap.Last(2), "ChangeMyType new type must be a kind of RplBase");
  // This object lives on the stack outside any list, so there is no place to put a replacement.
  EXPECT_FALSE(loose.ReplaceByType(RplDerived::StatTypeDef(), RplBase::StatTypeDef(), "thing"));
  EXPECT_EQ(cap.Last(2), "ChangeMyType the thing must be in a group to change its type");
  EXPECT_EQ(l.FastEl(0), a);   // untouched
}
