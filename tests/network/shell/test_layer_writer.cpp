// Layer data elements and the layer writer: name mapping and choosers, configuration
// checks, the Find/FindMake calls, applying a read row to layers and name fields, and
// AutoConfig's matching of columns with layers.

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "LayerWriter.h"
#include "LayerWriterEl.h"
#include "Program.h"
#include "DataTable.h"
#include "taMsgSink.h"

#include <sstream>

namespace {

// layers Input (INPUT), Hidden (HIDDEN), Output (TARGET), each 2x1, built; a table with
// 2x1 float columns "Input" and "Output" and text columns "Name" and "Group", two rows
struct WriterNet {
  NetFixture f;
  Layer* in;
  Layer* hid;
  Layer* out;
  DataTable* dt;
  LayerWriter* lw;

  WriterNet() {
    in = f.AddLayer("Input", 2);
    hid = f.AddLayer("Hidden", 2);
    out = f.AddLayer("Output", 2);
    in->layer_type = Layer::INPUT;
    out->layer_type = Layer::TARGET;
    f.net->Build();
    dt = new DataTable;
    taBase::Ref(dt);
    dt->SetName("inputs");
    dt->NewColMatrix(taBase::VT_FLOAT, "Input", 2, 2, 1);
    dt->NewColMatrix(taBase::VT_FLOAT, "Output", 2, 2, 1);
    dt->NewCol(taBase::VT_STRING, "Name");
    dt->NewCol(taBase::VT_STRING, "Group");
    for (int r = 0; r < 2; ++r) {
      dt->AddBlankRow();
      for (int c = 0; c < 2; ++c) {
        dt->SetValAsFloatM(10.0f * (r + 1) + c, "Input", r, c);
        dt->SetValAsFloatM(-10.0f * (r + 1) - c, "Output", r, c);
      }
      dt->SetValAsString(r == 0 ? "pat_a" : "pat_b", "Name", r);
      dt->SetValAsString(r == 0 ? "grp_a" : "grp_b", "Group", r);
    }
    dt->rd_itr = -1;
    lw = new LayerWriter;
    taBase::Ref(lw);
    lw->SetName("ApplyInputs");
    lw->SetDataNetwork(dt, f.net);
  }
  ~WriterNet() {
    taBase::unRefDone(lw);
    taBase::unRefDone(dt);
  }
  LayerWriterEl* Add(const char* col, const char* lay, LayerDataEl::NetTarget tg = LayerDataEl::LAYER) {
    auto* el = static_cast<LayerWriterEl*>(lw->AddLayerData());
    el->col_name = col;
    el->layer_name = lay;
    el->net_target = tg;
    return el;
  }
  Unit* U(Layer* lay, int i) { return lay->units.Leaf(i); }
};

}  // namespace

TEST(LayerDataEl, NamesFillEachOtherOnlyWhenOneIsEmpty) {
  struct Case {
    const char* col;
    const char* lay;
    const char* want_col;
    const char* want_lay;
  };
  const Case cases[] = {
      {"Input", "", "Input", "Input"},
      {"", "Output", "Output", "Output"},
      {"Input", "Output", "Input", "Output"},
      {"", "", "", ""},
  };
  WriterNet w;
  for (const Case& c : cases) {
    SCOPED_TRACE(taString(c.col) + "/" + c.lay);
    LayerWriterEl* el = w.Add(c.col, c.lay);
    el->UpdateAfterEdit();
    EXPECT_EQ(el->col_name, taString(c.want_col));
    EXPECT_EQ(el->layer_name, taString(c.want_lay));
  }
}

TEST(LayerDataEl, ChoosersFillTheNamesAndEmptyAgain) {
  WriterNet w;
  LayerWriterEl* el = w.Add("", "");
  el->col_lookup = w.dt->FindColName("Output");
  el->layer = w.in;
  el->UpdateAfterEdit();
  EXPECT_EQ(el->col_name, taString("Output"));
  EXPECT_EQ(el->layer_name, taString("Input"));
  EXPECT_TRUE(el->col_lookup.isNull());
  EXPECT_TRUE(el->layer.isNull());
  // a column removed while picked leaves the chooser empty, not dangling
  el->col_lookup = w.dt->FindColName("Group");
  w.dt->RemoveCol("Group");
  EXPECT_TRUE(el->col_lookup.isNull());
  el->UpdateAfterEdit();
  EXPECT_EQ(el->col_name, taString("Output"));
}

