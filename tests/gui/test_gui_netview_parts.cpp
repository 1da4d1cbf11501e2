// The parts of a network view: layer groups in their boxes, layers coloured by type,
// projection arrows, spec highlighting, the unit display modes and labels, the output-name
// display, net text placement, the scene nodes' own rules, history of every variable, the
// control panel driven through its widgets, and picking a unit with the mouse and keys.
#include "gui_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDomDocument>
#include <QSet>
#include <QFile>
#include <QPushButton>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/SoPath.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "ConSpec.h"
#include "Layer.h"
#include "LayerGroupView.h"
#include "LayerView.h"
#include "Layer_Group.h"
#include "NetView.h"
#include "Network.h"
#include "PrjnView.h"
#include "Projection.h"
#include "T3ExaminerViewer.h"
#include "T3LayerGroupNode.h"
#include "T3LayerNode.h"
#include "T3NetNode.h"
#include "T3Panel.h"
#include "T3PrjnNode.h"
#include "T3RenderArea.h"
#include "T3UnitGroupNode.h"
#include "T3UnitNode_Block.h"
#include "T3UnitNode_Circle.h"
#include "Unit.h"
#include "UnitGroupView.h"
#include "UnitSpec.h"
#include "UnitView.h"
#include "taSvg.h"
#include "iT3Panel.h"
#include "iMethodButtonMgr.h"
#include "iViewPanelOfNetwork.h"
#include "iMainWindow.h"
#include "taMsgSink.h"

#include <QDialog>
#include <QTabWidget>

namespace {

// a network type with counters of its own: three numeric ones and a string, shown in that order
// (the view takes a type's members from the last declared)
class CtrTestNetwork : public Network {
 public:
  taString phase_name;
  int step;
  float rate;
  int block;
  TA_SIMPLE_BASEFUNS(CtrTestNetwork, Network);
 private:
  void Initialize() { step = 0; rate = 0.0f; block = 0; }
  void Destroy() {}
};

TA_TYPE_REG(CtrTestNetwork, Network, "a network with counters of its own", "") {
  reg.Member(&CtrTestNetwork::phase_name, "phase_name", "VIEW", "a string counter");
  reg.Member(&CtrTestNetwork::step, "step", "VIEW", "a counter");
  reg.Member(&CtrTestNetwork::rate, "rate", "VIEW", "a counter");
  reg.Member(&CtrTestNetwork::block, "block", "VIEW", "a counter");
}

struct NetPartsTest : guitest::RootFixture {
  Network* net = nullptr;
  Layer *in = nullptr, *h1 = nullptr, *h2 = nullptr, *out = nullptr;
  Projection *p_in_h1 = nullptr, *p_h2_out = nullptr, *p_hidden = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = false;
    net = static_cast<Network*>(prj->networks.New(1, Network::StatTypeDef()));
    net->SetName("Net");
    in = AddLayer(&net->layers, "Input", 4, 3, 0, Layer::INPUT);
    Layer_Group* gp = net->layers.FindMakeLayerGroup("Hiddens");
    gp->pos.z = 1;
    h1 = AddLayer(gp, "Hid1", 3, 3, 0, Layer::HIDDEN);
    h2 = AddLayer(gp, "Hid2", 3, 3, 0, Layer::HIDDEN);
    h2->pos.x = 5;
    out = AddLayer(&net->layers, "Output", 2, 2, 2, Layer::TARGET);
    p_in_h1 = Connect(h1, in);
    Connect(h2, in);
    Connect(out, h1);
    p_h2_out = Connect(out, h2);
    p_hidden = Connect(h2, h1);
    p_hidden->disp = false;   // no arrow for it
    net->Build();
    net->Connect();
  }
  Layer* AddLayer(Layer_Group* g, const char* nm, int x, int y, int z, Layer::LayerType t) {
    Layer* lay = g->New(1, Layer::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = x;
    lay->un_geom.y = y;
    lay->pos.z = z;
    lay->layer_type = t;
    lay->UpdateAfterEdit();
    return lay;
  }
  Projection* Connect(Layer* to, Layer* from) {
    Projection* p = to->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = from;
    p->UpdateAfterEdit();
    return p;
  }
  NetView* View() {
    NetView* nv = net->FindMakeView();
    if (nv) {
      nv->scale.SetColorSpecName("BlueBlackRed");
      nv->GetFrame()->bg_color.Set(1.0f, 1.0f, 1.0f);
      nv->view_params.unit_trans = 0;
      nv->UpdateDisplay();
    }
    return nv;
  }
  std::string Shot(const std::string& nm) { return guitest::shot_dir + "/" + nm; }
  static SbColor Diffuse(T3Node* n) { return n->material()->diffuseColor[0]; }
};

bool SameColor(const SbColor& a, float r, float g, float b) {
  return std::fabs(a[0] - r) < 1e-4f && std::fabs(a[1] - g) < 1e-4f && std::fabs(a[2] - b) < 1e-4f;
}

TEST_F(NetPartsTest, LayerGroupsLayersAndArrowsAreDrawnTheirOwnWay) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  T3Panel* fr = nv->GetFrame();
  fr->SaveImageAs(Shot("netview_groups.png"), 800, 600);
  LayerGroupView* root = nv->rootLayerGroupView();
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->root_laygp);
  ASSERT_EQ(root->children.size, 3);   // Input, Output, then the group
  auto* gv = dynamic_cast<LayerGroupView*>(root->children.FastEl(2));
  ASSERT_TRUE(gv);
  EXPECT_EQ(gv->children.size, 2);
  // the network's own group has no box; a sub-group has one, in its own colour
  EXPECT_EQ(static_cast<T3LayerGroupNode*>(root->node_so())->lineBox(), nullptr);
  auto* gn = static_cast<T3LayerGroupNode*>(gv->node_so());
  ASSERT_TRUE(gn->lineBox());
  EXPECT_TRUE(SameColor(Diffuse(gn), 0.8f, 0.5f, 0.8f));
  EXPECT_EQ(gn->lgp_size[0], 8);   // Hid2 at x 5, 3 wide
  // layers by type
  EXPECT_TRUE(SameColor(Diffuse(nv->FindLayerView(in)->node_so()), 0.2f, 0.8f, 0.2f));
  EXPECT_TRUE(SameColor(Diffuse(nv->FindLayerView(h1)->node_so()), 0.0f, 0.5f, 0.5f));
  EXPECT_TRUE(SameColor(Diffuse(nv->FindLayerView(out)->node_so()), 0.8f, 0.2f, 0.2f));
  EXPECT_FLOAT_EQ(nv->FindLayerView(out)->node_so()->material()->transparency[0], nv->view_params.lay_trans);
  // one arrow per shown projection; its tip reaches the receiver
  EXPECT_EQ(nv->prjn_views.size(), 4u);
  for (PrjnView* pv : nv->prjn_views) EXPECT_NE(pv->prjn(), p_hidden);
  PrjnView* pv = nullptr;
  for (PrjnView* v : nv->prjn_views)
    if (v->prjn() == p_in_h1) pv = v;
  ASSERT_TRUE(pv);
  T3PrjnNode* pn = pv->node_so();
  ASSERT_TRUE(pn);
  const SbVec3f st = pn->transform()->translation.getValue();
  const float X = nv->eff_max_size.x, Y = nv->eff_max_size.y, Z = nv->eff_max_size.z;
  const float a = T3LayerNode::height / std::max(X, Y), e = std::min(0.5f / std::max(X, Y), 0.05f);
  // L_R_F: from the sender's left front corner, raised by a; to the receiver's right front
  EXPECT_NEAR(st[0], 0 / X + e, 1e-5f);
  EXPECT_NEAR(st[1], 0 / Z + a, 1e-5f);
  EXPECT_NEAR(st[2], e, 1e-5f);
  EXPECT_GT(pn->line()->height.getValue(), 0.1f);
  // an unconnected projection is faint
  p_h2_out->projected = false;
  fr->RenderFrame();
  nv->Reset();
  nv->BuildAll();
  nv->Render();
  for (PrjnView* v : nv->prjn_views)
    if (v->prjn() == p_h2_out) { EXPECT_FLOAT_EQ(v->node_so()->headMaterial()->transparency[0], 0.8f); }
  // a lesioned layer is grey whatever its type
  in->SetLayerFlag(Layer::LESIONED);
  nv->Reset();
  nv->BuildAll();
  nv->Render();
  EXPECT_TRUE(SameColor(Diffuse(nv->FindLayerView(in)->node_so()), 0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(nv->prjn_views.size() < 4u);   // arrows from a lesioned layer are not drawn
}

TEST_F(NetPartsTest, ASpecHighlightsTheLayersAndProjectionsThatUseIt) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  UnitSpec* us = in->GetUnitSpec();
  ConSpec* cs = p_in_h1->GetConSpec();
  ASSERT_TRUE(us && cs);
  struct Case {
    taBase* obj;
    BaseSpec* spec;
    bool uses;
  } cases[] = {{in, us, true}, {p_in_h1, cs, true}, {in, nullptr, false}, {p_in_h1, us, false}};
  for (const Case& c : cases) EXPECT_EQ(NetView::UsesSpec(c.obj, c.spec), c.uses) << c.obj->GetName().chars();
  // a layer uses the con spec its unit spec's bias connections use
  EXPECT_EQ(NetView::UsesSpec(in, cs), us->bias_spec.SPtr() == cs);
  nv->SetHighlightSpec(cs);
  int lit = 0;
  for (PrjnView* pv : nv->prjn_views) lit += pv->highlighted();
  EXPECT_GE(lit, 1);
  nv->SetHighlightSpec(us);
  EXPECT_TRUE(nv->FindLayerView(in)->highlighted());
  EXPECT_TRUE(SameColor(Diffuse(nv->FindLayerView(in)->node_so()), NetView::SpecHighlightColor(us)[0],
                        NetView::SpecHighlightColor(us)[1], NetView::SpecHighlightColor(us)[2]));
  for (PrjnView* pv : nv->prjn_views) EXPECT_FALSE(pv->highlighted());
  nv->SetHighlightSpec(nullptr);
  EXPECT_FALSE(nv->FindLayerView(in)->highlighted());
}

