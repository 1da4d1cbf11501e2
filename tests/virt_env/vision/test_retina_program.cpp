// End to end through a control program's script: a picture file goes through a V1 retina
// processor into its table, and a network's input layer takes the complex-cell column
// through the layer writer; the columns follow the save settings with and without the GUI.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "Layer.h"
#include "LayerWriter.h"
#include "LayerWriterEl.h"
#include "Network.h"
#include "Network_Group.h"
#include "Program.h"
#include "UserScript.h"
#include "V1RegionSpec.h"
#include "V1RetinaProc.h"
#include "taMisc.h"

#include <QImage>
#include <QTemporaryDir>

TEST(RetinaProgram, PictureIntoTheTableAndTheInputLayer) {
  QTemporaryDir dir;
  QImage q(96, 96, QImage::Format_RGB32);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) q.setPixelColor(x, y, (x / 6) % 2 ? QColor(240, 240, 240) : QColor(15, 15, 15));
  const QString pic = dir.filePath("bars.png");
  ASSERT_TRUE(q.save(pic));

  for (bool gui : {false, true}) {
    SCOPED_TRACE(gui ? "gui" : "headless");
    const bool was = taMisc::gui_active;
    taMisc::gui_active = gui;
    auto* grp = new Network_Group;
    taBase::Ref(grp);
    Network* net = grp->New(1, Network::StatTypeDef());
    DataTable* dt = new DataTable;
    taBase::Ref(dt);
    dt->SetName("v1_data");
    auto* rp = new V1RetinaProc;
    taBase::Ref(rp);
    auto* r = static_cast<V1RegionSpec*>(rp->AddRegion());
    r->name = "V1";
    r->data_table = dt;
    r->save_mode = VisRegionSpecBase::FIRST_ROW;
    r->input_size.retina_size.SetXY(32, 32);
    r->input_size.UpdateAfterEdit();
    r->UpdateAfterEdit();
    // the complex output is [4][5][16][16]: an input layer of 16 x 16 groups of 4 x 5 units
    Layer* in = net->layers.New(1, Layer::StatTypeDef());
    in->SetName("V1c");
    in->layer_type = Layer::INPUT;
    in->un_geom.x = 4;
    in->un_geom.y = 5;
    in->unit_groups = true;
    in->gp_geom.x = 16;
    in->gp_geom.y = 16;
    in->UpdateAfterEdit();
    net->Build();
    auto* lw = new LayerWriter;
    taBase::Ref(lw);
    lw->SetDataNetwork(dt, net);

    Program prog;
    prog.name = "LookAndApply";
    auto obj = [&](const char* nm, taBase* o) {
      ProgVar* v = prog.vars.New(1, nullptr, nm);
      v->SetObjectType(o->GetTypeDef());
      v->SetObject(o);
    };
    obj("rp", rp);
    obj("lw", lw);
    obj("dt", dt);
    prog.vars.New(1, nullptr, "fname")->SetString(pic.toStdString());
    prog.vars.New(1, nullptr, "ok")->SetBool(false);
    auto* us = static_cast<UserScript*>(prog.prog_code.New(1, UserScript::StatTypeDef()));
    us->script =
        "rp.Init();\n"
        "ok = rp.LookAtImageName(fname) && rp.FilterImageData();\n"
        "LayerWriterEl* el = lw.layer_data.NewEl(1, \"LayerWriterEl\");\n"
        "el.col_name = \"V1_v1c_r\";\n"
        "el.layer_name = \"V1c\";\n"
        "dt.ReadItem(0);\n"
        "lw.ApplyInputData();\n";
    ASSERT_EQ(prog.Run(), Program::RV_OK);
    EXPECT_TRUE(prog.vars.FindName("ok")->GetVar().toBool());
    // the columns follow the save settings: simple cells only under the GUI (ONLY_GUI)
    EXPECT_EQ(dt->FindColName("V1_v1s_r") != nullptr, gui);
    DataCol* c = dt->FindColName("V1_v1c_r");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(dt->rows, 1);
    // unit (k, row) of group (x, y) holds complex cell [k][row][x][y]
    int checked = 0;
    double sum = 0;
    for (int gy = 0; gy < 16; gy += 5)
      for (int gx = 0; gx < 16; gx += 3)
        for (int k = 0; k < 4; ++k) {
          const float want = r->v1c_out_r.FastEl4d(k, 0, gx, gy);
          Unit* u = in->UnitAtUnGpIdx(k, gy * 16 + gx);
          ASSERT_NE(u, nullptr);
          EXPECT_FLOAT_EQ(u->ext, want);
          sum += want;
          ++checked;
        }
    EXPECT_GT(checked, 0);
    EXPECT_GT(sum, 0.0);   // the bars drive the complex cells
    taBase::unRefDone(lw);
    taBase::unRefDone(rp);
    taBase::unRefDone(dt);
    taBase::unRefDone(grp);
    taMisc::gui_active = was;
  }
}