TEST(LayerDataEl, BindingsFollowTheWriterAndTheirTargets) {
  WriterNet w;
  // a new element starts bound to its writer's table and network, with the chooser lists
  LayerWriterEl* el = w.Add("Input", "Input");
  EXPECT_EQ(el->data.ptr(), w.dt);
  EXPECT_EQ(el->network.ptr(), w.f.net);
  EXPECT_EQ(el->data_cols, &w.dt->data);
  EXPECT_EQ(el->layer_group, &w.f.net->layers);
  // an element with no table of its own takes the writer's on its next edit
  el->SetDataNetwork(nullptr, nullptr);
  EXPECT_EQ(el->data_cols, nullptr);
  EXPECT_EQ(el->layer_group, nullptr);
  el->UpdateAfterEdit();
  EXPECT_EQ(el->data.ptr(), w.dt);
  EXPECT_EQ(el->data_cols, &w.dt->data);
  EXPECT_EQ(el->layer_group, nullptr);
  // the writer's edit passes both down again
  w.lw->UpdateAfterEdit();
  EXPECT_EQ(el->network.ptr(), w.f.net);
  EXPECT_EQ(el->layer_group, &w.f.net->layers);
  // the column list goes with its table
  taBase::unRefDone(w.dt);
  w.dt = nullptr;
  EXPECT_TRUE(el->data.isNull());
  EXPECT_EQ(el->data_cols, nullptr);
  w.dt = new DataTable;   // for the fixture's release
  taBase::Ref(w.dt);
}

TEST(LayerDataEl, DisplayNames) {
  WriterNet w;
  LayerWriterEl* lay_el = w.Add("Input", "In2");
  LayerWriterEl* name_el = w.Add("Name", "Name", LayerDataEl::TRIAL_NAME);
  LayerWriterEl* grp_el = w.Add("Group", "", LayerDataEl::GROUP_NAME);
  EXPECT_EQ(lay_el->GetDisplayName(), taString("data chan: Input net: LAYER In2"));
  EXPECT_EQ(name_el->GetDisplayName(), taString("data chan: Name net: TRIAL_NAME"));
  EXPECT_EQ(grp_el->GetDisplayName(), taString("data chan: Group net: GROUP_NAME"));
  EXPECT_EQ(lay_el->GetName(), taString("Input"));
  EXPECT_EQ(w.lw->GetDisplayName(), taString("ApplyInputs fm data: inputs to net: net"));
  LayerWriter bare;
  bare.SetName("lw");
  EXPECT_EQ(bare.GetDisplayName(), taString("lw"));
}

TEST(LayerDataEl_List, FindAndFindMakeMatchNamesExactly) {
  WriterNet w;
  LayerDataEl_List& l = w.lw->layer_data;
  LayerWriterEl* a = w.Add("Input", "Input");
  LayerWriterEl* b = w.Add("Output", "Output");
  EXPECT_EQ(l.FindColName("Output"), b);
  EXPECT_EQ(l.FindColName("output"), nullptr);
  EXPECT_EQ(l.FindLayerName("Input"), a);
  EXPECT_EQ(l.FindLayerData("Input", "Output"), nullptr);
  EXPECT_EQ(l.FindLayerData("Output", "Output"), b);

  bool made = true;
  EXPECT_EQ(l.FindMakeLayerData("Input", "Input", made), a);
  EXPECT_FALSE(made);
  EXPECT_EQ(l.size, 2);
  LayerDataEl* c = l.FindMakeLayerData("Input", "Output", made);
  EXPECT_TRUE(made);
  ASSERT_EQ(l.size, 3);
  EXPECT_EQ(l.FastEl(2), c);
  EXPECT_TRUE(c->InheritsFrom(LayerWriterEl::StatTypeDef()));
  EXPECT_EQ(c->col_name, taString("Input"));
  EXPECT_EQ(c->layer_name, taString("Output"));

  LayerDataEl* d = l.FindMakeColName("Name", made);
  EXPECT_TRUE(made);
  EXPECT_EQ(d->col_name, taString("Name"));
  EXPECT_TRUE(d->layer_name.empty());
  EXPECT_EQ(l.FindMakeColName("Name", made), d);
  EXPECT_FALSE(made);
  LayerDataEl* e = l.FindMakeLayerName("Hidden", made);
  EXPECT_TRUE(made);
  EXPECT_EQ(e->layer_name, taString("Hidden"));
  EXPECT_TRUE(e->col_name.empty());
  EXPECT_EQ(l.size, 5);
}