TEST_F(NetPartsTest, SceneNodesFollowTheirRules) {
  NetView::InitNodeClasses();
  // a value that is no number draws as 0; values beyond 1 as 1
  auto* blk = new T3UnitNode_Block(nullptr, 4, 4, 2, 0.1f, 1);
  blk->ref();
  blk->setAppearance(std::numeric_limits<float>::quiet_NaN(), SbColor(1, 0, 0), 2, 0.6f);
  EXPECT_NEAR(blk->shape->height.getValue(), 0.08f / 2, 1e-6f);
  EXPECT_NEAR(blk->material()->transparency[0], 0.6f, 1e-6f);
  blk->setAppearance(5.0f, SbColor(1, 0, 0), 2, 0.6f);
  EXPECT_NEAR(blk->shape->height.getValue(), 0.46f / 2, 1e-6f);
  EXPECT_NEAR(blk->transform()->translation.getValue()[1], (0.46f - 0.08f) * 0.5f / 2, 1e-6f);   // bottom on the plane
  EXPECT_NEAR(blk->material()->transparency[0], 0.0f, 1e-6f);
  blk->setAppearance(-1.0f, SbColor(0, 0, 1), 2, 0.6f);
  EXPECT_LT(blk->transform()->translation.getValue()[1], 0.0f);   // negative values grow down
  // picked: one wire-frame style, however often; unpicked: none
  blk->setPicked(true);
  blk->setPicked(true);
  int styles = 0;
  for (int i = 0; i < blk->shapeSeparator()->getNumChildren(); ++i)
    styles += blk->shapeSeparator()->getChild(i)->isOfType(SoDrawStyle::getClassTypeId());
  EXPECT_EQ(styles, 1);
  EXPECT_TRUE(blk->picked());
  blk->setPicked(false);
  blk->setPicked(false);
  EXPECT_FALSE(blk->picked());
  blk->unref();
  // a circle keeps its flat height whatever the value
  auto* cir = new T3UnitNode_Circle(nullptr, 4, 4, 2, 0.1f, 1);
  cir->ref();
  cir->setAppearance(1.0f, SbColor(1, 0, 0), 2, 0.6f);
  EXPECT_FLOAT_EQ(cir->shape->height.getValue(), 0.01f);
  EXPECT_NEAR(cir->shape->radius.getValue(), 0.4f / 4, 1e-6f);
  cir->unref();
  // an arrow shorter than its head keeps a line of one radius
  auto* pn = new T3PrjnNode(nullptr, true, 0.01f);
  pn->ref();
  pn->setEndPoint(SbVec3f(0.03f, 0, 0));
  EXPECT_FLOAT_EQ(pn->line()->height.getValue(), 0.01f);
  pn->setEndPoint(SbVec3f(0, 0.5f, 0));
  EXPECT_NEAR(pn->line()->height.getValue(), 0.5f - 0.06f, 1e-6f);
  EXPECT_NEAR(pn->headXf()->translation.getValue()[1], 0.03f + (0.5f - 0.06f) / 2, 1e-6f);   // the tip at the end
  pn->unref();
  // the grid between unit cells: columns - 1 and rows - 1 lines
  auto* ug = new T3UnitGroupNode(nullptr, false);
  ug->ref();
  ug->setGeom(1, 1, 4, 4, 1, 1);
  EXPECT_EQ(ug->gridLineCount(), 0);
  ug->setGeom(5, 3, 4, 4, 1, 1);
  EXPECT_EQ(ug->gridLineCount(), 6);
  ug->unref();
}

