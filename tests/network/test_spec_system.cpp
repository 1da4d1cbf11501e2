// Spec trees: member-by-member inheritance, unique members, nested records, list members,
// sub-specs, spec groups and spec pointers.

#include <gtest/gtest.h>

#include "BaseSpec.h"
#include "BaseSpec_Group.h"
#include "BaseSubSpec.h"
#include "SpecMemberBase.h"
#include "SpecPtr.h"
#include "float_Array.h"
#include "taList.h"
#include "taMisc.h"
#include "taMsgSink.h"

// ---------------------------------------------------------------- test types

class SpecTestInner : public SpecMemberBase {
 public:
  float c;
  TA_SIMPLE_BASEFUNS(SpecTestInner, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  // Both Initialize() and Defaults_impl() go through here, so a new object and one reset by
  // Defaults() get the same 7. A field left out of this function keeps its edited value when
  // Defaults() runs.
  void Defaults_init() { c = 7.0f; }
  void Initialize() { Defaults_init(); }
  void Destroy() {}
};

class SpecTestRec : public SpecMemberBase {
 public:
  float a;              // strong default 0.5
  float b;              // weak default 1
  SpecTestInner inner;
  TA_SIMPLE_BASEFUNS(SpecTestRec, SpecMemberBase);
 protected:
  void Defaults_impl() override { Defaults_init(); }
 private:
  // Only a is reset; b is left alone on purpose, which makes it the weak field. inner is not
  // touched here either, yet DefaultsResetStrongValuesOnly expects rec.inner.c back at 7, so
  // nested records must be reached by the Defaults() call itself.
  void Defaults_init() { a = 0.5f; }
  void Initialize() {
    // Set here and not in Defaults_init(), so Defaults() leaves an edited b as it is. Moving this
    // line would turn b into a strong default and break the check for 4 in
    // DefaultsResetStrongValuesOnly.
    b = 1.0f;
    Defaults_init();
  }
  void Destroy() {}
};

class SpecTestItem : public taNBase {
 public:
  float v;
  TA_SIMPLE_BASEFUNS(SpecTestItem, taNBase);
 private:
  void Initialize() { v = 0.0f; }
  void Destroy() {}
};

class SpecTestItem_List : public taList<SpecTestItem> {
 public:
  TA_BASEFUNS_NOCOPY(SpecTestItem_List, taList<SpecTestItem>);
 private:
  void Initialize() {}
  void Destroy() {}
};

class SpecTestSub : public BaseSubSpec {
 public:
  float x;
  float y;
  TA_SIMPLE_BASEFUNS(SpecTestSub, BaseSubSpec);
 private:
  void Initialize() { x = y = 0.0f; }
  void Destroy() {}
};

class SpecTestSpec : public BaseSpec {
 public:
  float lrate;        // strong default 0.1
  int n_units;        // weak default 4
  float derived;      // READ_ONLY: 2 * lrate
  float hidden_val;   // HIDDEN
  SpecTestRec rec;
  SpecTestItem_List items;
  float_Array vals;
  SpecTestSub sub;
  TA_SIMPLE_BASEFUNS(SpecTestSpec, BaseSpec);
 protected:
  // derived is computed after the base class call, so a change that call makes to lrate is already
  // in. Each spec works out its own: a child that inherits lrate 0.3 gets 0.6, though derived
  // itself is READ_ONLY and not copied from the parent.
  void UpdateAfterEdit_impl() override {
    inherited::UpdateAfterEdit_impl();
    derived = 2.0f * lrate;
  }
  void Defaults_impl() override { Defaults_init(); }
 private:
  // Only lrate is a strong default. n_units, set in Initialize() alone, survives Defaults().
  void Defaults_init() { lrate = 0.1f; }
  void Initialize() {
    n_units = 4;
    derived = 0.0f;
    hidden_val = 0.0f;
    Defaults_init();
  }
  void Destroy() {}
};

// Adds one member after those of SpecTestSpec, so its member list is longer than that of a
// SpecTestSpec parent. The inheritance and type search tests rely on that one-member difference
// and on the type being derived but not equal.
class SpecTestSpecX : public SpecTestSpec {
 public:
  float extra;
  TA_SIMPLE_BASEFUNS(SpecTestSpecX, SpecTestSpec);
 private:
  void Initialize() { extra = 3.0f; }
  void Destroy() {}
};

// Has a member called lrate like SpecTestSpec but shares only BaseSpec with it. Tests use it
// wherever a spec of an unrelated kind is needed, and to show that members are matched by
// declaration and not by name.
class SpecTestOther : public BaseSpec {
 public:
  float lrate;
  TA_SIMPLE_BASEFUNS(SpecTestOther, BaseSpec);
 private:
  void Initialize() { lrate = 0.0f; }
  void Destroy() {}
};

// Must stand before SpecTestHolder, which holds a SpecPtr<SpecTestSpec> by value, and is paired
// with TA_SPECPTR_REG further down.
TA_SPECPTR_DECL(SpecTestSpec)

class SpecTestHolder : public taNBase {
 public:
  SpecPtr<SpecTestSpec> spec;
  // Counts after-edit calls, so that SetSpecCases can tell a real change of the pointer from a
  // call that had nothing to do.
  int n_uae;
  // The default spec is looked up here and not in Initialize(), because the search climbs the
  // owners to find the network and needs the holder to be in its place. A holder in a list outside
  // any network ends up with a null pointer.
  void InitLinks() override {
    inherited::InitLinks();
    spec.SetDefaultSpec(this);
  }
  TA_SIMPLE_BASEFUNS(SpecTestHolder, taNBase);
 protected:
  // Replaces the inherited step instead of extending it, so the count is all that happens on an
  // edit.
  void UpdateAfterEdit_impl() override { ++n_uae; }
 private:
  void Initialize() { n_uae = 0; }
  void Destroy() {}
};

class SpecTestHolder_List : public taList<SpecTestHolder> {
 public:
  TA_BASEFUNS_NOCOPY(SpecTestHolder_List, taList<SpecTestHolder>);
 private:
  void Initialize() {}
  void Destroy() {}
};

// stands in for the network: the object whose `specs` group holds the specs
class SpecTestNet : public taNBase {
 public:
  // Declared before holders: C++ destroys members in reverse order, so the holders and their spec
  // pointers go first, while the specs they point to still exist.
  BaseSpec_Group specs;
  SpecTestHolder_List holders;
  TA_SIMPLE_BASEFUNS(SpecTestNet, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};

TA_TYPE_REG(SpecTestInner, SpecMemberBase, "inner record", "") {
  // The DEF_ option repeats the value set in Defaults_init(); change the two together.
  reg.Member(&SpecTestInner::c, "c", "DEF_7", "a field of the inner record");
}
TA_TYPE_REG(SpecTestRec, SpecMemberBase, "test record", "") {
  reg.Member(&SpecTestRec::a, "a", "DEF_0.5", "strong field");
  reg.Member(&SpecTestRec::b, "b", "", "weak field");
  reg.Member(&SpecTestRec::inner, "inner", "", "nested record");
}
TA_TYPE_REG(SpecTestItem, taNBase, "list item", "") { reg.Member(&SpecTestItem::v, "v", "", "value"); }
TA_TYPE_REG(SpecTestItem_List, taList<SpecTestItem>, "list of items", "") {}
TA_TYPE_REG(SpecTestSub, BaseSubSpec, "test sub-spec", "") {
  reg.Member(&SpecTestSub::x, "x", "", "x");
  reg.Member(&SpecTestSub::y, "y", "", "y");
}
TA_TYPE_REG(SpecTestSpec, BaseSpec, "test spec", "") {
  reg.Member(&SpecTestSpec::lrate, "lrate", "DEF_0.1", "learning rate");
  reg.Member(&SpecTestSpec::n_units, "n_units", "", "count");
  // The READ_ONLY option here and HIDDEN on the next member are what keep these two out of
  // inheritance; ExcludedMembersAreNeverCopied depends on them.
  reg.Member(&SpecTestSpec::derived, "derived", "READ_ONLY", "computed");
  reg.Member(&SpecTestSpec::hidden_val, "hidden_val", "HIDDEN", "hidden");
  reg.Member(&SpecTestSpec::rec, "rec", "", "record");
  reg.Member(&SpecTestSpec::items, "items", "", "list");
  reg.Member(&SpecTestSpec::vals, "vals", "", "array");
  reg.Member(&SpecTestSpec::sub, "sub", "", "sub-spec");
}
TA_TYPE_REG(SpecTestSpecX, SpecTestSpec, "derived test spec", "") {
  // Registered on the derived type only, so its index lies past the end of the member list of
  // SpecTestSpec.
  reg.Member(&SpecTestSpecX::extra, "extra", "", "only in the derived spec");
}
TA_TYPE_REG(SpecTestOther, BaseSpec, "unrelated spec", "") {
  reg.Member(&SpecTestOther::lrate, "lrate", "", "same name, other declaration");
}
TA_SPECPTR_REG(SpecTestSpec)
TA_TYPE_REG(SpecTestHolder, taNBase, "object using a spec", "") {
  reg.Member(&SpecTestHolder::spec, "spec", "", "spec pointer");
  reg.Member(&SpecTestHolder::n_uae, "n_uae", "NO_SAVE", "after-edit count");
}
TA_TYPE_REG(SpecTestHolder_List, taList<SpecTestHolder>, "holders", "") {}
TA_TYPE_REG(SpecTestNet, taNBase, "network stand-in", "") {
  reg.Member(&SpecTestNet::specs, "specs", "", "specs");
  reg.Member(&SpecTestNet::holders, "holders", "", "holders");
}

// ---------------------------------------------------------------- fixture

class SpecTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // net_type_name is shared by all spec pointers in the program, so the old value is kept and
    // put back in TearDown().
    saved_net_type_ = SpecPtr_impl::net_type_name;
    // Spec pointers recognise the network among their owners by this type name. It has to be set
    // before a holder is created, since the holder looks for its spec as soon as it is linked in.
    SpecPtr_impl::net_type_name = "SpecTestNet";
    net_ = new SpecTestNet;
    net_->SetName("net");
    par_ = static_cast<SpecTestSpec*>(net_->specs.New(1, SpecTestSpec::StatTypeDef(), "par"));
    // A null type asks for a child of the same type as the parent, which is what makes this cast
    // valid.
    kid_ = static_cast<SpecTestSpec*>(par_->NewChild(nullptr));
    kid_->SetName("kid");
  }
  void TearDown() override {
    // The network owns the specs and holders, so par_ and kid_ go with it and are not deleted on
    // their own.
    delete net_;
    SpecPtr_impl::net_type_name = saved_net_type_;
    // The flag is global; clearing it here keeps a test that ended while it was set from changing
    // how the next one behaves.
    taMisc::is_loading = false;
  }
  // Replaces the list contents without reporting an edit. The caller still has to run
  // UpdateAfterEdit() on the parent before children see the new items.
  static void AddItems(SpecTestSpec* s, std::initializer_list<float> vs) {
    s->items.Reset();
    for (float v : vs) s->items.New(1)->v = v;
  }

