// Script recording: lines are kept only while recording is on, and assignments write the
// member's value as script text -- strings quoted and escaped, enums named by their class,
// object references as the objects' paths.

#include <gtest/gtest.h>

#include "Connection.h"
#include "UnitSpec.h"
#include "net_fixture.h"
#include "taMsgSink.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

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

// a type member is recorded as its name in quotes, which is how a script sets it: a recorded
// line replays; a type of another kind than the member's, a name no type has, or none where
// the member takes none only with NULL_OK (as SetConType refuses NULL), is an error of the
// line and the member keeps its type
TEST(ScriptRecord, ATypeMemberIsRecordedAsAScriptSetsIt) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 1);
  Projection* p = f.AddPrjn(f.AddLayer("out", 1), in);
  TypeDef* con = Connection::StatTypeDef();
  ASSERT_EQ(p->con_type, con);
  {
    RecordScope rec(true);
    taMisc::ScriptRecordAssignment(p, p->FindMemberName("con_type"));
    EXPECT_EQ(taMisc::record_script, p->GetPath() + ".con_type = \"Connection\";\n");
  }
  struct Case {
    const char* text;
    const char* msg;   // "" for a line that sets the member
    TypeDef* after;
  } cases[] = {
      {"p.con_type = \"Connection\";", "", con},
      {"p.con_type = NULL;", "member 'con_type' of Projection takes a kind of Connection, not NULL", con},
      {"p.con_type = \"\";", "member 'con_type' of Projection takes a kind of Connection, not NULL", con},
      {"p.con_type = \" NULL \";", "member 'con_type' of Projection takes a kind of Connection, not NULL", con},
      {"us.bias_con_type = NULL;", "", con},
      {"p.con_type = \"Layer\";", "member 'con_type' of Projection takes a kind of Connection, not Layer", con},
      {"p.con_type = \"NoSuchType\";", "no type named NoSuchType", con},
      {"p.con_type = 3;", "wrong type: cannot convert", con},
      {"p.con_type = p;", "wrong type: cannot convert", con},
  };
  UnitSpec* us = in->GetUnitSpec();
  ASSERT_NE(us, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    p->con_type = con;
    us->bias_con_type = con;
    ZscStandaloneHost host;
    host.AddVar("p", Projection::StatTypeDef(), Variant((taBase*)p));
    host.AddVar("us", UnitSpec::StatTypeDef(), Variant((taBase*)us));
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(c.text, &host)) << cap.Last();
    script.Run();
    if (*c.msg) EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    else EXPECT_EQ(cap.errors(), 0) << cap.Last();
    EXPECT_EQ(p->con_type, c.after);
    // (the member that takes none, with NULL_OK: a unit spec's bias_con_type)
    EXPECT_EQ(us->bias_con_type, c.text[0] == 'u' ? nullptr : con);
  }
}
