// The property editor made from reflection: which rows the directives show, edits that run
// the object's update on Apply, refused values, Revert, default marks and method buttons.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QtTest>

#include "TypeRegistry.h"
#include "iPropertyEditor.h"
#include "taNBase.h"
#include "taiWidgetBitBox.h"
#include "taiWidgetComboBox.h"
#include "taiWidgetField.h"
#include "taiWidgetToggle.h"

// The object under edit. Its members differ in the directives they are registered with below, so a
// wrong row in a test points at one directive. The two counters let a test see that the editor
// called back into the object.
class GuiTObj : public taNBase {
 public:
  enum Mode { MODE_A = 0, MODE_B = 1, MODE_C = 2 };
  // Values are separate bits, so both flags together would be 3, while GF_NONE is the absence of
  // bits.
  enum Flags { GF_NONE = 0, GF_ONE = 1, GF_TWO = 2 };
  int count;        // bounded 0 .. 10
  float rate;       // default 0.5
  bool on;
  Mode mode;
  Flags gflags;
  taString note;    // shown only in MODE_B
  int secret;       // hidden
  int expert_val;   // expert
  int ro_val;       // read-only
  int gated;        // editable only while `on`
  // Raised by UpdateAfterEdit_impl; tests compare it with a value read just before, not with a
  // fixed total.
  int n_updates;
  int n_reset;

  // Writes count directly and doesn't call UpdateAfterEdit, so a field that shows 0 afterwards was
  // refreshed by the panel.
  void ResetCount() { count = 0; ++n_reset; }
  void Zap() { ++n_reset; }
  void UpdateAfterEdit_impl() override { ++n_updates; }

  TA_BASEFUNS_NOCOPY(GuiTObj, taNBase);
 private:
  // The tests lean on these start values: rate equals its DEF_0.5 and so begins unmarked, on is
  // false so gated and Zap begin disabled, and mode is MODE_A so note begins hidden.
  void Initialize() {
    count = 1; rate = 0.5f; on = false; mode = MODE_A; gflags = GF_NONE; secret = 7;
    expert_val = 3; ro_val = 9; gated = 2; n_updates = 0; n_reset = 0;
  }
  void Destroy() {}
};

// The name strings are the keys the tests pass to MemberWidget, MemberLabel and MethodButton, and
// the conditions refer to other members by them too. Renaming a member means changing its string,
// the directives that mention it and the tests.
TA_TYPE_REG(GuiTObj, taNBase, "an object for the editor tests", "") {
  reg.Enum<GuiTObj::Mode>("Mode", {{"MODE_A", 0, "first"}, {"MODE_B", 1, "second"}, {"MODE_C", 2, "third"}});
  reg.Enum<GuiTObj::Flags>("Flags", {{"GF_NONE", 0, "", "NO_BIT"}, {"GF_ONE", 1, "one"}, {"GF_TWO", 2, "two"}}, "BITS");
  reg.Member(&GuiTObj::count, "count", "MIN_0 MAX_10", "how many, 0 to 10");
  reg.Member(&GuiTObj::rate, "rate", "DEF_0.5", "a rate");
  reg.Member(&GuiTObj::on, "on", "", "switch");
  reg.Member(&GuiTObj::mode, "mode", "", "the mode");
  reg.Member(&GuiTObj::gflags, "gflags", "", "flags");
  reg.Member(&GuiTObj::note, "note", "CONDSHOW_ON_mode:MODE_B", "a note for mode B");
  reg.Member(&GuiTObj::secret, "secret", "HIDDEN", "not shown");
  reg.Member(&GuiTObj::expert_val, "expert_val", "EXPERT", "for experts");
  reg.Member(&GuiTObj::ro_val, "ro_val", "READ_ONLY", "shown, not editable");
  reg.Member(&GuiTObj::gated, "gated", "CONDEDIT_ON_on", "editable while on");
  reg.Member(&GuiTObj::n_updates, "n_updates", "NO_SHOW", "");
  reg.Member(&GuiTObj::n_reset, "n_reset", "NO_SHOW", "");
  reg.Method(&GuiTObj::ResetCount, "ResetCount", "BUTTON", "set count to 0");
  reg.Method(&GuiTObj::Zap, "Zap", "BUTTON ENABLE_ON_on", "only while on");
}