  taString saved_net_type_;
  SpecTestNet* net_ = nullptr;
  SpecTestSpec* par_ = nullptr;
  SpecTestSpec* kid_ = nullptr;
};

// ---------------------------------------------------------------- inheritance

TEST_F(SpecTree, ChildFollowsParentMemberByMember) {
  par_->lrate = 0.3f;
  par_->n_units = 9;
  par_->rec.a = 0.7f;
  par_->rec.inner.c = 2.0f;
  AddItems(par_, {1.0f, 2.0f});
  par_->vals.Add(5.0f);
  // One call on the parent is enough: it carries plain members, the record with its nested record,
  // the list and the array down to kid_, without any call on kid_ itself.
  par_->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(kid_->lrate, 0.3f);
  EXPECT_EQ(kid_->n_units, 9);
  EXPECT_FLOAT_EQ(kid_->rec.a, 0.7f);
  EXPECT_FLOAT_EQ(kid_->rec.inner.c, 2.0f);
  ASSERT_EQ(kid_->items.size, 2);
  EXPECT_FLOAT_EQ(kid_->items.FastEl(1)->v, 2.0f);
  ASSERT_EQ(kid_->vals.size, 1);
  EXPECT_FLOAT_EQ(kid_->vals[0], 5.0f);
  // the child's own derived value is recomputed from what it inherited
  EXPECT_FLOAT_EQ(kid_->derived, 0.6f);
  // BaseSpec's own members are never inherited
  EXPECT_EQ(kid_->name, "kid");
  // The parent has kid_ in its children and kid_ has none. If children were inherited like other
  // members, kid_ would receive a copy of itself.
  EXPECT_FALSE(par_->children.IsEmpty());
  EXPECT_TRUE(kid_->children.IsEmpty());
}