TEST_F(NetPartsTest, UnitDisplayModesLabelsAndTheOutputName) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  T3Panel* fr = nv->GetFrame();
  for (int i = 0; i < in->units.leaves; ++i) in->units.Leaf(i)->act = 1.0f;
  // circles: one unit view per unit, each its own node
  nv->unit_disp_mode = NetView::UDM_CIRCLE;
  nv->Reset();
  nv->BuildAll();
  nv->Render();
  UnitGroupView* ug = nv->FindUnitGroupView(in);
  ASSERT_TRUE(ug);
  ASSERT_EQ(ug->children.size, 12);
  auto* uv = static_cast<UnitView*>(ug->children.FastEl(0));
  ASSERT_TRUE(uv->node_so());
  EXPECT_TRUE(uv->node_so()->isOfType(T3UnitNode_Circle::getClassTypeId()));
  EXPECT_TRUE(SameColor(uv->node_so()->material()->diffuseColor[0], 1, 0, 0));
  // picking a unit marks its unit view
  nv->setUnitSrc(uv, in->units.Leaf(0));
  nv->UpdateDisplay();
  EXPECT_TRUE(uv->picked());
  EXPECT_TRUE(uv->node_so()->picked());
  fr->SaveImageAs(Shot("netview_circles.png"), 800, 600);
  // back to blocks, with value labels: one label per cell after the three fixed children
  nv->unit_disp_mode = NetView::UDM_BLOCK;
  nv->unit_text_disp = NetView::UTD_VALUES;
  nv->Reset();
  nv->BuildAll();
  nv->Render();
  ug = nv->FindUnitGroupView(in);
  EXPECT_EQ(ug->children.size, 0);
  SoSeparator* ut = ug->node_so()->unitText();
  ASSERT_TRUE(ut);
  ASSERT_EQ(ut->getNumChildren(), 3 + 12);
  auto* txt = static_cast<SoAsciiText*>(static_cast<SoSeparator*>(ut->getChild(3))->getChild(1));
  EXPECT_STREQ(txt->string[0].getString(), " 1.000");
  nv->unit_text_disp = NetView::UTD_NONE;
  nv->UpdateDisplay();
  EXPECT_EQ(ug->node_so()->unitText(), nullptr);
  // a lesioned unit is invisible and flat
  in->units.Leaf(1)->SetUnitFlag(Unit::LESIONED);
  nv->InitDisplay();
  nv->UpdateDisplay();
  const SoVertexProperty* vp = ug->node_so()->vtxProp();
  const int top1 = 8 * 1 + 4;
  EXPECT_EQ(vp->orderedRGBA[1] & 0xff, 0u);
  EXPECT_FLOAT_EQ(vp->vertex[top1][1], 0.0f);
  // a flat block draws no sides; once it rises again they are back
  auto sides_of_1 = [&] {
    const SoMFInt32& ci = ug->node_so()->shape()->coordIndex;
    int k = 0;
    for (int i = 0; i < ci.getNum(); ++i) k += ci[i] == 8 * 1 + 1;   // a bottom corner: only the sides use it
    return k;
  };
  EXPECT_EQ(sides_of_1(), 0);
  in->units.Leaf(1)->ClearUnitFlag(Unit::LESIONED);
  in->units.Leaf(1)->act = 1;
  nv->UpdateDisplay();
  EXPECT_GT(vp->vertex[top1][1], 0.0f);
  EXPECT_GT(sides_of_1(), 0);
  in->units.Leaf(1)->SetUnitFlag(Unit::LESIONED);
  nv->UpdateDisplay();
  // the output name instead of units, kept through a rebuild
  in->output_name = "cat";
  nv->FindLayerView(in)->DispOutputName();
  fr->ProcessPending();
  EXPECT_EQ(nv->FindLayerView(in)->disp_mode, LayerView::DISP_OUTPUT_NAME);
  ut = nv->FindUnitGroupView(in)->node_so()->unitText();
  ASSERT_TRUE(ut);
  EXPECT_STREQ(static_cast<SoAsciiText*>(ut->getChild(4))->string[0].getString(), "cat");
}

TEST_F(NetPartsTest, HandlesMoveLayersAndGroupsByWholeCells) {
  net->flags = (Network::NetFlags)(net->flags | Network::MANUAL_POS);   // positions as dragged, not tidied
  NetView* nv = View();
  ASSERT_TRUE(nv);
  auto* ln = static_cast<T3LayerNode*>(nv->FindLayerView(h1)->node_so());
  ASSERT_TRUE(ln->handles());   // lay_mv on and no viewer: handles shown
  EXPECT_GE(ln->handles()->glyphSize(), 0.02f);
  EXPECT_LE(ln->handles()->glyphSize(), 0.05f);
  const float X = nv->eff_max_size.x, Y = nv->eff_max_size.y;
  // 1.6 cells right, 2.4 cells back: 2 and 2 (halves away from zero)
  const int x0 = h1->pos.x, y0 = h1->pos.y;
  ln->handles()->released(1.6f / X, 2.4f / Y, false);
  EXPECT_EQ(h1->pos.x, x0 + 2);
  EXPECT_EQ(h1->pos.y, y0 + 2);
  // no lower bound for a layer
  auto* inn = static_cast<T3LayerNode*>(nv->FindLayerView(in)->node_so());
  ASSERT_TRUE(inn->handles());
  inn->handles()->released(-3.0f / X, 0, false);
  EXPECT_EQ(in->pos.x, -3);
  nv->GetFrame()->ProcessPending();
  // a group stops at 0
  LayerGroupView* gv = static_cast<LayerGroupView*>(nv->rootLayerGroupView()->children.FastEl(2));
  auto* gn = static_cast<T3LayerGroupNode*>(gv->node_so());
  ASSERT_TRUE(gn->handles());
  gn->handles()->released(-5.0f / nv->eff_max_size.x, 0, false);
  EXPECT_EQ(gv->layer_group()->pos.x, 0);
  nv->GetFrame()->ProcessPending();   // views made again: found again
  gv = static_cast<LayerGroupView*>(nv->rootLayerGroupView()->children.FastEl(2));
  gn = static_cast<T3LayerGroupNode*>(gv->node_so());
  ASSERT_TRUE(gn->handles());
  gn->handles()->released(1.0f / nv->eff_max_size.z, 0, true);
  EXPECT_EQ(gv->layer_group()->pos.z, 2);
  // in the 2-D layout the z handle is not there and the group's z does not move
  nv->lay_layout = NetView::TWO_D;
  nv->Reset();
  nv->BuildAll();
  nv->Render();
  gv = static_cast<LayerGroupView*>(nv->rootLayerGroupView()->children.FastEl(2));
  gn = static_cast<T3LayerGroupNode*>(gv->node_so());
  ASSERT_TRUE(gn->handles());
  EXPECT_EQ(gn->handles()->zDragger(), nullptr);
  gv->MoveBy(1.0f, 0, true);
  EXPECT_EQ(gv->layer_group()->pos.z, 2);
  EXPECT_NEAR(nv->main_xform.rotate.rot, (float)M_PI / 2, 1e-5f);   // the 2-D turn
}

