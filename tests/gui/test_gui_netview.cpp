// The network view: layers and units in an offscreen image coloured by the chosen variable,
// the saved range per variable, history moves and movie frames, weight lines, and the view
// following a rebuild of its network and the deletion of a layer.
#include "gui_fixture.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdio>

#include "ColorScaleSpec.h"
#include "LayerGroupView.h"
#include "LayerView.h"
#include "PrjnView.h"
#include "UnitGroupView.h"
#include "NetView.h"
#include "taMsgSink.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "T3Panel.h"
#include "Unit.h"
#include "taRootBase.h"
#include "DataTable.h"
#include "Program.h"
#include "ProjectBase.h"
#include "T3NetNode.h"
#include "TypeDef.h"
#include "iMainWindow.h"
#include "iT3Panel.h"
#include "T3ExaminerViewer.h"
#include "taWizard.h"

#include <Inventor/SbViewVolume.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <QTabWidget>
#include <QtTest/QtTest>
#include <set>

namespace {

bool Near(QRgb p, int r, int g, int b, int tol = 30) {
  return std::abs(qRed(p) - r) <= tol && std::abs(qGreen(p) - g) <= tol && std::abs(qBlue(p) - b) <= tol;
}
// pixels of one pure hue, lit or shaded (the sides of blocks are darker than their tops)
int CountHue(const QImage& img, char hue) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      int on = hue == 'r' ? qRed(p) : hue == 'g' ? qGreen(p) : qBlue(p);
      int off = hue == 'r' ? std::max(qGreen(p), qBlue(p)) : hue == 'g' ? std::max(qRed(p), qBlue(p)) : std::max(qRed(p), qGreen(p));
      n += on > 150 && off < 40;
    }
  return n;
}
int CountNear(const QImage& img, int r, int g, int b) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += Near(img.pixel(x, y), r, g, b, 12);
  return n;
}

struct NetViewTest : guitest::RootFixture {
  Network* net = nullptr;
  Layer *in = nullptr, *hid = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = false;   // frames without the main window: as in a batch run
    net = static_cast<Network*>(prj->networks.New(1, Network::StatTypeDef()));
    net->SetName("Net");
    in = AddLayer("Input", 4, 4);
    hid = AddLayer("Hidden", 3, 3);
    hid->pos.z = 1;
    Projection* p = hid->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = in;
    p->UpdateAfterEdit();
    net->Build();
    net->Connect();
  }
  Layer* AddLayer(const char* nm, int x, int y) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = x;
    lay->un_geom.y = y;
    lay->UpdateAfterEdit();
    return lay;
  }
  void SetActs(Layer* lay, float v) {
    for (int i = 0; i < lay->units.leaves; ++i) lay->units.Leaf(i)->act = v;
  }
  NetView* View() {
    auto* nv = net->FindMakeView();
    if (nv) {
      nv->scale.SetColorSpecName("BlueBlackRed");
      nv->GetFrame()->bg_color.Set(1.0f, 1.0f, 1.0f);
      nv->view_params.unit_trans = 0;   // the scale's colours exactly, zero values too
      nv->UpdateDisplay();
    }
    return nv;
  }
  std::string Shot(const std::string& nm) { return guitest::shot_dir + "/" + nm; }
};