TEST_F(SpecTree, InheritanceRunsDownTheWholeTree) {
  SpecTestSpec* grand = static_cast<SpecTestSpec*>(kid_->NewChild(nullptr));
  ASSERT_NE(grand, nullptr);
  // a spec in a sub-group of children is a leaf too
  auto* gp = static_cast<BaseSpec_Group*>(kid_->children.NewGp(1));
  SpecTestSpec* in_gp = static_cast<SpecTestSpec*>(gp->New(1));
  par_->lrate = 0.25f;
  par_->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(grand->lrate, 0.25f);
  EXPECT_FLOAT_EQ(in_gp->lrate, 0.25f);
  EXPECT_EQ(grand->FindParent(), kid_);
  EXPECT_EQ(in_gp->FindParent(), kid_);
  EXPECT_EQ(par_->FindParent(), nullptr);
  // A group held by a spec reports that spec as its parent, which is how a spec inside a sub-group
  // still finds kid_. The network's own group has no spec above it and gives null.
  EXPECT_EQ(kid_->children.FindParent(), kid_);
  EXPECT_EQ(net_->specs.FindParent(), nullptr);

  // A spec counts as inheriting from itself.
  EXPECT_TRUE(par_->SpecInheritsFrom(par_));
  EXPECT_TRUE(kid_->SpecInheritsFrom(par_));
  EXPECT_TRUE(in_gp->SpecInheritsFrom(kid_));
  EXPECT_FALSE(grand->SpecInheritsFrom(par_));   // grandchildren do not count
  EXPECT_FALSE(par_->SpecInheritsFrom(kid_));
}

TEST_F(SpecTree, TopSpecKeepsValuesButUpdatesChildren) {
  par_->lrate = 0.4f;
  // par_ has no parent to copy from, so its own 0.4 stays, but the call still goes on to the
  // children.
  par_->UpdateSpec();
  EXPECT_FLOAT_EQ(par_->lrate, 0.4f);
  EXPECT_FLOAT_EQ(kid_->lrate, 0.4f);
}

TEST_F(SpecTree, UniqueMemberIsKeptUntilCleared) {
  kid_->SetUnique("lrate", true);
  kid_->SetUnique("lrate", true);
  EXPECT_EQ(kid_->unique.size, 1);   // a name occurs once
  kid_->lrate = 0.9f;
  par_->lrate = 0.2f;
  // n_units changes in the same update to show that the unique flag holds back lrate alone and not
  // the rest of the spec.
  par_->n_units = 11;
  par_->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(kid_->lrate, 0.9f);
  EXPECT_EQ(kid_->n_units, 11);
  EXPECT_TRUE(kid_->GetUnique("lrate"));
  EXPECT_TRUE(kid_->GetUnique(kid_->FindMemberName("lrate")->idx));
  kid_->SetUnique("lrate", false);
  EXPECT_FALSE(kid_->GetUnique("lrate"));
  // With the flag gone, the next update from the parent overwrites the child's 0.9 with 0.2.
  par_->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(kid_->lrate, 0.2f);
}

TEST_F(SpecTree, ExcludedMembersAreNeverCopied) {
  // READ_ONLY, HIDDEN and NO_INHERIT, whatever the unique flags say
  par_->hidden_val = 5.0f;
  par_->desc = "parent text";
  par_->UpdateAfterEdit();
  // The value -1 makes a copy visible: par_ holds derived 0.2, from 2 * 0.1. UpdateMember() is
  // called directly because a full UpdateAfterEdit() would recompute derived and hide whether it
  // had been copied.
  kid_->derived = -1.0f;
  kid_->UpdateMember(par_, kid_->FindMemberName("derived")->idx);
  EXPECT_FLOAT_EQ(kid_->derived, -1.0f);
  EXPECT_FLOAT_EQ(kid_->hidden_val, 0.0f);
  EXPECT_EQ(kid_->desc, "");
  // null parent, a BaseSpec member and a member past the parent's list end silently
  taMsgCapture cap;
  kid_->UpdateMember(nullptr, kid_->FindMemberName("lrate")->idx);
  kid_->UpdateMember(par_, kid_->FindMemberName("desc")->idx);
  kid_->UpdateMember(par_, 999);
  EXPECT_TRUE(cap.msgs.empty());
}

TEST_F(SpecTree, EditMakesMemberUnique) {
  taMsgCapture cap;
  // an edit reported with the flag clear (a program's path write) makes the member unique
  ASSERT_TRUE(kid_->SetValFromPath("n_units", Variant(3)));
  EXPECT_TRUE(kid_->GetUnique("n_units"));
  // a field of a nested record makes the whole record unique
  ASSERT_TRUE(kid_->SetValFromPath("rec.a", Variant(0.8f)));
  EXPECT_TRUE(kid_->GetUnique("rec"));
  // The parent gets values different from the child's, so a missing unique flag would show up as
  // 0.1 and 20 after the update.
  par_->rec.a = 0.1f;
  par_->n_units = 20;
  par_->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(kid_->rec.a, 0.8f);
  EXPECT_EQ(kid_->n_units, 3);
  EXPECT_EQ(cap.errors(), 0);
}

TEST_F(SpecTree, EditReportedWithFlagSetChangesNoUniqueFlag) {
  // The second argument is the flag: true reports an edit without marking anything, both on the
  // spec and on a record inside it. The last call repeats the first with false, and only then does
  // lrate become unique.
  kid_->MemberUpdateAfterEdit(kid_->FindMemberName("lrate"), true);
  kid_->rec.MemberUpdateAfterEdit(kid_->rec.FindMemberName("a"), true);
  EXPECT_EQ(kid_->unique.size, 0);
  kid_->MemberUpdateAfterEdit(kid_->FindMemberName("lrate"), false);
  EXPECT_TRUE(kid_->GetUnique("lrate"));
}

