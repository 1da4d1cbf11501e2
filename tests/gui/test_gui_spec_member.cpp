// The spec member editor: a unique box on each inheritable member of a child spec, none on a
// top-level spec or on members that are never inherited; the box sets the unique flag, the
// inherited value shows read-only, and flag changes are recorded while recording is on.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QLineEdit>

#include "Network.h"
#include "UnitSpec.h"
#include "iPropertyEditor.h"
#include "taiWidgetDeck.h"
#include "taiWidgetField.h"
#include "taiWidgetPlusToggle.h"

namespace {

struct SpecMemberTest : guitest::RootFixture {
  UnitSpec* parent = nullptr;
  UnitSpec* child = nullptr;
  iPropertyEditor ed;
  void SetUp() override {
    RootFixture::SetUp();
    Network* net = prj->GetNewNetwork();
    parent = static_cast<UnitSpec*>(net->specs.New(1, UnitSpec::StatTypeDef()));
    parent->SetName("parent");
    parent->sse_tol = 0.25f;
    parent->UpdateAfterEdit();
    child = static_cast<UnitSpec*>(parent->NewChild(UnitSpec::StatTypeDef()));
    child->SetName("child");
    child->UpdateAfterEdit();
    ed.resize(700, 600);
    ed.show();
  }
  void TearDown() override {
    ed.SetObject(nullptr);
    taMisc::record_on = false;
    taMisc::record_script = "";
    RootFixture::TearDown();
  }
  taiWidgetPlusToggle* Toggle(const char* nm) { return dynamic_cast<taiWidgetPlusToggle*>(ed.MemberWidget(nm)); }
  taiWidgetDeck* Deck(const char* nm) { return Toggle(nm) ? Toggle(nm)->findChild<taiWidgetDeck*>() : nullptr; }
  QLineEdit* Card(const char* nm, int i) {
    auto* f = dynamic_cast<taiWidgetField*>(Deck(nm)->child(i));
    return f ? f->rep() : nullptr;
  }
};

TEST_F(SpecMemberTest, OnlyAChildSpecsInheritableMembersGetTheBox) {
  ASSERT_FLOAT_EQ(child->sse_tol, 0.25f);
  ed.SetObject(parent);   // top of its tree: nothing to inherit from
  EXPECT_EQ(Toggle("sse_tol"), nullptr);
  EXPECT_NE(dynamic_cast<taiWidgetField*>(ed.MemberWidget("sse_tol")), nullptr);

  ed.SetObject(child);
  ASSERT_NE(Toggle("sse_tol"), nullptr);
  EXPECT_NE(Toggle("act_range"), nullptr);   // a parameter record gets one box as a whole
  EXPECT_EQ(Toggle("desc"), nullptr);        // NO_INHERIT
  EXPECT_EQ(Toggle("name"), nullptr);        // the spec's own members are never inherited
  EXPECT_TRUE(Toggle("sse_tol")->but_rep()->toolTip().contains("override the parent settings"));
}

TEST_F(SpecMemberTest, TheBoxSetsTheUniqueFlagAndTheInheritedValueStaysReadOnly) {
  ed.SetObject(child);
  taiWidgetDeck* deck = Deck("sse_tol");
  ASSERT_NE(deck, nullptr);
  EXPECT_FALSE(Toggle("sse_tol")->but_rep()->isChecked());
  EXPECT_EQ(deck->current(), 1);                 // the read-only card
  EXPECT_TRUE(Card("sse_tol", 1)->isReadOnly());
  EXPECT_EQ(Card("sse_tol", 1)->text(), "0.25");

  // a value typed into the editable card of a member that is not unique is not written
  Card("sse_tol", 0)->setText("0.9");
  emit Card("sse_tol", 0)->textEdited("0.9");
  ASSERT_TRUE(ed.Apply());
  EXPECT_FLOAT_EQ(child->sse_tol, 0.25f);
  EXPECT_FALSE(child->GetUnique("sse_tol"));

  // checking the box makes it unique and keeps the value until the next apply
  Toggle("sse_tol")->but_rep()->setChecked(true);
  Card("sse_tol", 0)->setText("0.7");
  ASSERT_TRUE(ed.Apply());
  EXPECT_TRUE(child->GetUnique("sse_tol"));
  EXPECT_FLOAT_EQ(child->sse_tol, 0.25f);
  EXPECT_EQ(Deck("sse_tol")->current(), 0);      // editable from now on

  Card("sse_tol", 0)->setText("0.7");
  emit Card("sse_tol", 0)->textEdited("0.7");
  ASSERT_TRUE(ed.Apply());
  EXPECT_FLOAT_EQ(child->sse_tol, 0.7f);
  EXPECT_FLOAT_EQ(parent->sse_tol, 0.25f);

  // clearing it gives the parent's value back on the update
  Toggle("sse_tol")->but_rep()->setChecked(false);
  ASSERT_TRUE(ed.Apply());
  EXPECT_FALSE(child->GetUnique("sse_tol"));
  EXPECT_FLOAT_EQ(child->sse_tol, 0.25f);
}

TEST_F(SpecMemberTest, FlagChangesAreRecordedOncePerChange) {
  child->SetUnique("sse_tol", true);
  ed.SetObject(child);
  taMisc::record_on = true;
  taMisc::record_script = "";
  Toggle("sse_tol")->but_rep()->setChecked(false);
  ASSERT_TRUE(ed.Apply());
  const taString rec = taMisc::record_script;
  EXPECT_EQ(rec.freq("ths->SetUnique("), 1) << rec;
  EXPECT_TRUE(rec.contains("  ths->SetUnique(\"sse_tol\", false);\n")) << rec;

  taMisc::record_script = "";
  ASSERT_TRUE(ed.Apply());   // nothing changed: nothing recorded
  EXPECT_EQ(taMisc::record_script, "");
}

}  // namespace