TEST_F(NetViewTest, LayersAndUnitsShowInTheColoursOfTheChosenVariable) {
  SetActs(in, 1.0f);
  SetActs(hid, -1.0f);
  NetView* nv = View();
  ASSERT_TRUE(nv);
  EXPECT_EQ(net->FindMakeView(), nv);   // found again, not made twice
  EXPECT_EQ(net->FindView(), nv);
  EXPECT_EQ(net->GetViewVar(), "act");   // the default variable
  ASSERT_GE(nv->membs.FindEl("act"), 0);
  EXPECT_GE(nv->membs.FindEl("r.wt"), 0);
  EXPECT_GE(nv->membs.FindEl("s.wt"), 0);
  ASSERT_TRUE(nv->rootLayerGroupView());
  EXPECT_EQ(nv->rootLayerGroupView()->children.size, 2);   // the two layers
  EXPECT_EQ(nv->prjn_views.size(), 1u);
  // the first choice made a saved range -1..1 without auto-scale
  ScaleRange* sr = nv->scale_ranges.FindVar("act");
  ASSERT_TRUE(sr);
  EXPECT_FALSE(sr->auto_scale);
  EXPECT_FLOAT_EQ(sr->min, -1);
  EXPECT_FLOAT_EQ(sr->max, 1);

  T3Panel* fr = nv->GetFrame();
  std::string fn = Shot("netview_act.png");
  ASSERT_TRUE(fr->SaveImageAs(fn, 800, 600));
  QImage img(QString::fromStdString(fn));
  ASSERT_FALSE(img.isNull());
  const int red = CountHue(img, 'r'), blue = CountHue(img, 'b');
  EXPECT_GT(red, 2000);    // 16 input units
  EXPECT_GT(blue, 1000);   // 9 hidden units
  EXPECT_GT(red, blue);

  // another variable: net is 0 everywhere, the middle colour (black)
  EXPECT_TRUE(net->SetViewVar("net"));
  EXPECT_EQ(net->GetViewVar(), "net");
  QImage img2 = fr->GetImage(800, 600);
  EXPECT_LT(CountNear(img2, 255, 0, 0), 50);
  EXPECT_GT(CountNear(img2, 0, 0, 0), (red + blue) / 2);

  // back to act: its saved range comes back, with the edit made meanwhile
  nv->SelectVar("act");
  nv->SetScaleData(false, -4, 4);
  nv->SelectVar("net");
  nv->SelectVar("act");
  EXPECT_FLOAT_EQ(nv->scale.min, -4);
  EXPECT_FLOAT_EQ(nv->scale.max, 4);
  nv->SetScaleDefault();

  // a name that is no variable clears the choice: grey units, and still true
  EXPECT_TRUE(net->SetViewVar("no_such_var"));
  EXPECT_EQ(net->GetViewVar(), "");
  QImage img3 = fr->GetImage(800, 600);
  EXPECT_GT(CountNear(img3, 179, 179, 179), (red + blue) / 2);
  EXPECT_LT(CountNear(img3, 255, 0, 0), 50);

  // auto-scale: values 0.2..0.9 widen the range, made symmetric
  SetActs(in, 0.2f);
  SetActs(hid, 0.9f);
  nv->SelectVar("act");
  nv->SetScaleData(true, 0, 0);
  EXPECT_FLOAT_EQ(nv->scale.min, -0.9f);
  EXPECT_FLOAT_EQ(nv->scale.max, 0.9f);
}

TEST_F(NetViewTest, HistoryStepsBackAndForthAndMovieFramesRunOldestFirst) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  nv->hist_max = 3;
  nv->hist_ff = 2;
  nv->UpdateAfterEdit();
  nv->InitDisplay();
  nv->GetFrame()->ProcessPending();   // the view made again for the new length
  const float vals[] = {1, 1, -1, 0, 1};   // five updates; the last three stay
  for (int k = 0; k < 5; ++k) {
    SetActs(in, vals[k]);
    SetActs(hid, vals[k]);
    net->epoch = k;
    net->UpdateAllViews();
  }
  T3Panel* fr = nv->GetFrame();
  fr->ProcessPending();
  EXPECT_EQ(nv->histLength(), 3);
  EXPECT_EQ(nv->hist_idx, 0);
  EXPECT_TRUE(nv->HistBackAll());
  EXPECT_EQ(nv->hist_idx, 3);
  EXPECT_NE(nv->CounterText().index("epoch: 2"), -1) << nv->CounterText().chars();
  EXPECT_FALSE(nv->HistBack1());   // at the oldest
  EXPECT_TRUE(nv->HistFwdF());
  EXPECT_EQ(nv->hist_idx, 1);
  EXPECT_TRUE(nv->HistFwdF());
  EXPECT_EQ(nv->hist_idx, 0);
  EXPECT_FALSE(nv->HistFwd1());
  EXPECT_NE(nv->CounterText().index("epoch: 4"), -1);

  // at the present -- the case a script meets first -- a movie writes the saved history from
  // the oldest step, as one started there does: three frames, blue (-1), black (0), red (1)
  const std::string stub = Shot("movie_img_");
  auto frame = [&](int i) { return stub + "0000" + char('0' + i) + ".png"; };
  const int want[3][3] = {{0, 0, 255}, {0, 0, 0}, {255, 0, 0}};
  for (bool from_oldest : {false, true}) {
    SCOPED_TRACE(from_oldest ? "from the oldest" : "at the present");
    for (int i = 0; i < 4; ++i) std::remove(frame(i).c_str());
    if (from_oldest) nv->HistBackAll();
    taMsgCapture cap;
    net->HistMovie(320, 240, stub.c_str());
    EXPECT_TRUE(cap.msgs.empty()) << cap.Last();   // no lines of its own
    EXPECT_EQ(nv->hist_idx, 0);
    for (int i = 0; i < 3; ++i) {
      QImage img(QString::fromStdString(frame(i)));
      ASSERT_FALSE(img.isNull()) << i;
      EXPECT_EQ(img.width(), 320);
      const int n = want[i][0] ? CountHue(img, 'r') : want[i][2] ? CountHue(img, 'b') : CountNear(img, 0, 0, 0);
      EXPECT_GT(n, 300) << "frame " << i;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(frame(3))));
  }
  // no saved history: it says why and writes nothing
  nv->InitCtrHist(true);
  std::remove(frame(0).c_str());
  {
    taMsgCapture cap;
    net->HistMovie(320, 240, stub.c_str());
    EXPECT_TRUE(cap.Contains("HistMovie: the view has no saved history to write as frames")) << cap.Last();
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(frame(0))));
  }

  nv->hist_save = false;
  EXPECT_FALSE(nv->HistBackAll());
  EXPECT_FALSE(nv->HistBack1());
  nv->hist_save = true;

  // 25 units, hist_max 3, the view's variables
  char want_mem[64];
  std::snprintf(want_mem, sizeof want_mem, "%gMB", 25.0 * 3 * nv->membs.size * 4 / 1e6);
  EXPECT_EQ(nv->HistMemUsed(), taString(want_mem));
}