TEST(LayerDataEl, ConfigChecks) {
  WriterNet w;
  struct Case {
    const char* what;
    const char* col;
    const char* lay;
    LayerDataEl::NetTarget tg;
    bool ok;
    const char* msg;   // piece of the error, or null
  };
  const Case cases[] = {
      {"mapped", "Input", "Input", LayerDataEl::LAYER, true, nullptr},
      {"no column name", "", "Input", LayerDataEl::LAYER, false, "col_name is empty"},
      {"no such column", "Nope", "Input", LayerDataEl::LAYER, false, "column named Nope not found in data: inputs"},
      {"no such layer", "Input", "Gone", LayerDataEl::LAYER, false,
       "cannot find layer named: Gone in network: net -- rename the layer back, or set layer_name of the writer's "
       "element for column Input to one of its layers (Input, Hidden, Output)"},
      {"name target needs no layer", "Name", "Gone", LayerDataEl::TRIAL_NAME, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayerWriterEl* el = w.Add(c.col, c.lay, c.tg);
    taMsgCapture cap;
    EXPECT_EQ(el->CheckConfig(false), c.ok);
    if (c.msg) {
      EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last().chars();
    } else {
      EXPECT_EQ(cap.errors(), 0);
    }
    // quiet checks fail the same way without a report
    taMsgCapture cap_q;
    EXPECT_EQ(el->CheckConfig(true), c.ok);
    EXPECT_EQ(cap_q.errors(), 0);
    w.lw->layer_data.RemoveEl(el);
  }
  // without a table or a network nothing is checked
  LayerWriterEl* el = w.Add("", "Gone");
  el->SetDataNetwork(w.dt, nullptr);
  taMsgCapture cap;
  EXPECT_TRUE(el->CheckConfig(false));
  el->SetDataNetwork(nullptr, w.f.net);
  EXPECT_TRUE(el->CheckConfig(false));
  EXPECT_EQ(cap.msgs.size(), 0u);
}

TEST(LayerWriter, ConfigChecksOfTheWriter) {
  WriterNet w;
  LayerWriterEl* bad = w.Add("Nope", "Input");
  {
    taMsgCapture cap;
    EXPECT_FALSE(w.lw->CheckConfig(false));
    EXPECT_TRUE(cap.Contains("column named Nope not found"));
  }
  w.lw->layer_data.RemoveEl(bad);
  // a hidden layer written through its type warns unless the element is quiet; the check
  // still passes
  LayerWriterEl* hid = w.Add("Input", "Hidden");
  {
    taMsgCapture cap;
    EXPECT_TRUE(w.lw->CheckConfig(false));
    EXPECT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Contains("layer_type is HIDDEN -- not appropriate for writing to (by default)."));
  }
  hid->quiet = true;
  {
    taMsgCapture cap;
    EXPECT_TRUE(w.lw->CheckConfig(false));
    EXPECT_EQ(cap.warnings(), 0);
  }
  hid->quiet = false;
  hid->use_layer_type = false;
  {
    taMsgCapture cap;
    EXPECT_TRUE(w.lw->CheckConfig(false));
    EXPECT_EQ(cap.warnings(), 0);
  }
  LayerWriter bare;
  taMsgCapture cap;
  EXPECT_FALSE(bare.CheckConfig(false));
  EXPECT_TRUE(cap.Contains("data is NULL"));
  EXPECT_TRUE(cap.Contains("network is NULL"));
}