TEST_F(NetPartsTest, CopyFromViewTakesTheSettingsNotTheState) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  NetView* other = net->NewView();
  ASSERT_TRUE(other);
  ASSERT_NE(other, nv);
  nv->unit_disp_mode = NetView::UDM_CYLINDER;
  nv->wt_line_thr = 0.6f;
  nv->view_params.prjn_disp = NetViewParams::B_F;
  nv->main_xform.translate.x = 0.3f;
  const int membs = other->membs.size;
  other->CopyFromView(nv);
  EXPECT_EQ(other->unit_disp_mode, NetView::UDM_CYLINDER);
  EXPECT_FLOAT_EQ(other->wt_line_thr, 0.6f);
  EXPECT_EQ(other->view_params.prjn_disp, NetViewParams::B_F);
  EXPECT_FLOAT_EQ(other->main_xform.translate.x, 0.3f);
  EXPECT_EQ(other->membs.size, membs);   // NO_COPY: its own variable list
  other->GetFrame()->ProcessPending();
  EXPECT_TRUE(other->FindUnitGroupView(in));
}

// NewView from the window asks for the frame once (its own dialog, "NewFrame"): no question
// of a view there is already, no second choice of frame; the new view, its frame's tab and its
// panel are named apart from the first
TEST_F(NetPartsTest, NewViewAsksOnceAndTheNewViewsPanelIsNamedAfterIt) {
  iMainWindow* mw = guitest::OpenMainWindow(root);
  NetView* first = View();
  ASSERT_TRUE(first);
  mw->ShowFrames();
  int dialogs = 0;
  guitest::WhenModal("NewView", [&](QWidget* w) {
    ++dialogs;
    static_cast<QDialog*>(w)->accept();
  });
  taMsgCapture cap;
  ASSERT_TRUE(iMethodButtonMgr::CallMethod(mw, net, net->GetTypeDef()->FindMethodName("NewView")));
  QTest::qWait(50);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(cap.questions.empty()) << cap.questions[0];
  NetView* second = nullptr;
  for (taDataView* d : *T3Panel::FramesOf(prj))
    if (auto* f = dynamic_cast<T3Panel*>(d))
      for (int i = 0; i < f->ViewCount(); ++i)
        if (auto* v = dynamic_cast<NetView*>(f->View(i)); v && v != first) second = v;
  ASSERT_TRUE(second);
  EXPECT_EQ(first->name, "Net_View");
  EXPECT_EQ(second->name, "Net_View_2");
  EXPECT_NE(second->GetFrame(), first->GetFrame());
  ASSERT_TRUE(second->GetFrame()->widget() && second->nvp);
  QTabWidget* tabs = mw->centerTabs();
  EXPECT_EQ(tabs->tabText(tabs->indexOf(second->GetFrame()->widget())), "Net_View_2");
  bool titled = false;
  for (QLabel* l : second->nvp->findChildren<QLabel*>()) titled = titled || l->text().endsWith(": Net_View_2");
  EXPECT_TRUE(titled);
  mw->grab().save(QString::fromStdString(Shot("netview_second_view.png")));
  guitest::CloseMainWindow(mw);
}

// a layer whose geometry changed since the Build says so below its name, larger than the
// names and never shrunk to its layer, in front of its frame, and that the units drawn are
// the old ones until Build
TEST_F(NetPartsTest, AnUnbuiltLayerSaysSoReadablyAndThatItsUnitsAreTheOldOnes) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  auto node = [&](Layer* lay) {
    nv->GetFrame()->GetImage(400, 300);
    LayerView* lv = nv->FindLayerView(lay);
    return lv ? static_cast<T3LayerNode*>(lv->node_so()) : nullptr;
  };
  auto notice = [](T3LayerNode* n) { return n && n->notice() ? n->notice()->string.getNum() : 0; };
  ASSERT_TRUE(node(h1));
  EXPECT_EQ(notice(node(h1)), 0);
  h1->un_geom.x = 9;
  h1->UpdateAfterEdit();
  T3LayerNode* n = node(h1);
  ASSERT_EQ(notice(n), 2);
  EXPECT_STREQ(n->caption(), "Hid1");
  EXPECT_STREQ(n->notice()->string[0].getString(), "not built: Build the network");
  EXPECT_STREQ(n->notice()->string[1].getString(), "(its old units are shown until then)");
  SoSearchAction sa;
  sa.setNode(n->notice());
  sa.apply(n);
  ASSERT_TRUE(sa.getPath());
  SoNode* sep = sa.getPath()->getNodeFromTail(1);
  ASSERT_TRUE(sep->isOfType(SoSeparator::getClassTypeId()));
  SoFont* font = nullptr;
  SoTransform* xf = nullptr;
  for (int i = 0; i < static_cast<SoSeparator*>(sep)->getNumChildren(); ++i) {
    SoNode* c = static_cast<SoSeparator*>(sep)->getChild(i);
    if (c->isOfType(SoFont::getClassTypeId())) font = static_cast<SoFont*>(c);
    if (c->isOfType(SoTransform::getClassTypeId())) xf = static_cast<SoTransform*>(c);
  }
  ASSERT_TRUE(font && xf);
  EXPECT_FLOAT_EQ(font->size.getValue(), LayerView::kUnbuiltSize * nv->font_sizes.layer);
  float x0, z0, x1, z1;
  n->frameExtent(x0, z0, x1, z1);
  EXPECT_GT(xf->translation.getValue()[2], std::max(z0, z1));   // in front of the front bar
  EXPECT_LT(xf->translation.getValue()[1], 0.0f);                // below the layer's plane
  nv->GetFrame()->SaveImageAs(taString(Shot("netview_unbuilt_layer.png")), 700, 500);
  // built: the name alone again
  net->Build();
  EXPECT_EQ(notice(node(h1)), 0);
}

// the layout turns the view (only when it changes); the depth of the network sets its z extent
TEST_F(NetPartsTest, TheLayoutTurnsTheViewAndTheDepthSetsTheExtent) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  ASSERT_EQ(net->max_disp_size.z, 3);
  EXPECT_NEAR(nv->max_size.z, 3 - 2.0f / 3, 1e-5f);   // 2.333
  const struct { NetView::LayerLayout lay; float rot, z; } steps[] = {
      {NetView::TWO_D, (float)M_PI / 2, 1}, {NetView::THREE_D, 0.35f, 3 - 2.0f / 3}};
  for (const auto& s : steps) {
    nv->lay_layout = s.lay;
    nv->InitDisplay(false);
    EXPECT_FLOAT_EQ(nv->main_xform.rotate.rot, s.rot);
    EXPECT_EQ(nv->main_xform.rotate.x, 1);
    EXPECT_NEAR(nv->eff_max_size.z, s.z, 1e-5f);
  }
  nv->main_xform.rotate.rot = 0.1f;   // a turn of the user's own: kept while the layout stays
  nv->InitDisplay(false);
  EXPECT_FLOAT_EQ(nv->main_xform.rotate.rot, 0.1f);
}