// a history length past the memory limit is forced down before anything is made, and the
// view goes on with one frame
TEST_F(NetViewTest, AHistoryPastTheMemoryLimitIsForcedToOneFrame) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  const int prev = taMisc::max_alloc_mb;
  taMisc::max_alloc_mb = 16;
  taMsgCapture cap;
  nv->hist_max = 2000000;   // 25 units, each variable: 200 MB of history
  nv->UpdateAfterEdit();
  nv->InitDisplay();
  nv->GetFrame()->ProcessPending();
  taMisc::max_alloc_mb = prev;
  EXPECT_TRUE(cap.Contains("Forcing nv->hist_max to 1")) << cap.Last();
  EXPECT_EQ(nv->hist_max, 1);
  SetActs(hid, 1.0f);
  net->UpdateAllViews();
  nv->GetFrame()->ProcessPending();
  EXPECT_EQ(nv->FindUnitGroupView(hid)->histFrames(), 1);
}

TEST_F(NetViewTest, WeightLinesShowOnlyWeightsAboveTheThreshold) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  Unit* h0 = hid->units.Leaf(0);
  ASSERT_EQ(h0->recv.size, 1);
  RecvCons* rc = h0->recv.FastEl(0);
  ASSERT_EQ(rc->size, 16);
  for (int i = 0; i < rc->size; ++i) rc->OwnCn(i, BaseCons::WT) = i < 5 ? 0.9f : (i < 8 ? -0.95f : 0.5f);
  EXPECT_TRUE(net->SetViewSrcU(h0));
  EXPECT_EQ(net->GetViewSrcU(), h0);
  nv->wt_line_disp = true;
  nv->wt_line_thr = 0.8f;
  nv->UpdateDisplay();
  EXPECT_EQ(nv->wtLineCount(), 8);
  nv->wt_line_thr = 0.92f;
  nv->UpdateDisplay();
  EXPECT_EQ(nv->wtLineCount(), 3);
  ASSERT_TRUE(nv->GetFrame()->SaveImageAs(Shot("netview_wtlines.png"), 800, 600));

  // the weights the picked unit receives, on the units sending them
  nv->SelectVar("r.wt");
  UnitGroupView* ug = nv->FindUnitGroupView(in);
  ASSERT_TRUE(ug);
  ASSERT_EQ(ug->shownValues().size(), 16u);
  EXPECT_FLOAT_EQ(ug->shownValues()[0], 0.9f);
  EXPECT_FLOAT_EQ(ug->shownValues()[6], -0.95f);
  EXPECT_TRUE(std::isnan(nv->FindUnitGroupView(hid)->shownValues()[0]));   // no connection from h0
}