TEST_F(SpecTree, EditDeepInsideNestedRecordMakesOuterRecordUnique) {
  // the outer record is the spec's member: it must become unique, or the next update
  // silently undoes the edit
  ASSERT_TRUE(kid_->SetValFromPath("rec.inner.c", Variant(9.0f)));
  EXPECT_TRUE(kid_->GetUnique("rec"));
  par_->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(kid_->rec.inner.c, 9.0f);
}

TEST_F(SpecTree, LongerChildListIsCutToParentSize) {
  // The child starts longer than the parent in both containers: 3 items against 1, and 4 values
  // against 2. Inheritance has to remove the surplus as well as copy what is common.
  AddItems(par_, {1.0f});
  AddItems(kid_, {4.0f, 5.0f, 6.0f});
  kid_->vals.SetSize(4);
  par_->vals.SetSize(2);
  par_->vals[1] = 8.0f;
  par_->UpdateAfterEdit();
  ASSERT_EQ(kid_->items.size, 1);
  EXPECT_FLOAT_EQ(kid_->items.FastEl(0)->v, 1.0f);
  // The remaining item belongs to the child's own list, so parent and child do not share elements.
  EXPECT_EQ(kid_->items.FastEl(0)->GetOwner(), &kid_->items);
  ASSERT_EQ(kid_->vals.size, 2);
  EXPECT_FLOAT_EQ(kid_->vals[1], 8.0f);
}

TEST_F(SpecTree, DerivedChildInheritsOnlyCommonMembers) {
  auto* x = static_cast<SpecTestSpecX*>(par_->NewChild(SpecTestSpecX::StatTypeDef()));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->GetTypeDef(), SpecTestSpecX::StatTypeDef());
  par_->lrate = 0.35f;
  // lrate exists in both types and is inherited. extra does not exist in par_, so x keeps the 3
  // set by its Initialize().
  par_->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(x->lrate, 0.35f);
  EXPECT_FLOAT_EQ(x->extra, 3.0f);
  // and the other way round: a member past the parent's member list stays
  auto* xx = static_cast<SpecTestSpecX*>(x->NewChild(nullptr));
  x->extra = 6.0f;
  x->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(xx->extra, 6.0f);
  // the same member name declared by an unrelated type is another member
  SpecTestOther oth;
  oth.lrate = 0.77f;
  MemberDef* md = kid_->FindMemberName("lrate");
  EXPECT_NE(oth.FindMemberName("lrate"), md);
  // The copy is refused because oth has no member with this declaration, even though the name
  // matches; going by name alone would have brought in 0.77.
  EXPECT_FALSE(kid_->MemberCopyFrom(md->idx, &oth));
}

TEST_F(SpecTree, UniqueFlagErrors) {
  taMsgCapture cap;
  kid_->SetUnique("bogus", true);
  EXPECT_EQ(cap.Last(), "SetUnique Member named: bogus not found");
  // An index outside the member list is an error for both SetUnique() and GetUnique(), and
  // GetUnique() then answers false.
  kid_->SetUnique(999, true);
  EXPECT_EQ(cap.Last(), "SetUnique Member number: 999 not found");
  EXPECT_FALSE(kid_->GetUnique(999));
  EXPECT_EQ(cap.Last(), "GetUnique Member number: 999 not found");
  EXPECT_EQ(cap.errors(), 3);
  // BaseSpec's own members are ignored without a message
  cap.Clear();
  kid_->SetUnique("desc", true);
  // Indexes 0 and 1 fall among the members that come before those of SpecTestSpec, so setting a
  // flag on them leaves the unique list empty.
  kid_->SetUnique(0, true);
  EXPECT_FALSE(kid_->GetUnique(1));
  // Looking up by name reports nothing for an unknown member, unlike the lookup by index above and
  // unlike the same call on a sub-spec.
  EXPECT_FALSE(kid_->GetUnique("bogus"));   // a plain search of the list
  EXPECT_TRUE(cap.msgs.empty());
  EXPECT_EQ(kid_->unique.size, 0);
}

TEST_F(SpecTree, DefaultsResetStrongValuesOnly) {
  kid_->SetUnique("lrate", true);
  kid_->lrate = 0.9f;
  kid_->n_units = 2;
  kid_->SetUnique("n_units", true);
  kid_->rec.inner.c = 1.0f;
  kid_->rec.b = 4.0f;
  kid_->SetUnique("rec", true);
  // A unique flag guards against the parent, not against Defaults(): lrate goes from 0.9 to 0.1
  // and inner.c from 1 to 7. n_units and rec.b are weak and keep 2 and 4, and the three flags
  // themselves stay.
  kid_->Defaults();
  EXPECT_FLOAT_EQ(kid_->lrate, 0.1f);   // unique, but a strong default
  EXPECT_EQ(kid_->n_units, 2);          // weak
  EXPECT_FLOAT_EQ(kid_->rec.inner.c, 7.0f);
  EXPECT_FLOAT_EQ(kid_->rec.b, 4.0f);
  EXPECT_EQ(kid_->unique.size, 3);

  par_->lrate = 0.6f;
  par_->n_units = 8;
  par_->UpdateAfterEdit();
  // lrate must be free again so that kid_ can take the parent's value. n_units is still unique
  // there and plays no part in the checks that follow.
  kid_->SetUnique("lrate", false);
  // Run on the whole group: par_ drops from 0.6 to its strong 0.1 and keeps the weak 8.
  net_->specs.Defaults();
  EXPECT_FLOAT_EQ(par_->lrate, 0.1f);
  EXPECT_EQ(par_->n_units, 8);
  EXPECT_FLOAT_EQ(kid_->lrate, 0.1f);   // re-inherited
}

TEST_F(SpecTree, SetParamReachesEveryDescendant) {
  kid_->SetUnique("n_units", true);
  SpecTestSpec* grand = static_cast<SpecTestSpec*>(kid_->NewChild(nullptr));
  grand->SetUnique("n_units", true);
  // Both descendants have n_units marked unique and still get 13: SetParam() writes to each spec
  // instead of relying on inheritance. The value is passed as text and converted to the member's
  // type.
  net_->specs.SetParam(SpecTestSpec::StatTypeDef(), "n_units", "13");
  EXPECT_EQ(par_->n_units, 13);
  EXPECT_EQ(kid_->n_units, 13);
  EXPECT_EQ(grand->n_units, 13);
  par_->SetParam("rec.inner.c", "2.5");
  EXPECT_FLOAT_EQ(grand->rec.inner.c, 2.5f);
}