TEST_F(NetPartsTest, TheValueTextKeepsToAboutSixCharacters) {
  struct Case {
    float v;
    const char* txt;
  } cases[] = {{0.00005f, "5.0e-05"}, {12345.0f, "1.2e+04"}, {0.5f, "0.5000"}, {5.0f, " 5.000"},
               {1234.0f, " 1234."}, {0.0f, "0.0e+00"}, {-0.25f, "-0.2500"}};
  for (const Case& c : cases) {
    taString s;
    UnitGroupView::ValToDispText(c.v, s);
    EXPECT_EQ(s, taString(c.txt)) << c.v;
  }
}

// the counters' values stay short enough for their column: fractions to four digits, whole
// numbers whole, a value of no fraction type as its type writes it
TEST_F(NetPartsTest, CounterValuesKeepToFourDigits) {
  MemberDef* sse = net->GetTypeDef()->FindMemberName("sse");
  MemberDef* epoch = net->GetTypeDef()->FindMemberName("epoch");
  ASSERT_TRUE(sse && epoch);
  struct Case { float v; const char* txt; } cases[] = {
      {4.54747350e-13f, "4.547e-13"}, {0.24303458f, "0.243"}, {-0.5f, "-0.5"}, {1750.0f, "1750"},
      {25.0f, "25"}, {123456.5f, "1.235e+05"}, {0.0f, "0"}};
  for (const Case& c : cases) {
    net->sse = c.v;
    EXPECT_EQ(NetView::CounterValStr(sse, net), taString(c.txt)) << c.v;
  }
  net->epoch = 123456;
  EXPECT_EQ(NetView::CounterValStr(epoch, net), taString("123456"));
}

TEST_F(NetPartsTest, NetTextGivesAStringCounterARowOfItsOwn) {
  auto* cn = static_cast<CtrTestNetwork*>(prj->networks.New(1, CtrTestNetwork::StatTypeDef()));
  cn->SetName("CtrNet");
  AddLayer(&cn->layers, "Input", 2, 2, 0, Layer::INPUT);
  cn->Build();
  cn->phase_name = "plus";
  cn->step = 3;
  NetView* nv = cn->FindMakeView();
  ASSERT_TRUE(nv);
  struct Place { const char* text; float x; int row; };
  // the type's own counters: rows 0 (two columns) and 1 (one), then the string alone on row 2,
  // so R = 3; with the base's sse shown too it starts row 3, which R does not count (a row
  // not filled is no completed row): the rows sit at -(r + 1) / (R + 2) either way
  const std::vector<Place> own = {{"block: 0", 0.05f, 0}, {"rate: 0", 0.55f, 0}, {"step: 3", 0.05f, 1},
                                  {"phase_name: plus", 0.05f, 2}};
  std::vector<Place> with_sse = own;
  with_sse.push_back({"sse: 0", 0.05f, 3});
  struct Case { bool sse_on; std::vector<Place> want; } cases[] = {{false, own}, {true, with_sse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sse_on ? "with sse" : "own counters");
    for (const char* nm : {"batch", "epoch", "group", "trial", "tick", "cycle", "time", "group_name", "trial_name",
                           "output_name", "sse"})
      cn->SetUserData(nm, c.sse_on && taString(nm) == "sse");
    nv->InitDisplay();
    nv->UpdateDisplay();
    SoSeparator* nt = static_cast<T3NetNode*>(nv->node_so())->netText();
    ASSERT_TRUE(nt);
    const int b = NetView::NetTextFixedChildren(nv->node_so());
    ASSERT_EQ(nt->getNumChildren() - b, (int)c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      const Place& w = c.want[i];
      SCOPED_TRACE(w.text);
      auto* isep = static_cast<SoSeparator*>(nt->getChild(b + (int)i));
      auto* xf = static_cast<SoTransform*>(isep->getChild(0));
      EXPECT_EQ(taString(static_cast<SoAsciiText*>(isep->getChild(1))->string[0].getString()), taString(w.text));
      EXPECT_NEAR(xf->translation.getValue()[0], w.x, 1e-6f);
      EXPECT_NEAR(xf->translation.getValue()[2], -(w.row + 1.0f) / 5.0f, 1e-6f);
    }
  }
  nv->GetFrame()->SaveImageAs(Shot("netview_string_counter.png"), 640, 480);
}

TEST_F(NetPartsTest, NetTextLaysOutItsCountersAndMovesToAStandardPlace) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  SoSeparator* nt = static_cast<T3NetNode*>(nv->node_so())->netText();
  ASSERT_TRUE(nt);
  const int b = NetView::NetTextFixedChildren(nv->node_so());
  const int items = nt->getNumChildren() - b;
  EXPECT_GE(items, 10);
  auto text_of = [&](int i) {
    return taString(static_cast<SoAsciiText*>(static_cast<SoSeparator*>(nt->getChild(b + i))->getChild(1))->string[0].getString());
  };
  net->epoch = 7;
  net->UpdateAllViews();
  bool seen = false;
  for (int i = 0; i < items; ++i) seen |= text_of(i) == "epoch: 7";
  EXPECT_TRUE(seen);
  // a counter switched off by its user data leaves the block
  net->SetUserData("epoch", false);
  nv->InitDisplay();
  nv->UpdateDisplay();
  EXPECT_EQ(nt->getNumChildren() - b, items - 1);
  net->PlaceNetText(Network::NT_BOTTOM, 2.0f);
  EXPECT_FLOAT_EQ(nv->net_text_xform.scale.x, 2.0f);
  EXPECT_FLOAT_EQ(nv->net_text_xform.translate.y, -0.5f);
  EXPECT_FLOAT_EQ(nv->net_text_xform.rotate.rot, 0.0f);
  EXPECT_FLOAT_EQ(nv->net_text_rot, 0.0f);
  net->PlaceNetText(Network::NT_LEFT_BACK, 1.0f);
  EXPECT_FLOAT_EQ(nv->net_text_xform.translate.x, -1.0f);
  EXPECT_FLOAT_EQ(nv->net_text_xform.translate.z, -1.0f);
  EXPECT_FLOAT_EQ(nv->net_text_rot, -90.0f);
}

TEST_F(NetPartsTest, HistoryKeepsEveryVariable) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  nv->hist_max = 4;
  nv->InitDisplay();
  nv->GetFrame()->ProcessPending();
  Unit* u = in->units.Leaf(2);
  for (int k = 1; k <= 3; ++k) {
    u->act = 0.1f * k;
    u->net = -0.1f * k;
    net->UpdateAllViews();
  }
  UnitGroupView* ug = nv->FindUnitGroupView(in);
  EXPECT_EQ(ug->histFrames(), 3);
  EXPECT_TRUE(nv->HistBack1());
  EXPECT_TRUE(nv->HistBack1());   // the second update
  nv->SelectVar("net");           // another variable, the same step
  EXPECT_NEAR(ug->shownValues()[2], -0.2f, 1e-6f);
  nv->SelectVar("act");
  EXPECT_NEAR(ug->shownValues()[2], 0.2f, 1e-6f);
  EXPECT_TRUE(nv->HistFwdAll());
  EXPECT_NEAR(ug->shownValues()[2], 0.3f, 1e-6f);
}