TEST_F(NetViewTest, TheViewFollowsARebuildOfItsNetwork) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  T3Panel* fr = nv->GetFrame();
  net->SetViewSrcU(hid->units.Leaf(4));
  nv->wt_line_disp = true;
  nv->wt_line_thr = 0;
  fr->GetImage(400, 300);
  // a bigger hidden layer, built again: the old units are gone
  hid->un_geom.x = 6;
  hid->un_geom.y = 5;
  hid->UpdateAfterEdit();
  net->Build();
  net->Connect();
  SetActs(hid, 1.0f);
  SetActs(in, 0.0f);
  QImage img = fr->GetImage(800, 600);
  UnitGroupView* ug = nv->FindUnitGroupView(hid);
  ASSERT_TRUE(ug);
  EXPECT_EQ(ug->shownValues().size(), 30u);
  EXPECT_GT(CountHue(img, 'r'), 2000);
  EXPECT_EQ(nv->unitSrc(), hid->units.Leaf(4));   // the pick found again by its path
  img.save(QString::fromStdString(Shot("netview_rebuilt.png")));
  // a removed layer leaves the view, and the pick and weight projection that were in it
  nv->wt_prjn_lay = hid;
  fr->GetImage(400, 300);
  net->layers.RemoveLeafEl(hid);
  net->Build();
  EXPECT_EQ(nv->unitSrc(), nullptr);
  EXPECT_EQ(nv->wt_prjn_lay.ptr(), nullptr);
  fr->GetImage(400, 300);
  EXPECT_EQ(nv->rootLayerGroupView()->children.size, 1);
  EXPECT_TRUE(nv->prjn_views.empty());
  // the network itself goes: the frame draws on without its view
  net->SetViewSrcU(in->units.Leaf(0));
  prj->networks.RemoveEl(net);
  net = nullptr;
  QImage gone = fr->GetImage(400, 300);
  EXPECT_FALSE(gone.isNull());
}

}  // namespace

namespace {

// the box of the pixels that are not the background (the corner's colour)
QRect DrawnBox(const QImage& img) {
  const QRgb bg = img.pixel(0, 0);
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!Near(img.pixel(x, y), qRed(bg), qGreen(bg), qBlue(bg), 8)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// View All fits the network to the image and centres it, whatever the image's shape, and the
// layers' move handles never show in an image
TEST_F(NetViewTest, ViewAllFitsAndCentresTheNetworkWithoutItsHandles) {
  SetActs(in, 1.0f);
  NetView* nv = View();
  ASSERT_TRUE(nv);
  T3Panel* fr = nv->GetFrame();
  nv->lay_mv = true;   // the handles are on in the scene
  nv->UpdateDisplay();
  for (QSize sz : {QSize(400, 300), QSize(300, 400), QSize(640, 240)}) {
    SCOPED_TRACE(sz.width());
    QImage img = fr->GetImage(sz.width(), sz.height());
    ASSERT_FALSE(img.isNull());
    img.save(QString::fromStdString(Shot("netview_fit_" + std::to_string(sz.width()) + ".png")));
    const QRect box = DrawnBox(img);
    ASSERT_FALSE(box.isNull());
    // most of one side, and the middle in the middle
    EXPECT_TRUE(box.width() > 0.6 * sz.width() || box.height() > 0.6 * sz.height())
        << box.width() << " x " << box.height();
    EXPECT_NEAR(box.center().x(), sz.width() / 2.0, sz.width() * 0.1);
    EXPECT_NEAR(box.center().y(), sz.height() / 2.0, sz.height() * 0.1);
  }
  // the frame the network's box handle moves (cyan) and the handles are left out
  QImage img = fr->GetImage(400, 300);
  int cyan = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      cyan += qGreen(p) > 150 && qBlue(p) > 150 && qRed(p) < qGreen(p) - 60;
    }
  EXPECT_LT(cyan, 20);
  img.save(QString::fromStdString(Shot("netview_fit.png")));
}

}  // namespace