// a program's Init checks the writer among its objects: a layer renamed after the writer was
// set up is an error there, naming the program and the writer; a writer the program has not
// bound yet (its script binds it as it runs) is none
TEST(LayerWriter, ProgramInitChecksItsWriter) {
  WriterNet w;
  w.Add("Input", "Input");
  w.Add("Output", "Output");
  Program prog;
  prog.SetName("ApplyInputs");
  auto* lw = static_cast<LayerWriter*>(prog.objs.New(1, LayerWriter::StatTypeDef(), "LayerWriter_0"));
  {
    taMsgCapture cap;
    EXPECT_EQ(prog.Init(), Program::RV_OK) << cap.Last();   // unbound: no fault yet
    EXPECT_EQ(cap.errors(), 0);
  }
  lw->layer_data.Copy(w.lw->layer_data);
  lw->SetDataNetwork(w.dt, w.f.net);
  EXPECT_EQ(prog.Init(), Program::RV_OK);
  w.in->SetName("In");
  taMsgCapture cap;
  EXPECT_EQ(prog.Init(), Program::RV_CHECK_ERR);
  EXPECT_EQ(prog.run_state, Program::NOT_INIT);
  ASSERT_EQ(cap.errors(), 1);
  EXPECT_EQ(cap.msgs.back().where, "program ApplyInputs: LayerWriter LayerWriter_0");
  EXPECT_TRUE(cap.Last(2).startsWith("cannot find layer named: Input in network: net -- rename the layer back")) << cap.Last(2);
  EXPECT_TRUE(cap.Last(2).contains("(In, Hidden, Output)")) << cap.Last(2);
  w.in->SetName("Input");
  EXPECT_EQ(prog.Init(), Program::RV_OK);
  prog.objs.RemoveAll();
}

// A program's writer that gives an input or target layer nothing would train on nothing with
// no error: its Init stops, naming the layer, the table and what to do. Hidden and lesioned
// layers need no data, and a writer of one's own may leave layers to another.
TEST(LayerWriter, ProgramInitStopsOnALayerWithoutData) {
  struct Case {
    const char* what;
    bool drop_output_col;   // the table lacks the Output column
    bool map_output;        // the writer has an element for Output
    bool lesion_output;
    const char* message;    // "" = Init succeeds
  };
  const Case cases[] = {
      {"both mapped", false, true, false, ""},
      {"no element, the table has the column", false, false, false,
       "gives no data to the target layer Output of network net though its table inputs has a column of that name -- press the writer's AutoConfig"},
      {"no column", true, false, false,
       "has no data for the target layer Output of network net -- its table inputs has no column named Output: give the table that column"},
      {"lesioned layer", true, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriterNet w;
    if (c.drop_output_col) w.dt->RemoveCol("Output");
    if (c.lesion_output) w.out->SetLayerFlag(Layer::LESIONED);
    Program prog;
    prog.SetName("ApplyInputs");
    auto* lw = static_cast<LayerWriter*>(prog.objs.New(1, LayerWriter::StatTypeDef(), "LayerWriter_0"));
    lw->SetDataNetwork(w.dt, w.f.net);
    auto* in_el = static_cast<LayerWriterEl*>(lw->AddLayerData());
    in_el->col_name = in_el->layer_name = "Input";
    if (c.map_output) {
      auto* out_el = static_cast<LayerWriterEl*>(lw->AddLayerData());
      out_el->col_name = out_el->layer_name = "Output";
    }
    taMsgCapture cap;
    const int rv = prog.Init();
    if (!*c.message) {
      EXPECT_EQ(rv, Program::RV_OK) << cap.Last();
      EXPECT_EQ(cap.errors(), 0);
    } else {
      EXPECT_EQ(rv, Program::RV_CHECK_ERR);
      ASSERT_EQ(cap.errors(), 1);
      EXPECT_EQ(cap.msgs.back().where, "program ApplyInputs: LayerWriter LayerWriter_0");
      EXPECT_TRUE(cap.Last(2).contains(c.message)) << cap.Last(2);
    }
    prog.objs.RemoveAll();
  }
  // outside a program the writer is not held to it
  WriterNet w;
  w.Add("Input", "Input");
  EXPECT_TRUE(w.lw->CheckConfig(true));
}

TEST(LayerWriter, ApplyNeedsASelectedRow) {
  WriterNet w;
  w.Add("Input", "Input");
  for (int rd : {-1, 2}) {
    SCOPED_TRACE(rd);
    w.dt->rd_itr = rd;
    taMsgCapture cap;
    EXPECT_FALSE(w.lw->ApplyInputData());
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("data not available for reading from datatable: inputs you must perform a ReadItem"));
    EXPECT_FALSE(w.U(w.in, 0)->HasExtFlag(Unit::EXT));
    EXPECT_EQ(w.in->ext_flag, Unit::NO_EXTERNAL);
  }
  // unset table or network: false without a report
  LayerWriter bare;
  taMsgCapture cap;
  EXPECT_FALSE(bare.ApplyInputData());
  EXPECT_EQ(cap.msgs.size(), 0u);
}