// ---------------------------------------------------------------- in a window

struct NetWindowTest : NetPartsTest {
  iT3Panel* win = nullptr;
  NetView* nv = nullptr;
  iViewPanelOfNetwork* pan = nullptr;
  void SetUp() override {
    NetPartsTest::SetUp();
    nv = View();
    ASSERT_TRUE(nv);
    win = new iT3Panel(nv->GetFrame());
    win->resize(1400, 900);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    pan = nv->nvp;
    ASSERT_TRUE(pan);
  }
  void TearDown() override {
    delete win;
    NetPartsTest::TearDown();
  }
  void Edit(QLineEdit* f, const QString& txt) {
    f->setText(txt);
    emit f->editingFinished();
    QTest::qWait(20);
  }
};

TEST_F(NetWindowTest, ThePanelsControlsChangeTheViewsSettings) {
  EXPECT_EQ(win->panelTabs()->count(), 1);
  EXPECT_TRUE(pan->chkDisplay->isChecked());
  EXPECT_EQ(pan->fldHistMax->text(), "100");
  EXPECT_EQ(pan->lvDisplayValues->topLevelItemCount(), nv->membs.size);
  // a float field re-renders without a rebuild
  LayerView* lv_before = nv->FindLayerView(in);
  Edit(pan->fldUnitTrans, "0.25");
  EXPECT_FLOAT_EQ(nv->view_params.unit_trans, 0.25f);
  EXPECT_EQ(nv->FindLayerView(in), lv_before);
  // the style rebuilds the sub-views: one unit view per unit
  pan->cmbDispMode->setCurrentIndex(pan->cmbDispMode->findText("2d_Rect"));
  emit pan->cmbDispMode->activated(pan->cmbDispMode->currentIndex());
  QTest::qWait(20);
  EXPECT_EQ(nv->unit_disp_mode, NetView::UDM_RECT);
  EXPECT_EQ(nv->FindUnitGroupView(in)->children.size, 12);
  // history length and step read as C integers: hexadecimal, octal
  Edit(pan->fldHistMax, "0x10");
  EXPECT_EQ(nv->hist_max, 16);
  Edit(pan->fldHistMax, "010");
  EXPECT_EQ(nv->hist_max, 8);
  // a check box applies when clicked
  QTest::mouseClick(pan->chkWtLines, Qt::LeftButton, Qt::NoModifier, QPoint(6, pan->chkWtLines->height() / 2));
  QTest::qWait(20);
  EXPECT_TRUE(nv->wt_line_disp);
  // the variable list chooses what units show
  for (int i = 0; i < pan->lvDisplayValues->topLevelItemCount(); ++i)
    if (pan->lvDisplayValues->topLevelItem(i)->text(0) == "net") pan->lvDisplayValues->setCurrentItem(pan->lvDisplayValues->topLevelItem(i));
  EXPECT_EQ(nv->unitDispVar(), "net");
  EXPECT_EQ(nv->cur_unit_vals.size, 1);
  // three updates, one step back: "3, 2" and two spaces
  nv->GetFrame()->ProcessPending();
  for (int k = 0; k < 3; ++k) net->UpdateAllViews();
  pan->actBack->trigger();
  EXPECT_EQ(nv->hist_idx, 1);
  EXPECT_EQ(pan->lblHistPos->text(), "3, 2  ");
  pan->actFwd_All->trigger();
  EXPECT_EQ(nv->hist_idx, 0);
  // the spec tree: a spec highlights its users, a group highlights nothing
  QTreeWidgetItem* root = pan->tvSpecs->topLevelItem(0);
  ASSERT_TRUE(root);
  QTreeWidgetItem* spec_item = nullptr;
  std::function<void(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* it) {
    if (it->text(0).toStdString() == in->GetUnitSpec()->name.str()) spec_item = it;
    for (int i = 0; i < it->childCount(); ++i) find(it->child(i));
  };
  find(root);
  ASSERT_TRUE(spec_item);
  pan->tvSpecs->setCurrentItem(spec_item);
  EXPECT_EQ(pan->highlightedSpec(), in->GetUnitSpec());
  EXPECT_TRUE(nv->FindLayerView(in)->highlighted());
  pan->tvSpecs->setCurrentItem(root);
  EXPECT_EQ(pan->highlightedSpec(), nullptr);
  EXPECT_FALSE(nv->FindLayerView(in)->highlighted());
  // the scale's defaults
  nv->SetScaleData(false, -3, 3);
  QTest::mouseClick(pan->butScaleDefault, Qt::LeftButton);
  EXPECT_FLOAT_EQ(nv->scale.max, 1.0f);
}

// the view is set up again after every pick and edit of the network: the panel keeps its
// controls, its open tab and the highlighted spec; a spec deleted since the tree was filled
// highlights nothing
TEST_F(NetWindowTest, ThePanelKeepsItsControlsAndChoicesWhenTheViewIsSetUpAgain) {
  auto* extra = static_cast<BaseSpec*>(net->specs.New(1, UnitSpec::StatTypeDef()));
  extra->SetName("Extra");
  nv->InitDisplay(true);
  QComboBox* cmb = pan->cmbWtPrjnLay;
  QTreeWidget* tv = pan->tvSpecs;
  pan->tw->setCurrentIndex(1);
  auto row = [&](const char* nm) {
    for (QTreeWidgetItemIterator it(pan->tvSpecs); *it; ++it)
      if ((*it)->text(0) == nm) return *it;
    return (QTreeWidgetItem*)nullptr;
  };
  UnitSpec* us = in->GetUnitSpec();
  ASSERT_TRUE(row(us->name.chars()));
  pan->tvSpecs->setCurrentItem(row(us->name.chars()));
  ASSERT_TRUE(nv->FindLayerView(in)->highlighted());
  // a pick, as a click makes it
  nv->setUnitSrc(nullptr, in->units.Leaf(3));
  nv->InitDisplay(true);
  nv->UpdateDisplay(true);
  QTest::qWait(20);
  EXPECT_EQ(pan->cmbWtPrjnLay, cmb);
  EXPECT_EQ(pan->tvSpecs, tv);
  EXPECT_EQ(pan->tw->currentIndex(), 1);
  EXPECT_EQ(pan->highlightedSpec(), us);
  ASSERT_TRUE(pan->tvSpecs->currentItem());
  EXPECT_EQ(pan->tvSpecs->currentItem()->text(0), us->name.chars());
  EXPECT_TRUE(nv->FindLayerView(in)->highlighted());
  // the extra spec chosen, then deleted: its row is still there until the next fill
  QTreeWidgetItem* stale = row("Extra");
  ASSERT_TRUE(stale);
  pan->tvSpecs->setCurrentItem(stale);
  EXPECT_EQ(pan->highlightedSpec(), extra);
  net->specs.RemoveEl(extra);
  EXPECT_EQ(pan->highlightedSpec(), nullptr);
  pan->tvSpecs->setCurrentItem(row(us->name.chars()));
  pan->tvSpecs->setCurrentItem(stale);
  EXPECT_EQ(pan->highlightedSpec(), nullptr);
  pan->UpdatePanel();
  EXPECT_FALSE(nv->FindLayerView(in)->highlighted());
}

