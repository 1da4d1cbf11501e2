// Scripts driving a network view: the calls work as they do from C++, and calls with bad
// arguments (a null view, an index out of range, a name the view does not know, a unit of
// another network) are reported and change nothing else, never a crash.
#include "gui_fixture.h"

#include <functional>
#include <sstream>

#include "DumpFile.h"
#include "Layer.h"
#include "Projection.h"
#include "T3Annotation.h"
#include "LayerView.h"
#include "NetView.h"
#include "Network.h"
#include "Program.h"
#include "Unit.h"
#include "TypeDef.h"
#include "UserScript.h"
#include "UnitGroupView.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taColor.h"
#include "taMsgSink.h"

namespace {

struct NetViewScriptTest : guitest::RootFixture {
  Network *net = nullptr, *other = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = false;
    net = NewNet("Net");
    other = NewNet("Other");
  }
  Network* NewNet(const char* nm) {
    auto* n = static_cast<Network*>(prj->networks.New(1, Network::StatTypeDef()));
    n->SetName(nm);
    Layer* lay = n->layers.New(1, Layer::StatTypeDef());
    lay->SetName("Input");
    lay->un_geom.x = 3;
    lay->un_geom.y = 2;
    lay->UpdateAfterEdit();
    n->Build();
    return n;
  }
  // runs the script in a new program with `network` and `other_u` (a unit of the other network)
  int Run(const taString& script) {
    auto* prog = static_cast<Program*>(prj->programs.New(1, Program::StatTypeDef()));
    prog->args.New(1, nullptr, "network")->SetObject(net);
    prog->args.New(1, nullptr, "other_u")->SetObject(other->UnFmIdx_Safe(1));
    static_cast<UserScript*>(prog->prog_code.New(1, UserScript::StatTypeDef()))->script = script;
    return prog->Run();
  }
};