TEST_F(SpecTree, SetParamRefusesPathsThatNameNoMember) {
  taMsgCapture cap;
  par_->n_units = 5;
  // Brings kid_ to 5 as well, so that a change in either spec would be noticed after a refused
  // call.
  par_->UpdateAfterEdit();
  struct Case { const char* path; const char* value; };
  // In order: an unknown member, an unknown field in a record, a path going below a plain number,
  // an empty path, an empty part in the middle, and a good path with a value that is not a number.
  // Each must give one error and leave both specs unchanged.
  const Case cases[] = {{"no_such", "1"}, {"rec.no_such", "1"}, {"n_units.x", "1"}, {"", "1"},
                        {"rec..a", "1"}, {"n_units", "many"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Messages pile up in the capture, so it is emptied for each case to make the count of 1
    // meaningful.
    cap.Clear();
    par_->SetParam(c.path, c.value);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().startsWith("SetParam"));
    EXPECT_EQ(par_->n_units, 5);
    EXPECT_EQ(kid_->n_units, 5);
  }
}

TEST_F(SpecTree, CopyOfSpecTreeKeepsChildValues) {
  par_->lrate = 0.3f;
  par_->UpdateAfterEdit();
  auto* cp = static_cast<SpecTestSpec*>(net_->specs.New(1, SpecTestSpec::StatTypeDef(), "cp"));
  kid_->SetUnique("n_units", true);
  // par_ still has 4 here. If the copy lost the unique flag and inherited afterwards, its child
  // would show 4 and not 6.
  kid_->n_units = 6;
  *cp = *par_;
  ASSERT_EQ(cp->children.size, 1);
  auto* ck = static_cast<SpecTestSpec*>(cp->children.FastEl(0));
  EXPECT_NE(ck, kid_);
  EXPECT_FLOAT_EQ(cp->lrate, 0.3f);
  EXPECT_FLOAT_EQ(ck->lrate, 0.3f);
  EXPECT_EQ(ck->n_units, 6);
  EXPECT_TRUE(ck->GetUnique("n_units"));
  EXPECT_EQ(ck->FindParent(), cp);
  // The clone sits in no group, so the unique_ptr has to free it; its child must hold 0.3 without
  // any further update.
  std::unique_ptr<taBase> cl(par_->Clone());
  auto* clk = static_cast<SpecTestSpec*>(static_cast<SpecTestSpec*>(cl.get())->children.FastEl(0));
  EXPECT_FLOAT_EQ(clk->lrate, 0.3f);
}

TEST_F(SpecTree, LoadingDoesNotRunInheritance) {
  par_->lrate = 0.45f;
  par_->UpdateAfterEdit();
  // The flag is set only around New(), so the child is created as it would be during a load and
  // keeps its initial 0.1. The later UpdateAfterEdit() catches up and brings in 0.45.
  taMisc::is_loading = true;
  auto* loaded = static_cast<SpecTestSpec*>(par_->children.New(1));
  taMisc::is_loading = false;
  EXPECT_FLOAT_EQ(loaded->lrate, 0.1f);
  loaded->UpdateAfterEdit();
  EXPECT_FLOAT_EQ(loaded->lrate, 0.45f);
}

TEST_F(SpecTree, TypeChecksWarn) {
  taMsgCapture cap;
  // min_obj_type names the least type an object must have for this spec to accept it. The checks
  // below give false and one warning for a wrong type or a null, and stay silent when the type
  // passes.
  par_->min_obj_type = SpecTestHolder::StatTypeDef();
  EXPECT_TRUE(par_->CheckType(SpecTestHolder::StatTypeDef()));
  EXPECT_TRUE(par_->CheckType(SpecTestOther::StatTypeDef()));   // any spec type passes
  EXPECT_FALSE(par_->CheckType(SpecTestNet::StatTypeDef()));
  EXPECT_EQ(cap.Last(), "CheckType incorrect type: SpecTestNet should be at least: SpecTestHolder");
  EXPECT_FALSE(par_->CheckType(nullptr));
  EXPECT_EQ(cap.Last(), "CheckType type is null, should be at least: SpecTestHolder");
  EXPECT_FALSE(par_->CheckObjectType(net_));
  EXPECT_EQ(cap.Last(), "CheckObjectType incorrect type of obj: SpecTestNet should be at least: SpecTestHolder");
  EXPECT_FALSE(par_->CheckObjectType(nullptr));
  EXPECT_EQ(cap.Last(), "CheckObjectType object is null should be at least: SpecTestHolder");
  // Four refusals give four warnings, so the two accepted types added none.
  EXPECT_EQ(cap.warnings(), 4);
}

TEST_F(SpecTree, SubSpecInheritsFromSamePathInParent) {
  kid_->SetUnique("sub", true);   // the spec's own copy of the whole member is off
  EXPECT_EQ(kid_->sub.FindParentBaseSpec(), kid_);
  // A sub-spec has no parent link of its own: it takes the member at the same place in the parent
  // of the spec that holds it. par_ has no parent, so its sub has none either.
  EXPECT_EQ(kid_->sub.FindParent(), &par_->sub);
  EXPECT_EQ(par_->sub.FindParent(), nullptr);
  kid_->sub.SetUnique("y", true);
  kid_->sub.y = 5.0f;
  par_->sub.x = 2.0f;
  par_->sub.y = 3.0f;
  // Updating the sub-spec alone copies member by member: x becomes 2, while y is unique within sub
  // and stays 5 against the parent's 3.
  kid_->sub.UpdateAfterEdit();
  EXPECT_FLOAT_EQ(kid_->sub.x, 2.0f);
  EXPECT_FLOAT_EQ(kid_->sub.y, 5.0f);
  EXPECT_TRUE(kid_->sub.GetUnique("y"));
  taMsgCapture cap;
  EXPECT_FALSE(kid_->sub.GetUnique("bogus"));
  EXPECT_EQ(cap.Last(), "GetUnique Member named: bogus not found");
  kid_->sub.SetUnique(99, true);
  EXPECT_EQ(cap.Last(), "SetUnique Member number: 99 not found");
}