TEST(LayerWriter, EmptyWriterOnAValidRowSucceeds) {
  WriterNet w;
  ASSERT_TRUE(w.dt->ReadItem(0));
  EXPECT_TRUE(w.lw->ApplyInputData());
}

TEST(LayerWriter, AppliesRowToLayersAndNameFields) {
  WriterNet w;
  LayerWriterEl* e_in = w.Add("Input", "Input");
  LayerWriterEl* e_out = w.Add("Output", "Output");
  w.Add("Name", "", LayerDataEl::TRIAL_NAME);
  w.Add("Group", "", LayerDataEl::GROUP_NAME);
  ASSERT_TRUE(w.dt->ReadItem(1));
  taMsgCapture cap;
  EXPECT_TRUE(w.lw->ApplyInputData());
  EXPECT_EQ(cap.msgs.size(), 0u);
  EXPECT_EQ(e_in->ext_flags, Unit::EXT);
  EXPECT_EQ(e_out->ext_flags, Unit::TARG);
  EXPECT_FLOAT_EQ(w.U(w.in, 0)->ext, 20.0f);
  EXPECT_FLOAT_EQ(w.U(w.in, 1)->ext, 21.0f);
  EXPECT_FLOAT_EQ(w.U(w.out, 0)->targ, -20.0f);
  EXPECT_FLOAT_EQ(w.U(w.out, 1)->targ, -21.0f);
  EXPECT_TRUE(w.U(w.out, 1)->HasExtFlag(Unit::TARG));
  EXPECT_EQ(w.f.net->trial_name, taString("pat_b"));
  EXPECT_EQ(w.f.net->group_name, taString("grp_b"));
}

TEST(LayerWriter, FlagsFollowTheLayerType) {
  struct Case {
    Layer::LayerType type;
    Unit::ExtType want;
  };
  const Case cases[] = {
      {Layer::INPUT, Unit::EXT},
      {Layer::TARGET, Unit::TARG},
      {Layer::OUTPUT, Unit::COMP},
      {Layer::HIDDEN, Unit::COMP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.type);
    WriterNet w;
    w.hid->layer_type = c.type;
    LayerWriterEl* el = w.Add("Input", "Hidden");
    el->ext_flags = Unit::NO_EXTERNAL;
    ASSERT_TRUE(w.dt->ReadItem(0));
    EXPECT_TRUE(el->ApplyInputData(w.dt, w.f.net));
    EXPECT_EQ(el->ext_flags, c.want);
    EXPECT_EQ(w.hid->ext_flag, c.want);
    Unit* u = w.U(w.hid, 1);
    EXPECT_TRUE(u->HasExtFlag(c.want));
    EXPECT_FLOAT_EQ(c.want == Unit::EXT ? u->ext : u->targ, 11.0f);
  }
  // with use_layer_type off the element's own flags are used and kept
  WriterNet w;
  LayerWriterEl* el = w.Add("Input", "Input");
  el->use_layer_type = false;
  el->ext_flags = Unit::COMP;
  ASSERT_TRUE(w.dt->ReadItem(0));
  EXPECT_TRUE(el->ApplyInputData(w.dt, w.f.net));
  EXPECT_EQ(el->ext_flags, Unit::COMP);
  EXPECT_TRUE(w.U(w.in, 0)->HasExtFlag(Unit::COMP));
  EXPECT_FLOAT_EQ(w.U(w.in, 0)->targ, 10.0f);
}