TEST_F(NetViewScriptTest, ScriptCallsReachTheViewAndBadArgumentsAreReported) {
  NetView* nv = net->FindMakeView();
  ASSERT_TRUE(nv);
  struct Case {
    const char* what;
    const char* script;   // after `NetView* nv = network.FindMakeView();`
    int errors, warnings;
    const char* says;     // a piece of the report ("" when none)
    std::function<void()> check;
  } cases[] = {
      {"a variable chosen by name", "nv.SelectVar(\"net\");", 0, 0, "",
       [&] { EXPECT_EQ(nv->unitDispVar(), "net"); }},
      {"an unknown variable: none shown", "nv.SelectVar(\"no_such\");", 0, 1, "no variable no_such",
       [&] { EXPECT_EQ(nv->unitDispVar(), ""); }},
      {"by index", "nv.setUnitDisp(0);", 0, 0, "", [&] { EXPECT_EQ(nv->unit_disp_idx, 0); }},
      {"an index out of range", "nv.setUnitDisp(999);", 0, 1, "no variable at index 999",
       [&] { EXPECT_EQ(nv->unit_disp_idx, -1); }},
      {"through the network, unknown", "network.SetViewVar(\"zzz\");", 0, 1, "no variable zzz",
       [&] { EXPECT_EQ(net->GetViewVar(), ""); }},
      {"the pick by script", "nv.setUnitSrc(NULL, network.UnFmIdx_Safe(2));", 0, 0, "",
       [&] { EXPECT_EQ(nv->unitSrc(), net->UnFmIdx_Safe(2)); }},
      {"a unit of another network is no pick", "nv.setUnitSrc(NULL, other_u);", 1, 0, "is not in the network Net",
       [&] { EXPECT_EQ(nv->unitSrc(), net->UnFmIdx_Safe(2)); }},
      {"nor through the network", "network.SetViewSrcU(other_u);", 1, 0, "pick a unit of the network",
       [&] { EXPECT_EQ(net->GetViewSrcU(), net->UnFmIdx_Safe(2)); }},
      // no pick: the view picks again by the stored path, as after loading
      {"a null pick", "network.SetViewSrcU(NULL); nv.FindUnitView(NULL);", 0, 0, "",
       [&] { EXPECT_EQ(nv->unitSrc(), net->UnFmIdx_Safe(2)); }},
      {"a layer's display mode", "nv.SetLayDispMode(\"Input\", 1);", 0, 0, "",
       [&] { EXPECT_EQ(nv->GetLayDispMode("Input"), 1); }},
      {"a mode that is none", "nv.SetLayDispMode(\"Input\", 7);", 1, 0, "7 is no display mode",
       [&] { EXPECT_EQ(nv->GetLayDispMode("Input"), 1); }},
      {"an unknown layer", "nv.SetLayDispMode(\"Nope\", 2); if (nv.GetLayDispMode(\"Nope\") != -1) taMisc::Error(\"stored\");",
       0, 1, "no layer named Nope", [&] { EXPECT_EQ(nv->GetLayDispMode("Nope"), -1); }},
      {"copy from no view", "nv.CopyFromView(NULL);", 1, 0, "give the network view to copy", nullptr},
      {"a movie of no size", "nv.HistMovie(0, 480, \"m_\");", 1, 0, "is not a size", nullptr},
      {"a net text place that is none", "network.PlaceNetText(99, 2);", 1, 0, "no value of Network::NetTextLoc",
       [&] { EXPECT_FLOAT_EQ(nv->net_text_xform.scale.x, 0.8f); }},
      {"nulls that mean none", "nv.SetHighlightSpec(NULL); nv.SetColorSpec(NULL); if (NetView::UsesSpec(NULL, NULL)) taMisc::Error(\"uses\");",
       0, 0, "", nullptr},
      {"a view that is not there", "NetView* none = NULL; none.SelectVar(\"act\");", 1, 0, "", nullptr},
      {"a layer aligning the network's own view", "LayerView* lv = nv.children[0].children[0]; lv.UseViewer(nv);", 1, 0,
       "the network's own view cannot show a layer", [&] {
         EXPECT_EQ(nv->FindLayerView(net->FindLayer("Input"))->disp_mode, LayerView::DISP_UNITS);
         EXPECT_FLOAT_EQ(nv->main_xform.scale.x, 1);
       }},
      {"the network and the pick", "if (nv.net() != network) taMisc::Error(\"net\"); if (nv.unit_src != network.UnFmIdx_Safe(2)) taMisc::Error(\"unit_src\");",
       0, 0, "", nullptr},
      {"a variable by its index, with its saved range", "nv.setUnitDispMd(1); if (nv.unit_scrng == NULL) taMisc::Error(\"no range\");", 0, 0, "",
       [&] {
         EXPECT_EQ(nv->unit_disp_idx, 1);
         ASSERT_TRUE(nv->unit_scrng.ptr());
         EXPECT_EQ(nv->unit_scrng->var_name, nv->membs[1]);
       }},
      {"none by index", "nv.setUnitDispMd(-1); if (nv.unit_scrng != NULL) taMisc::Error(\"a range\");", 0, 0, "",
       [&] { EXPECT_EQ(nv->unit_disp_idx, -1); }},
      {"the viewer's mode for a variable, without a viewer", "nv.UpdateViewerModeForMd(0); nv.UpdateViewerModeForMd(999);", 0, 0, "",
       [&] { EXPECT_FALSE(nv->no_init_on_render); }},
      {"the counters shown", "nv.InitCtrHist(true); if (nv.n_counters < 1) taMisc::Error(\"no counters\");", 0, 0, "",
       [&] { EXPECT_GT(nv->n_counters, 0); }},
      {"the panel without a window", "nv.InitPanel(); nv.UpdatePanel();", 0, 0, "", nullptr},
      {"a layer edit passed on", "LayerView* lv = nv.children[0].children[0]; nv.Layer_DataUAE(lv); nv.Layer_DataUAE(NULL); "
       "if (!lv.hasViewProperties()) taMisc::Error(\"props\");", 0, 0, "", nullptr},
      {"an annotation's place in the network's units",
       "nv.AnnoteLine(4, 2, 1, 2, 2, 0); T3Annotation* a = nv.annotations[nv.annotations.size - 1]; nv.DataUnitsXForm(a.pos, a.size);", 0, 0, "",
       [&] {
         T3Annotation* a = nv->annotations.Peek();
         ASSERT_TRUE(a);
         EXPECT_FLOAT_EQ(a->pos.x, 4 / nv->eff_max_size.x);
         EXPECT_FLOAT_EQ(a->pos.y, 1 / nv->eff_max_size.z);
         EXPECT_FLOAT_EQ(a->pos.z, 2 / nv->eff_max_size.y);
         EXPECT_FLOAT_EQ(a->size.z, 2 / nv->eff_max_size.y);
       }},
      {"no annotation to place", "nv.DataUnitsXForm(NULL, NULL);", 1, 0, "", nullptr},
      {"the auto scale of a layer and of the layers' group",
       "bool upd = false; LayerView* lv = nv.children[0].children[0]; lv.UpdateAutoScale(upd); LayerGroupView* lg = nv.children[0]; lg.UpdateAutoScale(upd);",
       0, 0, "", nullptr},
      {"a saved range to its defaults", "nv.InitScaleRange(nv.scale_ranges[0]);", 0, 0, "", nullptr},
      {"a layer showing only its frame", "LayerView* lv = nv.children[0].children[0]; lv.UseViewer(NULL);", 0, 0, "",
       [&] { EXPECT_EQ(nv->GetLayDispMode("Input"), LayerView::DISP_FRAME); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    taMsgCapture cap;
    Run(taString("NetView* nv = network.FindMakeView();\n") + c.script);
    EXPECT_EQ(cap.errors(), c.errors) << cap.Last().chars();
    EXPECT_EQ(cap.warnings(), c.warnings) << cap.Last().chars();
    if (*c.says) { EXPECT_TRUE(cap.Contains(c.says)) << cap.Last().chars(); }
    if (c.check) c.check();
  }
  EXPECT_EQ(net->FindView(), nv);   // one view throughout
  {
    // a new view in a new frame, which the frame argument hands back
    taMsgCapture cap;
    Run("T3Panel* fr = NULL; NetView* v2 = NetView::New(network, fr);\n"
        "if (v2 == NULL || fr == NULL || v2.GetFrame() != fr || v2.net() != network) taMisc::Error(\"no new view\");");
    EXPECT_EQ(cap.errors(), 0) << cap.Last().chars();
  }
  // the view operations are the network's, so every kind of network has them
  for (const char* t : {"Network", "BpNetwork", "LeabraNetwork"}) {
    TypeDef* td = TypeDef::FindGlobalTypeName(t);
    ASSERT_TRUE(td) << t;
    for (const char* m : {"FindMakeView", "FindView", "NewView", "GetViewSrcU"}) EXPECT_TRUE(td->FindMethodName(m)) << t << "::" << m;
  }
  EXPECT_TRUE(TypeDef::FindGlobalTypeName("PrjnView")->FindMethodName("prjn"));
}


// a unit's shown value, colour and scaled value come back to the script's variables as the
// view's own per-unit call gives them; no unit group view is an error
TEST_F(NetViewScriptTest, UnitDisplayValuesComeBackToTheScript) {
  NetView* nv = net->FindMakeView();
  ASSERT_TRUE(nv);
  nv->SelectVar("act");
  Unit* u = net->UnFmIdx_Safe(2);
  ASSERT_TRUE(u);
  u->act = 0.5f;
  nv->UpdateDisplay(false);
  UnitGroupView* ugv = nv->FindLayerView(net->FindLayer("Input"))->unitGroupView();
  ASSERT_TRUE(ugv);
  taVector2i co(1, 0);
  float val = 0, sc = 0;
  T3Color c;
  nv->GetUnitDisplayVals(ugv, co, val, c, sc);
  taColor col;
  ZscStandaloneHost host;
  host.SetScriptName("view.zsc");
  host.AddVar("nv", NetView::StatTypeDef(), Variant((taBase*)nv));
  host.AddVar("ugv", UnitGroupView::StatTypeDef(), Variant((taBase*)ugv));
  host.AddVar("co", taVector2i::StatTypeDef(), Variant((taBase*)&co));
  host.AddVar("col", taColor::StatTypeDef(), Variant((taBase*)&col));
  {
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile("float v = -9; float sc = -9; nv.GetUnitDisplayVals(ugv, co, v, col, sc); return v + \" \" + sc;", &host));
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last().chars();
    EXPECT_EQ(s.return_value().toString(), taString(val) + " " + taString(sc));
    EXPECT_FLOAT_EQ(col.r, c[0]);
    EXPECT_FLOAT_EQ(col.g, c[1]);
    EXPECT_FLOAT_EQ(col.b, c[2]);
    EXPECT_FLOAT_EQ(col.a, 1.0f);
  }
  for (const char* bad : {"float v; float sc; nv.GetUnitDisplayVals(NULL, co, v, col, sc);",
                          "float v; float sc; nv.GetUnitDisplayVals(ugv, NULL, v, col, sc);",
                          "float sc; nv.GetUnitDisplayVals(ugv, co, 1.0, col, sc);"}) {
    SCOPED_TRACE(bad);
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile(bad, &host));
    s.Run();
    EXPECT_EQ(cap.errors(), 1) << cap.Last().chars();
  }
}