namespace {

// the box on a w x h image of the frame's camera that the nodes cover (pixels, y down)
QRectF ScreenBox(T3Panel* fr, const std::vector<SoNode*>& nodes, QSize sz) {
  const SbViewVolume vv = fr->camera()->getViewVolume((float)sz.width() / (float)sz.height());
  QRectF out;
  for (SoNode* n : nodes) {
    SoSearchAction sa;
    sa.setNode(n);
    sa.apply(fr->sceneRoot());
    if (!sa.getPath()) continue;
    SoGetBoundingBoxAction ba(SbViewportRegion((short)sz.width(), (short)sz.height()));
    ba.apply(sa.getPath());   // in scene coordinates: the transforms on the way count
    const SbXfBox3f xb = ba.getXfBoundingBox();
    if (xb.isEmpty()) continue;
    SbVec3f lo, hi;
    xb.getBounds(lo, hi);
    for (int k = 0; k < 8; ++k) {
      SbVec3f c((k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]), w, scr;
      xb.getTransform().multVecMatrix(c, w);
      vv.projectToScreen(w, scr);
      const QRectF pt(QPointF(scr[0] * sz.width(), (1.0f - scr[1]) * sz.height()), QSizeF(0.01, 0.01));
      out = out.isNull() ? pt : out.united(pt);
    }
  }
  return out;
}

// a Leabra project as its wizard makes it, trained a few epochs so that the counters show
// real values
ProjectBase* TrainedLeabraProject(guitest::RootFixture& f, iMainWindow* win) {
  TypeDef* td = TypeDef::FindGlobalTypeName("LeabraProject");
  if (!td) return nullptr;
  ProjectBase* p = nullptr;
  if (win) {
    p = static_cast<ProjectBase*>(win->NewProject(td, "", true));
  } else {
    p = static_cast<ProjectBase*>(f.root->projects.New(1, td));
    if (p && p->wizards.size > 0) p->wizards.FastEl(0)->StdSetup();
  }
  auto* in = p ? static_cast<DataTable*>(p->data.FindLeafName_("StdInputData")) : nullptr;
  auto* train = p ? static_cast<Program*>(p->programs.FindLeafName_("LeabraTrain")) : nullptr;
  if (!in || !train) return nullptr;
  in->EnforceRows(3);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 25; ++k) {
      in->SetValAsFloatM(k / 5 == r ? 1.0f : 0.0f, "Input", r, k);
      in->SetValAsFloatM(k % 5 == r ? 1.0f : 0.0f, "Output", r, k);
    }
  train->SetVar("max_epoch", 3);
  return train->Run() == Program::RV_OK ? p : nullptr;
}

// on a w x h image of the view, the counters stand beside the layers, not over them, whole
// in the image, with their rows far enough apart to be read (font shapes differ between
// machines: this goes by the scene's boxes and the rows' places; the picture is for the eye)
void ExpectCountersClearAndReadable(NetView* nv, QSize sz, const std::string& shot) {
  T3Panel* fr = nv->GetFrame();
  const QImage img = fr->GetImage(sz.width(), sz.height());   // (the camera framed for that size)
  ASSERT_FALSE(img.isNull());
  img.save(QString::fromStdString(guitest::shot_dir + "/" + shot));
  T3NetNode* node = nv->node_so();
  ASSERT_TRUE(node && node->netText());
  SoSeparator* nt = node->netText();
  const int b = NetView::NetTextFixedChildren(node);
  std::vector<SoNode*> items;
  for (int i = b; i < nt->getNumChildren(); ++i) items.push_back(nt->getChild(i));
  ASSERT_GT(items.size(), 10u);
  const QRectF text = ScreenBox(fr, items, sz);
  ASSERT_FALSE(text.isNull());
  EXPECT_TRUE(QRectF(0, 0, sz.width(), sz.height()).contains(text)) << "the text is cut off";
  Network* nt_net = nv->net();
  for (int l = 0; l < nt_net->layers.leaves; ++l) {
    Layer* lay = nt_net->layers.Leaf(l);
    LayerView* lv = nv->FindLayerView(lay);
    ASSERT_TRUE(lv && lv->node_so()) << lay->name.chars();
    const QRectF lb = ScreenBox(fr, {lv->node_so()}, sz);
    EXPECT_FALSE(lb.intersects(text)) << lay->name.chars() << ": layer x " << lb.left() << ".." << lb.right()
                                      << ", text x " << text.left() << ".." << text.right();
  }
  // the first item is on the lowest row, the last on the highest
  const double lowest = ScreenBox(fr, {items.front()}, sz).bottom(), highest = ScreenBox(fr, {items.back()}, sz).bottom();
  int rows = 0;
  std::set<float> zs;
  for (SoNode* it : items)
    zs.insert(static_cast<SoTransform*>(static_cast<SoSeparator*>(it)->getChild(0))->translation.getValue()[2]);
  rows = (int)zs.size();
  ASSERT_GT(rows, 1);
  EXPECT_GT((lowest - highest) / (rows - 1), 11.0) << rows << " rows from " << lowest << " to " << highest;
}

