// Script recording: lines are kept only while recording is on, and assignments write the
// member's value as script text -- strings quoted and escaped, enums named by their class,
// object references as the objects' paths.

#include <gtest/gtest.h>

#include "net_fixture.h"

#include "taMisc.h"

namespace {
struct RecordScope {
  explicit RecordScope(bool on) {
    taMisc::record_on = on;
    taMisc::record_script = "";
  }
  ~RecordScope() {
    taMisc::record_on = false;
    taMisc::record_script = "";
  }
};
}  // namespace

TEST(ScriptRecord, LinesAreKeptOnlyWhileRecording) {
  NetFixture f;
  Layer* lay = f.AddLayer("lay", 1);
  {
    RecordScope rec(false);
    taMisc::RecordScript("a;\n");
    taMisc::StartScript(lay);
    taMisc::ScriptRecordAssignment(lay, lay->FindMemberName("name"));
    EXPECT_EQ(taMisc::record_script, "");
  }
  RecordScope rec(true);
  taMisc::RecordScript("a;\n");
  taMisc::RecordScript("b;\n");
  taMisc::StartScript(lay);
  EXPECT_EQ(taMisc::record_script, "a;\nb;\nLayer* ths = " + lay->GetPath() + ";\n");
}

TEST(ScriptRecord, AssignmentsWriteValuesAsScriptText) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 1);
  Layer* out = f.AddLayer("out", 1);
  Projection* p = f.AddPrjn(out, in);
  p->SetName("say \"hi\"\\now");
  p->recv_idx = 7;
  p->off = true;
  const taString pp = p->GetPath();
  struct Case {
    const char* member;
    taString value;
  };
  const Case cases[] = {
      {"name", "\"say \\\"hi\\\"\\\\now\""},
      {"recv_idx", "7"},
      {"off", p->FindMemberName("off")->GetValStr(p)},
      {"from_type", "Projection::CUSTOM"},
      {"from", in->GetPath()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    RecordScope rec(true);
    MemberDef* md = p->FindMemberName(c.member);
    ASSERT_NE(md, nullptr);
    taMisc::ScriptRecordAssignment(p, md);
    EXPECT_EQ(taMisc::record_script, pp + "." + c.member + " = " + c.value + ";\n");
  }
  // the enum form writes the same; on a member that is no enum it is the general form
  RecordScope rec(true);
  taMisc::SREAssignment(p, p->FindMemberName("from_type"));
  taMisc::SREAssignment(p, p->FindMemberName("recv_idx"));
  p->from.set(nullptr);
  taMisc::ScriptRecordAssignment(p, p->FindMemberName("from"));
  EXPECT_EQ(taMisc::record_script, pp + ".from_type = Projection::CUSTOM;\n" + pp + ".recv_idx = 7;\n" + pp +
                                       ".from = NULL;\n");
}