// ---------------------------------------------------------------- spec groups

TEST_F(SpecTree, GroupSearchesWalkTheTree) {
  // Makes a chain three deep, par_ then kid_ then x, so that the searches have to go down through
  // children and not just along the group.
  auto* x = static_cast<SpecTestSpecX*>(kid_->NewChild(SpecTestSpecX::StatTypeDef()));
  x->SetName("deep");
  BaseSpec_Group& g = net_->specs;
  EXPECT_EQ(g.FindSpecType(SpecTestSpec::StatTypeDef()), par_);
  EXPECT_EQ(g.FindSpecType(SpecTestSpecX::StatTypeDef()), x);
  EXPECT_EQ(g.FindSpecInherits(SpecTestSpecX::StatTypeDef()), x);
  EXPECT_EQ(g.FindSpecName("deep"), x);
  EXPECT_EQ(g.FindSpecName("nothing"), nullptr);
  EXPECT_EQ(g.FindSpecType(SpecTestOther::StatTypeDef()), nullptr);
  // never not_me
  EXPECT_EQ(g.FindSpecTypeNotMe(SpecTestSpec::StatTypeDef(), par_), kid_);
  EXPECT_EQ(g.FindSpecInheritsNotMe(SpecTestSpec::StatTypeDef(), par_), kid_);
  EXPECT_EQ(g.FindSpecTypeNotMe(SpecTestSpecX::StatTypeDef(), x), nullptr);
  // for_obj skips specs that do not accept the object; a deeper one may match
  par_->min_obj_type = SpecTestNet::StatTypeDef();
  kid_->min_obj_type = SpecTestNet::StatTypeDef();
  // par_ and kid_ now accept only a SpecTestNet, so a holder fits neither. x keeps its own
  // min_obj_type and is the one match; with x excluded as well, nothing is left.
  SpecTestHolder h;
  EXPECT_EQ(g.FindSpecInherits(SpecTestSpec::StatTypeDef(), &h), x);
  EXPECT_EQ(g.FindSpecInheritsNotMe(SpecTestSpec::StatTypeDef(), x, &h), nullptr);
}

TEST_F(SpecTree, FindMakeSpecCases) {
  BaseSpec_Group& g = net_->specs;
  // Starts as true so that the first false proves the call wrote to it.
  bool nw = true;
  EXPECT_EQ(g.FindMakeSpec("par", SpecTestSpec::StatTypeDef(), nw), par_);
  EXPECT_FALSE(nw);
  // found under the alternative name: renamed
  BaseSpec* alt = g.New(1, SpecTestSpec::StatTypeDef(), "old_name");
  EXPECT_EQ(g.FindMakeSpec("new_name", SpecTestSpec::StatTypeDef(), nw, "old_name"), alt);
  EXPECT_FALSE(nw);
  EXPECT_EQ(alt->name, "new_name");
  // same name, unrelated type: replaced by a new spec of the type
  g.New(1, SpecTestOther::StatTypeDef(), "clash");
  BaseSpec* made = g.FindMakeSpec("clash", SpecTestSpec::StatTypeDef(), nw);
  EXPECT_TRUE(nw);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTypeDef(), SpecTestSpec::StatTypeDef());
  EXPECT_EQ(made->name, "clash");
  EXPECT_EQ(g.FindName("clash"), made);
  // The three are par_, the renamed spec and the new clash: the old clash was removed, not left
  // beside its replacement.
  EXPECT_EQ(g.size, 3);
  // no name: the first element of the type
  EXPECT_EQ(g.FindMakeSpec("", SpecTestSpec::StatTypeDef(), nw), par_);
  EXPECT_FALSE(nw);
  // no type: the group's element type, so an existing spec is not replaced
  EXPECT_EQ(g.FindMakeSpec("par", nullptr, nw), par_);
  EXPECT_FALSE(nw);
  // children through the spec
  BaseSpec* c2 = par_->FindMakeChild("kid2");
  EXPECT_EQ(c2->FindParent(), par_);
  EXPECT_EQ(c2->GetTypeDef(), SpecTestSpec::StatTypeDef());
  EXPECT_EQ(par_->FindMakeChild("kid2", nullptr, nw), c2);
  EXPECT_FALSE(nw);
  EXPECT_TRUE(par_->RemoveChild("kid2"));
  EXPECT_FALSE(par_->RemoveChild("kid2"));
}

TEST_F(SpecTree, RemoveSpecByNameOrType) {
  BaseSpec_Group& g = net_->specs;
  g.New(1, SpecTestOther::StatTypeDef(), "o");
  // With an empty name the type decides. No spec of this type exists yet, so nothing is removed
  // and the answer is false.
  EXPECT_FALSE(g.RemoveSpec("", SpecTestSpecX::StatTypeDef()));
  EXPECT_TRUE(g.RemoveSpec("", SpecTestOther::StatTypeDef()));
  EXPECT_EQ(g.size, 1);
  EXPECT_FALSE(g.RemoveSpec("nothing", nullptr));
  // With a null type the name alone decides.
  EXPECT_TRUE(g.RemoveSpec("par", nullptr));
  EXPECT_EQ(g.size, 0);
}

// ---------------------------------------------------------------- spec pointers

TEST_F(SpecTree, HoldersShareTheFirstFittingSpec) {
  // New() links the holder into the network, and its InitLinks() then finds par_. The second
  // holder finds the same one, so the group stays at one spec.
  SpecTestHolder* h1 = net_->holders.New(1);
  SpecTestHolder* h2 = net_->holders.New(1);
  EXPECT_EQ(h1->spec.SPtr(), par_);
  EXPECT_EQ(h2->spec.SPtr(), par_);
  EXPECT_EQ(h1->spec.type, SpecTestSpec::StatTypeDef());
  EXPECT_EQ(h1->spec.base_type, SpecTestSpec::StatTypeDef());
  EXPECT_EQ(h1->spec.GetSpecGroup(), &net_->specs);
  EXPECT_EQ(net_->specs.size, 1);
  // One path per line in holder order, each line closed by a newline including the last. An unused
  // spec gives an empty string.
  EXPECT_EQ(par_->WhereUsed(), h1->GetPathNames() + "\n" + h2->GetPathNames() + "\n");
  EXPECT_EQ(kid_->WhereUsed(), "");
  // with no fitting spec a new one is made
  net_->specs.RemoveEl(par_);
  EXPECT_EQ(h1->spec.SPtr(), nullptr);
  SpecTestHolder* h3 = net_->holders.New(1);
  ASSERT_NE(h3->spec.SPtr(), nullptr);
  EXPECT_EQ(net_->specs.size, 1);
}