TEST_F(NetViewTest, TheCountersStandClearOfTheLayersOnAnImage) {
  ProjectBase* p = TrainedLeabraProject(*this, nullptr);
  ASSERT_NE(p, nullptr);
  NetView* nv = p->networks.Leaf(0)->FindMakeView();
  ASSERT_NE(nv, nullptr);
  for (QSize sz : {QSize(800, 600), QSize(600, 600)}) {
    SCOPED_TRACE(sz.width());
    ExpectCountersClearAndReadable(nv, sz, "default_netview_" + std::to_string(sz.width()) + ".png");
  }
}

// in the window: the view File > New Project makes, at the size the window gives its frame
struct DefaultViewTest : guitest::WindowFixture {};

TEST_F(DefaultViewTest, TheNewProjectsCountersStandClearOfItsLayers) {
  ProjectBase* p = TrainedLeabraProject(*this, win);
  ASSERT_NE(p, nullptr);
  NetView* nv = p->networks.Leaf(0)->FindView();
  ASSERT_NE(nv, nullptr);
  T3Panel* fr = nv->GetFrame();
  ASSERT_TRUE(fr->widget());
  QTest::qWait(50);   // (the wizard's delayed selection of the train program first)
  win->centerTabs()->setCurrentWidget(fr->widget());
  QTest::qWait(80);
  ExpectCountersClearAndReadable(nv, fr->widget()->viewer()->renderSize(), "default_netview_frame.png");
  EXPECT_TRUE(win->grab().save(QString::fromStdString(guitest::shot_dir + "/default_netview_window.png")));
}

}  // namespace

namespace {

// the share of the viewer's picture that is near black (the frame's background is white)
double DarkShare(const QImage& img) {
  long dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 40;
  return double(dark) / (double(img.width()) * img.height());
}

struct DeleteLayerViewTest : guitest::LeabraProjectFixture {};

TEST_F(DeleteLayerViewTest, DeletingALayerRebuildsTheViewToTheLayersThatRemain) {
  // the browser's Delete of a layer left the view a large dark box without the other
  // layers' units until Undo
  NetView* nv = net->FindMakeView();
  ASSERT_NE(nv, nullptr);
  T3Panel* fr = nv->GetFrame();
  ASSERT_TRUE(fr->widget());
  fr->bg_color.Set(1.0f, 1.0f, 1.0f);
  win->centerTabs()->setCurrentWidget(fr->widget());
  QTest::qWait(80);
  auto viewer_image = [&] {
    fr->ProcessPending();
    QTest::qWait(60);
    return fr->widget()->viewer()->grab().toImage();
  };
  const QImage before = viewer_image();
  Layer* hid = net->layers.FindLeafName("Hidden");
  ASSERT_NE(hid, nullptr);
  const int n_layers = net->layers.leaves;
  {
    taMsgCapture cap;   // the projections from it are pointers at it: the question is answered yes
    ASSERT_TRUE(br->Delete(hid));
  }
  ASSERT_EQ(net->layers.leaves, n_layers - 1);
  const QImage after = viewer_image();
  after.save(QString::fromStdString(guitest::shot_dir + "/netview_layer_deleted.png"));
  // every remaining layer has its frame and its units drawn; no arrow to or from the gone one
  LayerGroupView* root = nv->rootLayerGroupView();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->children.size, net->layers.leaves);
  for (int i = 0; i < net->layers.leaves; ++i) {
    Layer* lay = net->layers.Leaf(i);
    SCOPED_TRACE(lay->name.str());
    LayerView* lv = nv->FindLayerView(lay);
    ASSERT_NE(lv, nullptr);
    EXPECT_NE(lv->node_so(), nullptr);
    UnitGroupView* ugv = nv->FindUnitGroupView(lay);
    ASSERT_NE(ugv, nullptr);
    EXPECT_NE(ugv->node_so(), nullptr);
  }
  for (PrjnView* pv : nv->prjn_views) EXPECT_NE(pv->prjn()->from.ptr(), nullptr);
  // the picture stays as light as it was: no dark box where the network was
  EXPECT_LT(DarkShare(after), DarkShare(before) + 0.05) << "dark share before " << DarkShare(before);
  // Undo brings the layer and its view back
  win->editUndo();
  QApplication::processEvents();
  Layer* back = net->layers.FindLeafName("Hidden");
  ASSERT_NE(back, nullptr);
  viewer_image().save(QString::fromStdString(guitest::shot_dir + "/netview_layer_undone.png"));
  EXPECT_NE(nv->FindLayerView(back), nullptr);
  EXPECT_EQ(nv->rootLayerGroupView()->children.size, n_layers);
}

}  // namespace