// the method buttons wrap in the narrow panel: each shows its whole name, inside the panel
TEST_F(NetWindowTest, TheMethodButtonsShowTheirWholeNames) {
  QTest::qWait(20);
  iMethodButtonMgr* mm = pan->methodButtons();
  ASSERT_TRUE(mm);
  for (const char* nm : {"SaveImageSVG", "SetColorSpec", "CopyFromView", "HistMemUsed", "HistMovie"}) {
    SCOPED_TRACE(nm);
    QPushButton* b = mm->MethodButton(nm);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_GE(b->width(), b->sizeHint().width());
    EXPECT_TRUE(pan->rect().contains(b->mapTo(pan, QPoint(b->width() - 1, b->height() - 1))));
  }
  EXPECT_TRUE(pan->applyButton()->isVisible());
}

// the weight projection's layer chooser holds the layers of when it was filled: one removed
// since is no choice when the panel is applied, never a pointer to a layer that is gone
TEST_F(NetWindowTest, TheWtPrjnChooserForgetsALayerRemovedSinceItWasFilled) {
  QComboBox* cmb = pan->cmbWtPrjnLay;
  cmb->setCurrentIndex(cmb->findText("Output"));
  emit cmb->activated(cmb->currentIndex());
  QTest::qWait(20);
  ASSERT_EQ(nv->wt_prjn_lay.ptr(), out);
  cmb->setCurrentIndex(cmb->findText("Hid1"));   // chosen, not yet applied
  net->layers.RemoveLeafEl(h1);                  // and gone before the panel is applied
  h1 = nullptr;
  ASSERT_EQ(cmb->currentText(), "Hid1") << "the list was filled again: nothing to show here";
  QTest::mouseClick(pan->chkWtLines, Qt::LeftButton, Qt::NoModifier, QPoint(6, pan->chkWtLines->height() / 2));
  QTest::qWait(20);
  EXPECT_TRUE(nv->wt_line_disp);   // applied
  EXPECT_EQ(nv->wt_prjn_lay.ptr(), nullptr);
  nv->GetFrame()->ProcessPending();
  QTest::qWait(20);
  EXPECT_EQ(cmb->findText("Hid1"), -1);
  EXPECT_EQ(cmb->currentText(), "NULL");
}

// the centre of the largest patch of one colour in the viewer, or (-1, -1): the unit, not
// the move handles that may share its colour
QPoint CentreOf(T3RenderArea* area, int r, int g, int b) {
  QImage img = area->grabFramebuffer();
  const int w = img.width(), h = img.height();
  auto is = [&](int x, int y) {
    QRgb p = img.pixel(x, y);
    return std::abs(qRed(p) - r) < 10 && std::abs(qGreen(p) - g) < 10 && std::abs(qBlue(p) - b) < 10;
  };
  std::vector<char> seen(w * h, 0);
  long best_n = 0, best_sx = 0, best_sy = 0;
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      if (seen[y0 * w + x0] || !is(x0, y0)) continue;
      long n = 0, sx = 0, sy = 0;
      std::vector<QPoint> todo{QPoint(x0, y0)};
      seen[y0 * w + x0] = 1;
      while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        ++n;
        sx += p.x();
        sy += p.y();
        for (const QPoint& q : {QPoint(p.x() + 1, p.y()), QPoint(p.x() - 1, p.y()), QPoint(p.x(), p.y() + 1), QPoint(p.x(), p.y() - 1)}) {
          if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h || seen[q.y() * w + q.x()] || !is(q.x(), q.y())) continue;
          seen[q.y() * w + q.x()] = 1;
          todo.push_back(q);
        }
      }
      if (n > best_n) {
        best_n = n;
        best_sx = sx;
        best_sy = sy;
      }
    }
  const qreal dpr = area->devicePixelRatioF();
  return best_n ? QPoint((int)(best_sx / best_n / dpr), (int)(best_sy / best_n / dpr)) : QPoint(-1, -1);
}

TEST_F(NetWindowTest, AClickOnAUnitPicksItAndArrowKeysMoveThePick) {
  // one red unit among grey-black ones
  for (int i = 0; i < net->units_flat.size; ++i)
    if (Unit* u = net->UnFmIdx_Safe(i)) u->act = 0.0f;
  Unit* target = in->units.Leaf(5);   // x 1, y 1
  target->act = 1.0f;
  nv->UpdateDisplay();
  T3ExaminerViewer* vw = win->viewer();
  vw->setInteractionModeOn(true);
  vw->viewAll();
  QTest::qWait(50);
  T3RenderArea* area = vw->renderArea();
  QPoint at = CentreOf(area, 255, 0, 0);
  ASSERT_NE(at.x(), -1) << "the red unit is not on screen";
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(nv->unitSrc(), target);
  EXPECT_EQ(nv->unit_src_path, target->GetPath(net));
  // arrows: right is x + 1, down is y - 1; nothing left of x 0
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  emit vw->unTrappedKeyPressEvent(&right);
  EXPECT_EQ(nv->unitSrc(), in->UnitAtCoord(2, 1));
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  emit vw->unTrappedKeyPressEvent(&down);
  EXPECT_EQ(nv->unitSrc(), in->UnitAtCoord(2, 0));
  nv->setUnitSrc(nullptr, in->UnitAtCoord(0, 0));
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  emit vw->unTrappedKeyPressEvent(&left);
  EXPECT_EQ(nv->unitSrc(), in->UnitAtCoord(0, 0));
  // a click on the empty background picks nothing
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(nv->unitSrc(), in->UnitAtCoord(0, 0));
  win->grab().save(QString::fromStdString(Shot("netview_window.png")));
}

TEST_F(NetPartsTest, AnnotationsArePlacedInTheNetworksUnits) {
  // x along the layer grid, y away from the viewer on the grid, z the height: each divided by
  // the extent; in the 2-D layout the height is kept as it is
  NetView* nv = View();
  ASSERT_TRUE(nv);
  nv->eff_max_size.Set(10, 5, 4);
  const struct {
    NetView::LayerLayout lay;
    taVector3f pos, size, want_pos, want_size;
  } cases[] = {
      {NetView::THREE_D, {2, 1, 2}, {5, 5, 1}, {0.2f, 0.5f, 0.2f}, {0.5f, 0.25f, 1.0f}},
      {NetView::THREE_D, {0, 0, 0}, {-10, 0, 4}, {0, 0, 0}, {-1.0f, 1.0f, 0}},
      {NetView::TWO_D, {2, 1, 2}, {5, 5, 1}, {0.2f, 2.0f, 0.2f}, {0.5f, 1.0f, 1.0f}},
  };
  for (const auto& c : cases) {
    taVector3f p = c.pos, sz = c.size;
    nv->lay_layout = c.lay;
    nv->DataUnitsXForm(p, sz);
    SCOPED_TRACE(testing::Message() << "layout " << c.lay << " pos " << c.pos.x << "," << c.pos.y << "," << c.pos.z);
    EXPECT_NEAR(p.x, c.want_pos.x, 1e-6f);
    EXPECT_NEAR(p.y, c.want_pos.y, 1e-6f);
    EXPECT_NEAR(p.z, c.want_pos.z, 1e-6f);
    EXPECT_NEAR(sz.x, c.want_size.x, 1e-6f);
    EXPECT_NEAR(sz.y, c.want_size.y, 1e-6f);
    EXPECT_NEAR(sz.z, c.want_size.z, 1e-6f);
  }
}