namespace {

// obj is declared before ed, so it is destroyed after it; TearDown detaches the object earlier
// still, while both are alive.
struct EditorTest : ::testing::Test {
  GuiTObj obj;
  iPropertyEditor ed;
  void SetUp() override {
    obj.SetName("thing");
    ed.resize(600, 500);
    ed.show();
    ed.SetObject(&obj);
  }
  void TearDown() override { ed.SetObject(nullptr); }
  // Null covers two cases: no widget was made for the member, or its widget is of another kind,
  // such as a toggle or combo box.
  QLineEdit* Field(const char* nm) {
    auto* f = dynamic_cast<taiWidgetField*>(ed.MemberWidget(nm));
    return f ? f->rep() : nullptr;
  }
  // Stands in for a user's typing: QLineEdit::setText doesn't emit textEdited, so the signal is
  // sent by hand. A failed ASSERT here leaves this helper but not the test that called it.
  void Type(const char* nm, const char* txt) {
    QLineEdit* e = Field(nm);
    ASSERT_NE(e, nullptr) << nm;
    e->setText(txt);
    emit e->textEdited(txt);
  }
};

TEST_F(EditorTest, DirectivesChooseTheRowsAndTheirWidgets) {
  // made and visible are separate because a row hidden by a condition or by EXPERT still has its
  // widget, whereas HIDDEN and NO_SHOW members have none.
  struct Case { const char* member; bool made; bool visible; };
  const Case cases[] = {
      {"name", true, true},       {"count", true, true},      {"rate", true, true},
      {"on", true, true},         {"mode", true, true},       {"gflags", true, true},
      {"note", true, false},      // CONDSHOW_ON_mode:MODE_B, and mode is MODE_A
      {"secret", false, false},   // HIDDEN
      {"expert_val", true, false},// EXPERT, until asked for
      {"ro_val", true, true},     {"gated", true, true},      {"n_updates", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(ed.MemberWidget(c.member) != nullptr, c.made);
    EXPECT_EQ(ed.RowVisible(c.member), c.visible);
  }
  EXPECT_NE(dynamic_cast<taiWidgetToggle*>(ed.MemberWidget("on")), nullptr);
  EXPECT_NE(dynamic_cast<taiWidgetComboBox*>(ed.MemberWidget("mode")), nullptr);
  EXPECT_NE(dynamic_cast<taiWidgetBitBox*>(ed.MemberWidget("gflags")), nullptr);
  EXPECT_TRUE(Field("ro_val")->isReadOnly());
  EXPECT_FALSE(ed.MemberWidget("gated")->GetRep()->isEnabled());   // `on` is false
  EXPECT_TRUE(ed.MemberLabel("count")->toolTip().contains("how many, 0 to 10"));

  ed.SetShowExpert(true);
  EXPECT_TRUE(ed.RowVisible("expert_val"));

  // the conditions follow the shown values, before Apply, and keep them after it
  auto* mode = static_cast<taiWidgetComboBox*>(ed.MemberWidget("mode"))->rep();
  // Setting the index from code doesn't emit activated, which is the signal of a user's choice, so
  // it follows by hand. The toggle below needs no such step, as setChecked emits toggled itself.
  mode->setCurrentIndex(mode->findText("MODE_B"));
  emit mode->activated(mode->currentIndex());
  static_cast<taiWidgetToggle*>(ed.MemberWidget("on"))->rep()->setChecked(true);
  EXPECT_TRUE(ed.RowVisible("note"));
  EXPECT_TRUE(ed.MemberWidget("gated")->GetRep()->isEnabled());
  EXPECT_EQ(obj.mode, GuiTObj::MODE_A);
  ASSERT_TRUE(ed.Apply());
  EXPECT_EQ(obj.mode, GuiTObj::MODE_B);
  EXPECT_TRUE(ed.RowVisible("note"));
  EXPECT_TRUE(ed.MemberWidget("gated")->GetRep()->isEnabled());
}

TEST_F(EditorTest, ApplyWritesTheEditsAndRunsTheUpdateRevertDiscardsThem) {
  EXPECT_FALSE(ed.applyButton()->isEnabled());
  Type("count", "4");
  Type("name", "renamed");
  auto* bits = static_cast<taiWidgetBitBox*>(ed.MemberWidget("gflags"));
  bits->BitBox("GF_TWO")->setChecked(true);
  EXPECT_TRUE(ed.dirty());
  EXPECT_EQ(obj.count, 1);   // nothing is written before Apply
  // Three members are edited below one Apply, and the count must rise by 1, not by 3.
  const int before = obj.n_updates;
  QTest::mouseClick(ed.applyButton(), Qt::LeftButton);
  EXPECT_EQ(obj.count, 4);
  EXPECT_EQ(obj.name, "renamed");
  EXPECT_EQ(obj.gflags, GuiTObj::GF_TWO);
  EXPECT_EQ(obj.n_updates, before + 1);
  EXPECT_FALSE(ed.dirty());

  // Revert returns to the last applied value: 8 is dropped for 4, not for the initial 1.
  Type("count", "8");
  QTest::mouseClick(ed.revertButton(), Qt::LeftButton);
  EXPECT_EQ(Field("count")->text(), "4");
  EXPECT_EQ(obj.count, 4);

  // a change made elsewhere shows while nothing is being edited
  obj.count = 6;
  // The plain assignment above tells the editor nothing; this call is what brings the 6 into the
  // field.
  obj.UpdateAfterEdit();
  EXPECT_EQ(Field("count")->text(), "6");
}

TEST_F(EditorTest, RefusedValuesAreMarkedAndNotApplied) {
  struct Case { const char* member; const char* text; const char* why; };
  const Case cases[] = {
      {"count", "11", "above the maximum 10"},
      {"count", "-1", "below the minimum 0"},
      {"count", "two", "not a whole number"},
      {"rate", "fast", "not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + "=" + c.text);
    // Clears the refused text of the previous case; left in place, a bad count would be refused
    // along with a bad rate and n_refused would be 2.
    ed.Revert();
    Type(c.member, c.text);
    // setText works on a read-only line edit too, so this forces an edit the user couldn't make.
    // It must not count as a refusal, hence n_refused stays 1.
    Type("ro_val", "1");
    const float rate = obj.rate;
    const int count = obj.count;
    EXPECT_FALSE(ed.Apply());
    EXPECT_EQ(obj.count, count);
    EXPECT_EQ(obj.rate, rate);
    EXPECT_EQ(ed.n_refused(), 1);
    EXPECT_TRUE(ed.MemberWidget(c.member)->refused());
    EXPECT_TRUE(ed.status().contains(c.why)) << ed.status();
    EXPECT_EQ(Field(c.member)->text(), c.text);   // what the user typed stays to be mended
    EXPECT_TRUE(ed.dirty());
  }
  // the other edits of the same Apply are written
  ed.Revert();
  // 99 is above the maximum 10, so Apply reports failure although the name beside it is written.
  Type("count", "99");
  Type("name", "kept");
  EXPECT_FALSE(ed.Apply());
  EXPECT_EQ(obj.name, "kept");
  EXPECT_EQ(obj.ro_val, 9);   // read-only rows are never written
}

TEST_F(EditorTest, ValuesAwayFromTheirDefaultAreMarked) {
  EXPECT_FALSE(ed.MemberLabel("rate")->property("changed").toBool());
  Type("rate", "0.25");
  ASSERT_TRUE(ed.Apply());
  EXPECT_TRUE(ed.MemberLabel("rate")->property("changed").toBool());
  EXPECT_TRUE(ed.MemberLabel("rate")->font().bold());
  EXPECT_TRUE(ed.MemberLabel("rate")->toolTip().contains("default: 0.5"));
  // The text differs from "0.5" but the value is the same, so the mark must go: the comparison is
  // of values, not of spelling.
  Type("rate", "0.50");
  ASSERT_TRUE(ed.Apply());
  EXPECT_FALSE(ed.MemberLabel("rate")->property("changed").toBool());
}

TEST_F(EditorTest, MethodButtonsCallTheirMethodAndFollowEnableOn) {
  QPushButton* reset = ed.MethodButton("ResetCount");
  QPushButton* zap = ed.MethodButton("Zap");
  ASSERT_NE(reset, nullptr);
  ASSERT_NE(zap, nullptr);
  // Set behind the editor's back, so the click has to run the method on the object itself: 5
  // becomes 0, and the field then follows.
  obj.count = 5;
  QTest::mouseClick(reset, Qt::LeftButton);
  EXPECT_EQ(obj.count, 0);
  EXPECT_EQ(Field("count")->text(), "0");   // the panel shows the result
  EXPECT_FALSE(zap->isEnabled());           // ENABLE_ON_on, and on is false
  obj.on = true;
  // Zap's enabled state is checked after this notification, since assigning on directly signals
  // nothing.
  obj.UpdateAfterEdit();
  EXPECT_TRUE(zap->isEnabled());
}

}  // namespace