TEST(LayerWriter, FailingElementsDoNotStopTheOthers) {
  WriterNet w;
  w.Add("Input", "Gone");    // layer no longer there
  w.Add("Nope", "Input");    // column not there
  LayerWriterEl* ok = w.Add("Output", "Output");
  ok->offset.x = 1;
  LayerWriterEl* unbound = w.Add("Input", "Input");
  ASSERT_TRUE(w.dt->ReadItem(0));
  taMsgCapture cap;
  EXPECT_FALSE(w.lw->ApplyInputData());
  EXPECT_EQ(cap.msgs.size(), 0u);
  // the offset shifts the pattern: unit 1 takes cell 0, cell 1 falls off
  EXPECT_FLOAT_EQ(w.U(w.out, 1)->targ, -10.0f);
  EXPECT_FALSE(w.U(w.out, 0)->HasExtFlag(Unit::TARG));
  EXPECT_FLOAT_EQ(w.U(w.in, 1)->ext, 11.0f);
  // an element called with nothing to apply
  EXPECT_FALSE(unbound->ApplyInputData(nullptr, w.f.net));
  EXPECT_FALSE(unbound->ApplyInputData(w.dt, nullptr));
}

TEST(LayerWriter, AutoConfigMatchesColumnsAndLayers) {
  WriterNet w;
  taMsgCapture cap;
  w.lw->AutoConfig(true);
  EXPECT_EQ(cap.msgs.size(), 0u);   // the hidden layer is passed over silently
  LayerDataEl_List& l = w.lw->layer_data;
  ASSERT_EQ(l.size, 4);
  struct Want {
    const char* col;
    const char* lay;
    LayerDataEl::NetTarget tg;
  };
  const Want want[] = {
      {"Input", "Input", LayerDataEl::LAYER},
      {"Output", "Output", LayerDataEl::LAYER},
      {"Name", "", LayerDataEl::TRIAL_NAME},
      {"Group", "", LayerDataEl::GROUP_NAME},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    LayerDataEl* el = l.FastEl(i);
    EXPECT_TRUE(el->InheritsFrom(LayerWriterEl::StatTypeDef()));
    EXPECT_EQ(el->col_name, taString(want[i].col));
    EXPECT_EQ(el->layer_name, taString(want[i].lay));
    EXPECT_EQ(el->net_target, want[i].tg);
    EXPECT_EQ(el->data.ptr(), w.dt);
    EXPECT_EQ(el->network.ptr(), w.f.net);
    EXPECT_FALSE(el->HasBaseFlag(LayerDataEl::BF_MISC4));
  }
  // a second run finds the same elements and keeps their settings
  static_cast<LayerWriterEl*>(l.FastEl(0))->use_layer_type = false;
  w.lw->AutoConfig(true);
  ASSERT_EQ(l.size, 4);
  EXPECT_FALSE(static_cast<LayerWriterEl*>(l.FastEl(0))->use_layer_type);
  ASSERT_TRUE(w.dt->ReadItem(0));
  EXPECT_TRUE(w.lw->ApplyInputData());
  EXPECT_EQ(w.f.net->trial_name, taString("pat_a"));
}

TEST(LayerWriter, AutoConfigRemovesUnmatchedOnlyWhenAsked) {
  WriterNet w;
  w.lw->AutoConfig(true);
  ASSERT_EQ(w.lw->layer_data.size, 4);
  w.out->SetName("Output2");   // an element's layer no longer exists under its name
  {
    taMsgCapture cap;
    w.lw->AutoConfig(false);
    EXPECT_EQ(w.lw->layer_data.size, 4);
    EXPECT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Contains("did not find data column for layer named: Output2 of type: TARGET"));
  }
  EXPECT_NE(w.lw->layer_data.FindLayerName("Output"), nullptr);
  taMsgCapture cap;
  w.lw->AutoConfig(true);
  EXPECT_EQ(w.lw->layer_data.size, 3);
  EXPECT_EQ(w.lw->layer_data.FindLayerName("Output"), nullptr);
  EXPECT_NE(w.lw->layer_data.FindColName("Name"), nullptr);
}