TEST_F(NetWindowTest, AnSvgImageHoldsTheLayersAndTheirUnits) {
  for (int i = 0; i < in->units.leaves; ++i) in->units.Leaf(i)->act = i % 2 ? 1.0f : 0.0f;
  nv->UpdateDisplay();
  // only .svg names: a program cannot overwrite another kind of file with it
  const std::string other = Shot("netview_not_svg.txt");
  std::remove(other.c_str());
  EXPECT_FALSE(nv->SaveImageSVG(other.c_str()));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(other)));
  const std::string fn = Shot("netview.svg");
  ASSERT_TRUE(nv->SaveImageSVG(fn.c_str()));
  QFile f(QString::fromStdString(fn));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString svg = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(svg.startsWith("<?xml"));
  EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
  for (const char* nm : {"Input", "Hid1", "Hid2", "Output"}) EXPECT_TRUE(svg.contains(QString(">") + nm + "<")) << nm;
  // six active input units: three faces each, in the scale's red (front face) among others
  EXPECT_GE(svg.count("fill=\"#ff0000\""), 6);
  EXPECT_EQ(svg.count("<g>"), svg.count("</g>"));
  // the nesting: each layer's outline and name in a group of its own (with nothing of
  // another layer's), inside the group of its layer group, all inside the network's
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(svg));
  const QSet<QString> all{"Input", "Hid1", "Hid2", "Output"};
  auto names_in = [&](const QDomElement& e) {   // layer names written anywhere below e
    QSet<QString> out;
    const QDomNodeList ts = e.elementsByTagName("text");
    for (int i = 0; i < ts.size(); ++i)
      if (all.contains(ts.at(i).toElement().text())) out.insert(ts.at(i).toElement().text());
    return out;
  };
  auto layer_group = [&](const QString& nm) {   // the <g> holding the layer's name and outline
    const QDomNodeList ts = doc.elementsByTagName("text");
    for (int i = 0; i < ts.size(); ++i) {
      QDomElement t = ts.at(i).toElement();
      if (t.text() != nm) continue;
      QDomElement g = t.parentNode().toElement();
      for (QDomElement c = g.firstChildElement("path"); !c.isNull(); c = c.nextSiblingElement("path"))
        if (c.attribute("stroke") == "#337f4c") return g;
    }
    return QDomElement();
  };
  const struct {
    const char* layer;
    QSet<QString> parent_holds;   // the layers of the enclosing layer group
    bool parent_is_root;
  } cases[] = {
      {"Input", all, true},
      {"Output", all, true},
      {"Hid1", {"Hid1", "Hid2"}, false},
      {"Hid2", {"Hid1", "Hid2"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    QDomElement g = layer_group(c.layer);
    ASSERT_FALSE(g.isNull()) << "no group holds the name and outline";
    EXPECT_EQ(g.tagName(), "g");
    EXPECT_EQ(names_in(g), QSet<QString>{c.layer});
    QDomElement par = g.parentNode().toElement();
    ASSERT_EQ(par.tagName(), "g");
    EXPECT_EQ(names_in(par), c.parent_holds);
    // the network's group sits right in the image; a sub-group inside the network's
    QDomElement top = c.parent_is_root ? par : par.parentNode().toElement();
    EXPECT_EQ(top.tagName(), "g");
    EXPECT_EQ(top.parentNode().toElement().tagName(), "svg");
  }
}

TEST_F(NetWindowTest, AnSvgImageHoldsTheAnnotationsWhereTheViewDrawsThem) {
  // in the network's units, as on the screen: a line, an arrow, a rectangle and a text
  nv->AnnoteLine(0, 0, 0, 4, 3, 1, 2, "red");
  nv->AnnoteArrow(1, 2, 0, 2, 0, 0, 1, "blue");
  nv->AnnoteRectangle(0, 0, 1, 4, 3, 0, 3, "#00ff00");
  nv->AnnoteText("a & b", 2, 1, 2, 0.05f, "black");
  nv->GetFrame()->ProcessPending();
  const std::string fn = Shot("netview_annotated.svg");
  ASSERT_TRUE(nv->SaveImageSVG(fn.c_str()));
  QFile f(QString::fromStdString(fn));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString svg = QString::fromUtf8(f.readAll());
  // the image's projection is still the one of that image: the expected points from it
  auto at = [&](float x, float y, float z, float sx = 0, float sy = 0, float sz = 0) {
    taVector3f p(x, y, z), s(sx, sy, sz);
    nv->DataUnitsXForm(p, s);
    return QString::fromStdString(taSvg::Coords(p.x + s.x, p.y + s.y, p.z + s.z).str());
  };
  const struct {
    const char* what;
    QString fragment;
  } cases[] = {
      {"line", "stroke=\"#ff0000\" stroke-opacity=\"1\" stroke-width=\"2\"\n d=\"M " + at(0, 0, 0) + "L " + at(0, 0, 0, 4, 3, 1) + "\""},
      {"arrow", "stroke=\"#0000ff\" stroke-opacity=\"1\" stroke-width=\"1\"\n d=\"M " + at(1, 2, 0) + "L " + at(1, 2, 0, 2, 0, 0) + "L "},
      {"rectangle", "stroke=\"#00ff00\" stroke-opacity=\"1\" stroke-width=\"3\"\n d=\"M " + at(0, 0, 1) + "L " + at(0, 0, 1, 4, 0, 0) + "L " +
                        at(0, 0, 1, 4, 3, 0) + "L " + at(0, 0, 1, 0, 3, 0) + "L " + at(0, 0, 1) + "\""},
      {"text", "fill=\"#000000\" font-family=\"Arial\""},
      {"text's letters", ">a &amp; b</text>"},
  };
  for (const auto& c : cases) EXPECT_TRUE(svg.contains(c.fragment)) << c.what << ": " << c.fragment.toStdString();
  // the text stands at its place in the image
  const QString xy = at(2, 1, 2).trimmed();
  EXPECT_TRUE(svg.contains("<text x=\"" + xy.section(',', 0, 0) + "\" y=\"" + xy.section(',', 1, 1) + "\"")) << xy.toStdString();
  QDomDocument doc;
  EXPECT_TRUE(doc.setContent(svg));
}

}  // namespace