TEST_F(SpecTree, SetSpecCases) {
  SpecTestHolder* h = net_->holders.New(1);
  ASSERT_EQ(h->spec.SPtr(), par_);
  // Taken after New(), so any after-edit calls made while the holder was set up are not counted
  // against SetSpec().
  int uae = h->n_uae;
  EXPECT_TRUE(h->spec.SetSpec(par_));   // already set: nothing else happens
  EXPECT_EQ(h->n_uae, uae);
  EXPECT_TRUE(h->spec.SetSpec(kid_));
  EXPECT_EQ(h->n_uae, uae + 1);
  EXPECT_EQ(h->spec, kid_);
  // The pointer converts to the base class as well as to its own spec type.
  BaseSpec* as_base = h->spec;
  EXPECT_EQ(as_base, kid_);
  EXPECT_TRUE(h->spec.SetSpec(nullptr));
  EXPECT_FALSE(h->spec);
  EXPECT_EQ(h->n_uae, uae + 2);

  taMsgCapture cap;
  // a spec of another kind
  BaseSpec* oth = net_->specs.New(1, SpecTestOther::StatTypeDef(), "oth");
  EXPECT_FALSE(h->spec.SetSpec(oth));
  EXPECT_TRUE(cap.Last().startsWith("SetSpec incorrect type of Spec:"));
  EXPECT_TRUE(cap.Contains("should be at least: SpecTestSpec in object:"));
  EXPECT_FALSE(h->spec);
  // a spec that does not accept the owner: its warning, then the refusal
  h->spec = par_;
  cap.Clear();
  kid_->min_obj_type = SpecTestNet::StatTypeDef();
  // A refused spec leaves the earlier pointer in place, so the holder still has par_ afterwards.
  EXPECT_FALSE(h->spec.SetSpec(kid_));
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(h->spec.SPtr(), par_);
  // without an owner
  SpecPtr<SpecTestSpec> loose;
  EXPECT_FALSE(loose.SetSpec(par_));
  // Written straight to the field, because SetSpec() refuses any change without an owner. Asking
  // for the spec that is already set still gives true, so that comparison comes before the owner
  // check; clearing to null counts as a change and fails.
  loose.spec = par_;
  EXPECT_TRUE(loose.SetSpec(par_));
  EXPECT_FALSE(loose.SetSpec(nullptr));
  EXPECT_EQ(loose.SPtr(), par_);
}

TEST_F(SpecTree, CheckSpecRepairsDeletedSpec) {
  SpecTestHolder* h = net_->holders.New(1);
  auto* other = static_cast<SpecTestSpec*>(net_->specs.New(1, SpecTestSpec::StatTypeDef(), "other"));
  ASSERT_EQ(h->spec.SPtr(), par_);
  net_->specs.RemoveEl(par_);   // par_ and kid_ are gone
  EXPECT_EQ(h->spec.SPtr(), nullptr);
  taMsgCapture cap;
  // The repair reports twice: first that the pointer was null, then which spec it chose. Picking
  // an existing spec takes precedence over making one.
  h->spec.CheckSpec();
  EXPECT_EQ(h->spec.SPtr(), other);   // an existing spec of exactly the type
  ASSERT_GE(cap.msgs.size(), 2u);
  EXPECT_EQ(cap.msgs[0].text, "CheckSpec: spec is NULL in object: " + h->GetPathNames() +
                                  " getting a new spec of type: SpecTestSpec");
  EXPECT_TRUE(cap.msgs[1].text.startsWith("GetSpecOfType for object:"));
  EXPECT_TRUE(cap.msgs[1].text.contains("set spec pointer to existing spec named: other"));

  // none left: a new one is made
  net_->specs.RemoveEl(other);
  cap.Clear();
  h->spec.CheckSpec();
  ASSERT_NE(h->spec.SPtr(), nullptr);
  EXPECT_EQ(net_->specs.size, 1);
  EXPECT_TRUE(cap.Contains("set spec pointer to NEW spec I just created"));

  // a spec of another exact type is dropped for one of the wanted type
  auto* x = static_cast<SpecTestSpecX*>(net_->specs.New(1, SpecTestSpecX::StatTypeDef(), "x"));
  h->spec = x;
  // Set after the assignment, so the check compares against SpecTestSpec whatever the assignment
  // did to type. x derives from it but is not exactly it, and is therefore dropped; the spec made
  // in the step above is still in the group and fits.
  h->spec.type = SpecTestSpec::StatTypeDef();
  h->spec.CheckSpec();
  EXPECT_EQ(h->spec.SPtr()->GetTypeDef(), SpecTestSpec::StatTypeDef());
}

TEST_F(SpecTree, CheckSpecReportsUnfitObjectAndBadType) {
  SpecTestHolder* h = net_->holders.New(1);
  taMsgCapture cap;
  par_->min_obj_type = SpecTestNet::StatTypeDef();
  h->spec.CheckSpec();
  EXPECT_EQ(h->spec.SPtr(), par_);   // reported, not repaired
  EXPECT_TRUE(cap.Last().startsWith("CheckSpec: incorrect type of object: SpecTestHolder for spec of type: "
                                    "SpecTestSpec should be at least: SpecTestNet in object:"));
  EXPECT_TRUE(cap.Last().endsWith("DO NOT RUN NETWORK until fixed! (Use ChangeMyType on offending object)"));
  EXPECT_FALSE(h->spec.CheckObjTypeForSpec());
  // Without an argument the owner's type is tested; here a type is passed in and tested in its
  // place.
  EXPECT_TRUE(h->spec.CheckObjTypeForSpec(SpecTestNet::StatTypeDef()));
  // Accepts any object again, so the part below sees only the message about the pointer's type.
  par_->min_obj_type = taBase::StatTypeDef();

  cap.Clear();
  // This type does not derive from base_type, so UpdateAfterEdit() puts base_type back and says
  // so.
  h->spec.type = SpecTestOther::StatTypeDef();
  h->spec.UpdateAfterEdit();
  EXPECT_EQ(h->spec.type, SpecTestSpec::StatTypeDef());
  EXPECT_EQ(cap.Last(), "UpdateAfterEdit spec type: SpecTestOther does not inherit from base_type: SpecTestSpec "
                        "this should not happen (programmer error). Reverting type to base_type");
}

