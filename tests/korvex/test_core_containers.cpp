// Containers: group leaf order, element access from the end, value arrays and seeded
// permutations.
#include <gtest/gtest.h>

#include "double_Array.h"
#include "float_Array.h"
#include "int_Array.h"
#include "MTRnd.h"
#include "NameVar_Array.h"
#include "String_Array.h"
#include "taGroup.h"
#include "taPtrList.h"
#include "taList.h"
#include "taMsgSink.h"

#include <algorithm>
#include <memory>

class CtrItem : public taNBase {
 public:
  TA_BASEFUNS_NOCOPY(CtrItem, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(CtrItem, taNBase, "a container element", "") {}

// Gives the type-name test something to make that fits a list of CtrItem without being its own
// type.
class CtrSubItem : public CtrItem {
 public:
  TA_BASEFUNS_NOCOPY(CtrSubItem, CtrItem);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(CtrSubItem, CtrItem, "a derived container element", "") {}

namespace {
// Joins the names in iteration order, so one string comparison checks both the order and the set
// of leaves.
taString leaf_names(const taGroup<CtrItem>& g) {
  taString r;
  FOREACH_LEAF(CtrItem, el, g) {
    if (!r.empty()) r += " ";
    r += el->name;
  }
  return r;
}

// a0 a1 | sub0: b0 b1 | sub0/subsub: d0 | sub1: c0
void build_nested(taGroup<CtrItem>& g) {
  g.New(1, nullptr, "a0");
  g.New(1, nullptr, "a1");
  // Both sub-groups exist before either is filled, and c0 is added before d0. Leaf order must
  // therefore follow the tree and not the order of insertion.
  taGroup<CtrItem>* sub0 = g.NewGp(1);
  taGroup<CtrItem>* sub1 = g.NewGp(1);
  sub0->New(1, nullptr, "b0");
  sub0->New(1, nullptr, "b1");
  sub1->New(1, nullptr, "c0");
  taGroup<CtrItem>* subsub = sub0->NewGp(1);
  subsub->New(1, nullptr, "d0");   // added last, deepest: its leaf count must reach the top
}
}  // namespace

TEST(CoreContainers, GroupLeavesComeInDepthFirstOrder) {
  taGroup<CtrItem> g;
  build_nested(g);
  const char* want[] = {"a0", "a1", "b0", "b1", "d0", "c0"};
  EXPECT_EQ(leaf_names(g), "a0 a1 b0 b1 d0 c0");
  ASSERT_EQ(g.leaves, 6);
  // b0, b1 and, one level further down, d0.
  EXPECT_EQ(g.SafeGp(0)->leaves, 3);
  EXPECT_EQ(g.SafeGp(0)->SafeGp(0)->super_gp, g.SafeGp(0));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(g.Leaf(i), nullptr);
    EXPECT_EQ(g.Leaf(i)->name, want[i]);
    // FindLeafEl is the inverse of Leaf over the flat index.
    EXPECT_EQ(g.FindLeafEl(g.Leaf(i)), i);
  }
  EXPECT_EQ(g.Leaf(6), nullptr);
  EXPECT_EQ(g.Leaf(-1), nullptr);
  EXPECT_EQ(g.FindLeafName("d0"), g.Leaf(4));
  EXPECT_EQ(g.size, 2);   // its own elements only

  // removing a deep leaf and a whole sub-group keeps order and counts
  EXPECT_TRUE(g.RemoveLeafIdx(4));
  EXPECT_EQ(leaf_names(g), "a0 a1 b0 b1 c0");
  EXPECT_EQ(g.leaves, 5);
  // Takes sub0 with its remaining leaves b0 and b1, so 5 leaves become 3.
  EXPECT_TRUE(g.RemoveGpIdx(0));
  EXPECT_EQ(leaf_names(g), "a0 a1 c0");
  ASSERT_EQ(g.leaves, 3);
  ASSERT_NE(g.Leaf(2), nullptr);
  // c0 moved from flat index 5 to 2; a lookup still counting the removed leaves would miss it.
  EXPECT_EQ(g.Leaf(2)->name, "c0");
}

TEST(CoreContainers, GroupCloneKeepsLeavesAndLinks) {
  taGroup<CtrItem> g;
  build_nested(g);
  std::unique_ptr<taBase> cb(g.Clone());
  auto* c = static_cast<taGroup<CtrItem>*>(cb.get());
  EXPECT_EQ(leaf_names(*c), "a0 a1 b0 b1 d0 c0");
  EXPECT_EQ(c->leaves, 6);
  EXPECT_EQ(c->SafeGp(0)->super_gp, c);
  // The parent links must point into the clone. The count of the leaf added below climbs through
  // them, and a link back to the original would change g.leaves instead.
  EXPECT_EQ(c->SafeGp(0)->SafeGp(0)->super_gp, c->SafeGp(0));
  EXPECT_NE(c->Leaf(4), g.Leaf(4));
  // a leaf added to the clone's deepest group counts at the clone's top only
  c->SafeGp(0)->SafeGp(0)->New(1, nullptr, "e0");
  EXPECT_EQ(c->leaves, 7);
  EXPECT_EQ(g.leaves, 6);
  EXPECT_EQ(leaf_names(*c), "a0 a1 b0 b1 d0 e0 c0");
}

TEST(CoreContainers, SafeElCountsFromTheEndAndIsNullPastEitherEnd) {
  taList<CtrItem> l;
  EXPECT_EQ(l.SafeEl(0), nullptr);
  EXPECT_EQ(l.SafeEl(-1), nullptr);
  EXPECT_EQ(l.Peek(), nullptr);
  l.New(3);
  taPtrList<CtrItem> pl;
  // pl refers to the same three elements that l owns. Being declared later, it is destroyed first,
  // while they still exist.
  for (CtrItem* e : l) pl.Link(e);
  taGroup<CtrItem> g;
  g.New(3);
  struct Case { int idx; int want; };   // want -1: null
  // A negative index counts from the end: with three elements -1 is index 2, -3 is index 0, and -4
  // is already past the front.
  for (Case c : {Case{-1, 2}, Case{-3, 0}, Case{-4, -1}, Case{0, 0}, Case{2, 2}, Case{3, -1}, Case{100, -1},
                 Case{-100, -1}}) {
    SCOPED_TRACE(c.idx);
    EXPECT_EQ(l.SafeEl(c.idx), c.want < 0 ? nullptr : l.FastEl(c.want));
    EXPECT_EQ(pl.SafeEl(c.idx), c.want < 0 ? nullptr : pl.FastEl(c.want));
    EXPECT_EQ(g.SafeEl(c.idx), c.want < 0 ? nullptr : g.FastEl(c.want));
  }
  EXPECT_EQ(l.Peek(), l.FastEl(2));

  int_Array a;
  a.FmDelimString("5 6 7");
  EXPECT_EQ(a.SafeEl(-1), 7);
  EXPECT_EQ(a.SafeEl(-3), 5);
  // A value array has no null to return, so reading past either end gives 0.
  EXPECT_EQ(a.SafeEl(-4), 0);
  EXPECT_EQ(a.SafeEl(3), 0);
}

TEST(CoreContainers, ArraysFromDelimitedText) {
  int_Array a;
  // A run of spaces counts as one separator, unlike the commas further down, where an empty piece
  // between two of them is kept.
  a.FmDelimString("3 1  4 1   5");
  EXPECT_EQ(a.ToDelimString(","), "3,1,4,1,5");
  a.FmDelimString("9", " ", false);   // appends
  EXPECT_EQ(a.size, 6);
  EXPECT_EQ(a.Peek(), 9);

  String_Array s;
  s.FmDelimString("a,,b c", ",");
  ASSERT_EQ(s.size, 3);
  EXPECT_EQ(s[1], "");
  EXPECT_EQ(s[2], "b c");

  double_Array d;
  d.FmDelimString("0.1 2.5e3 -7");
  ASSERT_EQ(d.size, 3);
  EXPECT_DOUBLE_EQ(d[0], 0.1);
  EXPECT_DOUBLE_EQ(d[1], 2500.0);
  EXPECT_DOUBLE_EQ(d[2], -7.0);

  // the text form reads back
  String_Array s2;
  // The empty middle string is the delicate part: dropping it would leave two elements instead of
  // three.
  ASSERT_TRUE(s2.SetValStr(s.GetValStr()));
  EXPECT_EQ(s2.ToDelimString("|"), "a||b c");
}

TEST(CoreContainers, FillSeqAndAddUnique) {
  int_Array a;
  a.SetSize(4);
  // Start 10, step 2, over the size set beforehand: 10, 12, 14, 16.
  a.FillSeq(10, 2);
  EXPECT_EQ(a.ToDelimString(), "10 12 14 16");
  // Sets the size too, shrinking the array from four elements to three.
  a.FillSeqN(3);
  EXPECT_EQ(a.ToDelimString(), "0 1 2");
  EXPECT_FALSE(a.AddUnique(1));
  EXPECT_TRUE(a.AddUnique(7));
  EXPECT_FALSE(a.AddUnique(7));
  EXPECT_EQ(a.ToDelimString(), "0 1 2 7");
  EXPECT_EQ(a.FindEl(7), 3);
  // The second argument is where the search starts; the value 1 sits at index 1, so a search from
  // 2 misses it.
  EXPECT_EQ(a.FindEl(1, 2), -1);

  float_Array f;
  f.SetSize(3);
  f.FillSeq(0.5f, 0.25f);
  EXPECT_FLOAT_EQ(f[2], 1.0f);
}

TEST(CoreContainers, PermuteIsReproducibleFromASeed) {
  auto permuted = [](uint32_t seed) {
    // Seeds on every call, since the generator is shared; otherwise a second call with 42 would
    // carry on from where the first one stopped.
    MTRnd::InitSeeds(seed);
    int_Array a;
    a.FillSeqN(20);
    a.Permute();
    return a.ToDelimString();
  };
  taString p1 = permuted(42);
  EXPECT_EQ(permuted(42), p1);
  EXPECT_NE(permuted(43), p1);
  int_Array chk;
  chk.FmDelimString(p1);
  ASSERT_EQ(chk.size, 20);
  EXPECT_NE(chk.ToDelimString(), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19");
  // Sorting back to 0..19 shows that the shuffle neither lost nor repeated a value.
  chk.Sort();
  EXPECT_EQ(chk.ToDelimString(), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19");

  // lists permute from the same generator
  auto list_order = [](uint32_t seed) {
    MTRnd::InitSeeds(seed);
    taList<CtrItem> l;
    l.New(10);
    l.Permute();
    taString r;
    for (CtrItem* e : l) r += e->name + " ";
    return r;
  };
  EXPECT_EQ(list_order(7), list_order(7));
}

TEST(CoreContainers, NameVarArraySetByNameReadByPosition) {
  NameVar_Array a;
  a.SetVal("esc", Variant(true));
  a.SetVal("lf", Variant(0.05));
  a.SetVal("esc", Variant(false));   // sets the existing pair, adds none
  // Inserted at the front, giving rt, esc, lf.
  a.Insert(NameVar("rt", Variant(7)), 0);
  ASSERT_EQ(a.size, 3);
  EXPECT_EQ(a.GetName(0), "rt");
  EXPECT_EQ(a.GetValInt("rt"), 7);
  // The second argument is the answer for a name that is not there.
  EXPECT_EQ(a.GetValInt("missing", -2), -2);
  EXPECT_FALSE(a.GetVal("esc").toBool());
  // An invalid value tells a missing name apart from one that is set to false, as esc is.
  EXPECT_FALSE(a.GetVal("missing").isValid());
  // The order becomes esc, lf, rt. Index 3 is refused below because the last position of three is
  // 2.
  EXPECT_TRUE(a.MoveIdx(0, 2));
  EXPECT_EQ(a.GetName(2), "rt");
  EXPECT_EQ(a.GetName(-1), "rt");
  EXPECT_FALSE(a.MoveIdx(0, 3));
  EXPECT_TRUE(a.RemoveName("esc"));
  EXPECT_EQ(a.FindName("esc"), -1);
  // With esc gone, lf moves to 0 and rt to 1.
  EXPECT_EQ(a.FindName("rt"), 1);
}

TEST(CoreContainers, NameVarArrayTextKeepsSeparatorsInValues) {
  NameVar_Array a;
  // The value contains the characters that the text form uses as separators, so reading it back
  // must still yield two pairs with this one intact.
  a.SetVal("cmd", Variant(taString("a=b;c")));
  a.SetVal("n", Variant(3));
  taString txt = a.GetValStr();
  NameVar_Array b;
  ASSERT_TRUE(b.SetValStr(txt)) << txt;
  ASSERT_EQ(b.size, 2);
  EXPECT_EQ(b.GetVal("cmd").toString(), "a=b;c");
  EXPECT_EQ(b.GetValInt("n"), 3);
}

TEST(CoreContainers, NewElMakesTheNamedTypeOrReportsWhyNot) {
  taList<CtrItem> l;
  // Two elements here and one by default below make the three checked next.
  EXPECT_EQ(l.NewEl_str(2, "CtrSubItem")->GetTypeDef(), CtrSubItem::StatTypeDef());
  EXPECT_EQ(l.NewEl_str()->GetTypeDef(), CtrItem::StatTypeDef()) << "no name: the list's own type";
  ASSERT_EQ(l.size, 3);
  struct Case {
    const char* type_name;
    const char* msg;
  } cases[] = {
      {"NoSuchType", "NewEl no type named NoSuchType"},
      {"int", "NewEl no type named int"},
      // the nearest of the types the list can make
      {"CtrSubItme", "NewEl no type named CtrSubItme (did you mean CtrSubItem?)"},
      {"taNBase", "NewEl type taNBase does not fit a list of CtrItem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_name);
    // A fresh capture for each case, so a message left from the previous one cannot satisfy the
    // check.
    taMsgCapture cap;
    EXPECT_EQ(l.NewEl_str(1, c.type_name), nullptr);
    EXPECT_EQ(cap.Last(2), taString(c.msg));
  }
  // The refused requests added nothing.
  EXPECT_EQ(l.size, 3);
}