TEST(LayerWriter, AutoConfigNeedsTableAndNetwork) {
  LayerWriter lw;
  lw.AddLayerData();
  taMsgCapture cap;
  lw.AutoConfig(true);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("Either the data or the network variables are not set -- please set them and try again!"));
  EXPECT_EQ(lw.layer_data.size, 1);
}

TEST(LayerWriter, CopyKeepsTheMappings) {
  WriterNet w;
  w.lw->AutoConfig(true);
  static_cast<LayerWriterEl*>(w.lw->layer_data.FastEl(1))->noise.var = 0.25;
  LayerWriter cp;
  cp.Copy(*w.lw);
  ASSERT_EQ(cp.layer_data.size, 4);
  EXPECT_EQ(cp.data.ptr(), w.dt);
  auto* el = static_cast<LayerWriterEl*>(cp.layer_data.FastEl(1));
  EXPECT_EQ(el->col_name, taString("Output"));
  EXPECT_DOUBLE_EQ(el->noise.var, 0.25);
  EXPECT_EQ(el->noise.type, Random::NONE);
  EXPECT_EQ(cp.layer_data.el_typ, LayerWriterEl::StatTypeDef());
}

TEST(LayerWriter, SavedMappingsKeepNamesNotBindings) {
  WriterNet w;
  w.lw->AutoConfig(true);
  auto* el0 = static_cast<LayerWriterEl*>(w.lw->layer_data.FastEl(0));
  el0->offset.x = 1;
  el0->quiet = true;
  std::stringstream ss;
  taMsgCapture cap;   // the writer's own table and network lie outside: saved as empty
  ASSERT_TRUE(w.lw->Save_strm(ss));
  cap.Clear();
  LayerWriter ld;
  ASSERT_TRUE(ld.Load_strm(ss));
  EXPECT_EQ(cap.errors(), 0) << cap.Last().chars();
  ASSERT_EQ(ld.layer_data.size, 4);
  auto* el = static_cast<LayerWriterEl*>(ld.layer_data.FastEl(0));
  EXPECT_EQ(el->col_name, taString("Input"));
  EXPECT_EQ(el->layer_name, taString("Input"));
  EXPECT_EQ(el->offset.x, 1);
  EXPECT_TRUE(el->quiet);
  EXPECT_TRUE(el->data.isNull());
  EXPECT_TRUE(el->network.isNull());
  EXPECT_EQ(el->data_cols, nullptr);
  EXPECT_EQ(ld.layer_data.FastEl(2)->net_target, LayerDataEl::TRIAL_NAME);
  // bound again through the writer, the loaded mappings apply
  ld.SetDataNetwork(w.dt, w.f.net);
  ASSERT_TRUE(w.dt->ReadItem(0));
  EXPECT_TRUE(ld.ApplyInputData());
  EXPECT_EQ(w.f.net->group_name, taString("grp_a"));
}

TEST(LayerWriter, ElementsThatCannotApplyFailWithoutHarm) {
  WriterNet w;
  // a row outside the table gives no cell: the element warns and applies nothing
  LayerWriterEl* el = w.Add("Input", "Input");
  w.dt->rd_itr = 5;
  {
    taMsgCapture cap;
    EXPECT_FALSE(el->ApplyInputData(w.dt, w.f.net));
    EXPECT_TRUE(cap.Contains("could not get matrix data from column: Input in data: inputs"));
    EXPECT_FALSE(w.U(w.in, 0)->HasExtFlag(Unit::EXT));
  }
  // an element of the plain base type in the writer's list counts as failed
  w.lw->layer_data.RemoveEl(el);
  w.lw->layer_data.New(1, LayerDataEl::StatTypeDef());
  w.Add("Output", "Output");
  ASSERT_TRUE(w.dt->ReadItem(0));
  EXPECT_FALSE(w.lw->ApplyInputData());
  EXPECT_FLOAT_EQ(w.U(w.out, 0)->targ, -10.0f);
}