// the chosen variable's member as the view holds it: the unit's member for a unit variable,
// the connection type's for a weight, none for a name the units lack; the value each unit
// shows is the one that member holds
TEST_F(NetViewScriptTest, TheChosenMemberIsTheOneTheUnitsShow) {
  Layer* hid = net->layers.New(1, Layer::StatTypeDef());
  hid->SetName("Hidden");
  hid->un_geom.x = 2;
  hid->UpdateAfterEdit();
  Projection* p = hid->projections.New(1, Projection::StatTypeDef());
  p->from_type = Projection::CUSTOM;
  p->from = net->FindLayer("Input");
  p->UpdateAfterEdit();
  net->Build();
  net->Connect();
  NetView* nv = net->FindMakeView();
  ASSERT_TRUE(nv);
  ASSERT_GE(nv->membs.FindEl("r.wt"), 0);
  MemberDef* act = Unit::StatTypeDef()->FindMemberName("act");
  MemberDef* net_md = Unit::StatTypeDef()->FindMemberName("net");
  MemberDef* wt = p->con_type->FindMemberName("wt");
  struct Case {
    const char* what;
    const char* script;
    MemberDef* md;   // what unit_disp_md must be
  } cases[] = {
      {"a unit variable", "nv.SelectVar(\"act\");", act},
      {"another", "nv.SelectVar(\"net\");", net_md},
      {"a receiving weight", "nv.SelectVar(\"r.wt\");", wt},
      {"a sending weight", "nv.SelectVar(\"s.wt\");", wt},
      {"a name the units lack", "nv.SelectVar(\"no_such\");", nullptr},
      {"by index", "nv.setUnitDisp(nv.membs.FindEl(\"act\"));", act},
      {"an index out of range", "nv.setUnitDisp(999);", nullptr},
      {"the variables found again keep the choice", "nv.SelectVar(\"net\"); nv.GetMembs();", net_md},
      {"none", "nv.setUnitDispMd(-1);", nullptr},
  };
  ZscStandaloneHost host;
  host.AddVar("nv", NetView::StatTypeDef(), Variant((taBase*)nv));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile((taString(c.script) + " return nv.unit_disp_md;").chars(), &host)) << cap.Last().chars();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last().chars();
    EXPECT_EQ(nv->unit_disp_md, c.md);
    EXPECT_EQ(s.return_value().toString(), c.md ? c.md->owner_type->name + "::" + c.md->name : taString("NULL"));
    if (c.md != act && c.md != net_md) continue;
    nv->UpdateDisplay(false);
    UnitGroupView* ugv = nv->FindLayerView(net->FindLayer("Input"))->unitGroupView();
    ASSERT_TRUE(ugv);
    Unit* u = net->FindLayer("Input")->units.Leaf(4);
    u->act = 0.25f;
    u->net = -0.5f;
    taVector2i co;
    u->LayerDispPos(co);
    float val = 0, sc = 0;
    T3Color col;
    nv->GetUnitDisplayVals(ugv, co, val, col, sc);
    EXPECT_EQ(val, *static_cast<float*>(nv->unit_disp_md->GetOff(u)));
  }
}