TEST_F(SpecTree, PointerOutsideNetworkDoesNothing) {
  // The list has no network above it, so every step that needs a spec group finds none and ends
  // without a message.
  SpecTestHolder_List loose;
  SpecTestHolder* h = loose.New(1);
  EXPECT_EQ(h->spec.GetSpecGroup(), nullptr);
  EXPECT_EQ(h->spec.SPtr(), nullptr);
  taMsgCapture cap;
  h->spec.CheckSpec();
  h->spec.GetSpecOfType(true);
  EXPECT_TRUE(cap.msgs.empty());
  EXPECT_EQ(h->spec.SPtr(), nullptr);
}

TEST_F(SpecTree, CopyIntoAnotherNetworkFindsOrClonesSpec) {
  SpecTestHolder* h = net_->holders.New(1);
  SpecTestNet net2;
  // The spec made here does not go by the name par, so the lookup below finds nothing suitable in
  // net2 and has to copy the one from net_.
  SpecTestHolder* h2 = net2.holders.New(1);   // makes its own spec in net2
  ASSERT_NE(h2->spec.SPtr(), nullptr);
  taMsgCapture cap;
  taBase* found = h2->spec.UpdatePointers_NewPar_FindNew(h->spec.SPtr(), net_, &net2);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetOwner(), &net2.specs);
  EXPECT_EQ(found->GetName(), "par");
  EXPECT_EQ(cap.msgs.size(), 1u);
  EXPECT_EQ(cap.Last(), "Note: copied Spec: par into .specs on new network because it was not otherwise found");
  // the copy carries the tree, and a second lookup finds it
  EXPECT_EQ(static_cast<BaseSpec*>(found)->children.size, 1);
  EXPECT_EQ(h2->spec.UpdatePointers_NewPar_FindNew(h->spec.SPtr(), net_, &net2), found);
  // Still one message: the second lookup returned the first copy and did not make another.
  EXPECT_EQ(cap.msgs.size(), 1u);

  // replacing one object by another re-points the pointer
  EXPECT_EQ(h->spec.UpdatePointers_NewObj(par_, kid_), 1);
  EXPECT_EQ(h->spec.SPtr(), kid_);
  EXPECT_EQ(h->spec.UpdatePointers_NewObj(par_, kid_), 0);
}

TEST_F(SpecTree, ChooseNewAndPointerNewChild) {
  SpecTestHolder* h = net_->holders.New(1);
  EXPECT_TRUE(par_->HasChooseNew());
  // The spec pointer passed in leads to the group where the new spec is placed. An object that is
  // not a spec pointer, such as net_ below, gives null.
  taBase* nw = par_->ChooseNew(&h->spec, "ignored");
  ASSERT_NE(nw, nullptr);
  EXPECT_EQ(nw->GetOwner(), &net_->specs);
  EXPECT_EQ(nw->GetTypeDef(), SpecTestSpec::StatTypeDef());
  EXPECT_EQ(par_->ChooseNew(net_, "x"), nullptr);

  par_->lrate = 0.55f;
  par_->UpdateAfterEdit();
  // The child is made under the spec pointed to and has the parent's 0.55 at once. The pointer
  // itself stays on par_ and does not move to the child.
  SpecTestSpec* c = h->spec.NewChild();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FindParent(), par_);
  EXPECT_FLOAT_EQ(c->lrate, 0.55f);
  EXPECT_EQ(h->spec.SPtr(), par_);
  SpecPtr<SpecTestSpec> empty;
  taMsgCapture cap;
  // With no spec to make a child from, the call reports one error and returns null.
  EXPECT_EQ(empty.NewChild(), nullptr);
  EXPECT_EQ(cap.errors(), 1);
}

TEST(SpecTypes, RegisteredWithTheirMembersInOrder) {
  TypeDef* td = BaseSpec::StatTypeDef();
  const char* names[] = {"desc", "unique", "min_obj_type", "children"};
  // The inherited members come first in the list, so BaseSpec's own begin at this index. Counting
  // them at run time keeps the test valid if taNBase gains a member.
  int base = taNBase::StatTypeDef()->MemberCount();
  ASSERT_EQ(td->MemberCount(), base + 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(td->Member(base + i)->name, names[i]);
  EXPECT_TRUE(td->FindMemberName("desc")->HasOption("NO_INHERIT"));
  EXPECT_TRUE(td->FindMemberName("children")->HasOption("NO_INHERIT"));
  EXPECT_TRUE(td->FindMemberName("min_obj_type")->HasOption("NO_SAVE"));
  EXPECT_NE(td->FindMethodName("NewChild"), nullptr);
  EXPECT_NE(td->FindMethodName("SetParam"), nullptr);
  // The template's registered name has underscores where the angle brackets would be.
  EXPECT_EQ(TypeDef::FindGlobalTypeName("SpecPtr_SpecTestSpec_"), SpecPtr<SpecTestSpec>::StatTypeDef());
  EXPECT_EQ(SpecPtr<SpecTestSpec>::StatTypeDef()->parent, SpecPtr_impl::StatTypeDef());
  EXPECT_NE(SpecPtr<SpecTestSpec>::StatTypeDef()->FindMemberName("spec"), nullptr);
  // The leading space is part of the registered text and has to match.
  EXPECT_EQ(BaseSubSpec::StatTypeDef()->FindMemberName("unique")->desc, " string list of unique members");
  EXPECT_NE(BaseSpec_Group::StatTypeDef()->FindMethodName("FindMakeSpec"), nullptr);
}