// the counters' history a script reads: one frame of ctr_hist per saved step, ctr_hist_idx
// naming them oldest first, as the net text shows them when stepping back; a script that
// reshapes the matrix or breaks the index makes the history start again, never read or write
// outside it
TEST_F(NetViewScriptTest, TheCounterHistoryIsAMatrixOfTextsWithItsCircularIndex) {
  NetView* nv = net->FindMakeView();
  ASSERT_TRUE(nv);
  nv->hist_max = 3;
  nv->InitCtrHist(true);
  const taString lines = nv->CounterText();
  int epoch_row = -1;
  for (int r = 0, at = 0; at >= 0; ++r, at = lines.index('\n', at) < 0 ? -1 : lines.index('\n', at) + 1)
    if (lines.from(at).startsWith("epoch: ")) {
      epoch_row = r;
      break;
    }
  ASSERT_GE(epoch_row, 0) << lines.chars();
  ZscStandaloneHost host;
  host.AddVar("nv", NetView::StatTypeDef(), Variant((taBase*)nv));
  host.AddVar("network", Network::StatTypeDef(), Variant((taBase*)net));
  host.AddVar("row", TypeOf<int>(), Variant(epoch_row));
  auto run = [&](const taString& text) {
    ZscScript s;
    taMsgCapture cap;
    EXPECT_TRUE(s.Compile(text.chars(), &host)) << cap.Last().chars();
    EXPECT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last().chars();
    EXPECT_EQ(cap.errors(), 0) << cap.Last().chars();
    return s.return_value().toString();
  };
  // updates at epochs first .. last; the shape and the saved epochs, oldest first
  auto updates = [&](int first, int last) {
    return run("for (int e = " + taString(first) + "; e <= " + taString(last) +
               "; e++) { network.epoch = e; nv.UpdateUnitValues(); }\n"
               "String r = nv.ctr_hist.dims() + \" \" + nv.ctr_hist.dim(0) + \" \" + nv.ctr_hist.dim(1) + \":\";\n"
               "for (int k = 0; k < nv.ctr_hist_idx.length; k++) r += \" \" + nv.ctr_hist.SafeElAsStr(row, nv.ctr_hist_idx.CircIdx(k));\n"
               "return r;");
  };
  const taString shape = "2 " + taString(nv->n_counters) + " 3:";
  EXPECT_EQ(updates(0, 4), shape + " 2 3 4");   // five updates, the last three kept
  // stepping back shows the texts of those frames
  for (int back = 1; back <= 3; ++back) {
    SCOPED_TRACE(back);
    nv->hist_idx = back;
    EXPECT_NE(nv->CounterText().index("epoch: " + taString(5 - back)), -1) << nv->CounterText().chars();
  }
  nv->hist_idx = 0;
  struct Disturb {
    const char* what;
    const char* script;
  } disturbs[] = {
      {"a matrix of one cell", "nv.ctr_hist.SetGeom(2, 1, 1);"},
      {"a matrix of one dimension", "nv.ctr_hist.SetGeom(1, 4);"},
      {"no frames", "nv.ctr_hist.Reset();"},
      {"an index past the frames", "nv.ctr_hist_idx.length = 1000; nv.ctr_hist_idx.st_idx = -5;"},
      {"a negative length", "nv.ctr_hist_idx.length = -4;"},
      {"a start past the frames", "nv.ctr_hist_idx.st_idx = 7;"},
  };
  for (const Disturb& d : disturbs) {
    SCOPED_TRACE(d.what);
    nv->InitCtrHist(true);
    updates(0, 4);   // a full ring
    run(taString(d.script) + " return \"\";");
    EXPECT_EQ(updates(10, 11), shape + " 10 11");
    EXPECT_TRUE(nv->HistBackAll());
    EXPECT_NE(nv->CounterText().index("epoch: 10"), -1) << nv->CounterText().chars();
    nv->hist_idx = 0;
  }
  // a history longer than memory holds is refused, and the view keeps the length it had
  {
    taMsgCapture cap;
    nv->hist_max = 1000000000;
    nv->InitCtrHist(false);
    EXPECT_GE(cap.errors(), 1);
    for (int e = 20; e < 22; ++e) {
      net->epoch = e;
      nv->SaveCtrHist();
    }
    // and with no frames left to keep it in, no step is saved
    nv->ctr_hist.Reset();
    nv->SaveCtrHist();
    EXPECT_EQ(nv->histLength(), 0);
    EXPECT_EQ(nv->ctr_hist.Frames(), 0);
    nv->hist_max = 3;
    nv->InitCtrHist(false);
  }
  EXPECT_EQ(updates(30, 31), shape + " 30 31");
  // neither is saved with the view, nor copied by a copy of it
  std::ostringstream os;
  ASSERT_TRUE(DumpFile::Save(os, nv));
  EXPECT_EQ(os.str().find("ctr_hist"), std::string::npos);
  EXPECT_EQ(os.str().find("unit_disp_md"), std::string::npos);
}

}  // namespace
