// The box draggers of a network view: the whole network's and the net text's. Their parts
// and connections in the scene, what a let-go drag does to the view's placements, that the
// draggers follow the move controls and the viewer's mode, and a real mouse drag.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QImage>
#include <QTest>

#include <Inventor/SbLinear.h>
#include <Inventor/draggers/SoTransformBoxDragger.h>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/draggers/SoTranslate2Dragger.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Layer.h"
#include "LayerView.h"
#include "NetView.h"
#include "Network.h"
#include "Projection.h"
#include "T3ExaminerViewer.h"
#include "T3LayerNode.h"
#include "T3NetNode.h"
#include "T3Panel.h"
#include "T3RenderArea.h"
#include "T3TransformBoxDragger.h"
#include "iT3Panel.h"
#include "iViewPanelOfNetwork.h"

namespace {

// the finish callbacks as Coin runs them when one of the box's handles is let go
struct FinishingDragger : SoDragger {
  using SoDragger::childFinishCB;
};
void LetGo(T3TransformBoxDragger* b) {
  SoTransformBoxDragger* d = b->dragger();
  FinishingDragger::childFinishCB(d, static_cast<SoDragger*>(d->getPart("translator1", false)));
}

SbRotation Rot(const taAxisAngle& r) { return SbRotation(SbVec3f(r.x, r.y, r.z), r.rot); }

void ExpectVec(const SbVec3f& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v[0], x, 1e-5f) << what;
  EXPECT_NEAR(v[1], y, 1e-5f) << what;
  EXPECT_NEAR(v[2], z, 1e-5f) << what;
}

void ExpectAtRest(T3TransformBoxDragger* b, float x, float y, float z) {
  ExpectVec(b->dragger()->translation.getValue(), 0, 0, 0, "dragger translation");
  ExpectVec(b->dragger()->scaleFactor.getValue(), 1, 1, 1, "dragger scale");
  EXPECT_TRUE(b->dragger()->rotation.getValue().equals(SbRotation::identity(), 1e-6f));
  ExpectVec(b->xform()->translation.getValue(), x, y, z, "dragger place");
}

struct NetDragTest : guitest::RootFixture {
  Network* net = nullptr;
  Layer *in = nullptr, *out = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = false;
    net = static_cast<Network*>(prj->networks.New(1, Network::StatTypeDef()));
    net->SetName("Net");
    in = AddLayer("Input", 4, 3, 0, Layer::INPUT);
    out = AddLayer("Output", 2, 2, 1, Layer::TARGET);
    Projection* p = out->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = in;
    p->UpdateAfterEdit();
    net->Build();
    net->Connect();
  }
  Layer* AddLayer(const char* nm, int x, int y, int z, Layer::LayerType t) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = x;
    lay->un_geom.y = y;
    lay->pos.z = z;
    lay->layer_type = t;
    lay->UpdateAfterEdit();
    return lay;
  }
  NetView* View() {
    NetView* nv = net->FindMakeView();
    if (nv) {
      nv->GetFrame()->bg_color.Set(1.0f, 1.0f, 1.0f);
      nv->UpdateDisplay();
    }
    return nv;
  }
  static void Rebuild(NetView* nv) {
    nv->Reset();
    nv->BuildAll();
    nv->Render();
  }
};

TEST_F(NetDragTest, TheDraggersStandInTheSceneWiredToWhatTheyMove) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  T3NetNode* node = nv->node_so();
  T3TransformBoxDragger* nd = node->netDrag();
  T3TransformBoxDragger* td = node->netTextDrag();
  ASSERT_TRUE(nd);   // no viewer counts as interactive: shown with lay_mv
  ASSERT_TRUE(td);
  // the network's: at the frame's corner, its calculator offset by the corner
  ExpectVec(nd->xform()->translation.getValue(), -0.05f, -0.05f, -0.05f, "net dragger place");
  EXPECT_STREQ(nd->calc()->expression[0].getString(), "oA = vec3f(-0.05 + A[0], -0.05 + A[1], -0.05 + A[2])");
  SoTransform* dx = node->netDragXform();
  SoEngineOutput* from = nullptr;
  ASSERT_TRUE(dx->translation.getConnectedEngine(from));
  EXPECT_EQ(from, &nd->calc()->oA);
  SoField* f = nullptr;
  ASSERT_TRUE(dx->rotation.getConnectedField(f));
  EXPECT_EQ(f, &nd->dragger()->rotation);
  ASSERT_TRUE(dx->scaleFactor.getConnectedField(f));
  EXPECT_EQ(f, &nd->dragger()->scaleFactor);
  // the net text's: at the text's corner, driving the transform after its dragger
  ExpectVec(td->xform()->translation.getValue(), 0, 0, 0, "text dragger place");
  SoSeparator* nt = node->netText();
  EXPECT_EQ(nt->getChild(0), node->netTextXform());
  EXPECT_EQ(nt->getChild(1), td);
  EXPECT_EQ(nt->getChild(2), node->netTextDragXform());
  ASSERT_TRUE(node->netTextDragXform()->translation.getConnectedField(f));
  EXPECT_EQ(f, &td->dragger()->translation);
  // a drag in progress: what the boxes drive follows them live
  nd->dragger()->translation.setValue(0.2f, 0, 0.1f);
  ExpectVec(dx->translation.getValue(), 0.15f, -0.05f, 0.05f, "network during a drag");
  td->dragger()->scaleFactor.setValue(2, 2, 2);
  ExpectVec(node->netTextDragXform()->scaleFactor.getValue(), 2, 2, 2, "text during a drag");
  // the 2-D layout puts the network's box on top of the flat frame
  nv->lay_layout = NetView::TWO_D;
  Rebuild(nv);
  ExpectVec(nv->node_so()->netDrag()->xform()->translation.getValue(), -0.05f, 0.05f, -0.05f, "2-D place");
  // move controls off: no draggers, and the net text keeps its items right after its own nodes
  nv->lay_mv = false;
  Rebuild(nv);
  node = nv->node_so();
  EXPECT_EQ(node->netDrag(), nullptr);
  EXPECT_EQ(node->netTextDrag(), nullptr);
  EXPECT_EQ(node->netDragXform(), nullptr);
  EXPECT_EQ(NetView::NetTextFixedChildren(node), 4);
  nt = node->netText();
  ASSERT_GT(nt->getNumChildren(), 4);
  EXPECT_TRUE(nt->getChild(4)->isOfType(SoSeparator::getClassTypeId()));   // the first item
}

// a let-go drag folds the box's move, scale and turn into the view's placement
TEST_F(NetDragTest, ALetGoDragMovesTheNetworkByTheBoxsMoveScaleAndTurn) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  const SbRotation quarter_z(SbVec3f(0, 0, 1), (float)M_PI / 2);
  const SbRotation half_y(SbVec3f(0, 1, 0), 0.5f);
  struct Case {
    const char* what;
    taAxisAngle rot;   // the view's placement before
    SbVec3f scale;
    SbVec3f drag_t, drag_s;
    SbRotation drag_r;
    SbVec3f want_t, want_s;   // translation starts at (1, 0, 0)
  } cases[] = {
      // the move is scaled by the view's scale, then turned by its rotation, as drawn
      {"move under a turned, scaled view", taAxisAngle(0, 0, 1, (float)M_PI / 2), SbVec3f(2, 3, 4),
       SbVec3f(0.1f, 0.2f, 0), SbVec3f(1, 1, 1), SbRotation::identity(), SbVec3f(1 - 0.6f, 0.2f, 0), SbVec3f(2, 3, 4)},
      {"scale below 0.1 held at 0.1", taAxisAngle(1, 0, 0, 0.35f), SbVec3f(2, 2, 2), SbVec3f(0, 0, 0),
       SbVec3f(0.05f, 0.02f, 0.5f), SbRotation::identity(), SbVec3f(1, 0, 0), SbVec3f(0.2f, 0.2f, 1)},
      {"a turn comes before the view's", taAxisAngle(0, 0, 1, (float)M_PI / 2), SbVec3f(1, 1, 1), SbVec3f(0, 0, 0),
       SbVec3f(1, 1, 1), half_y, SbVec3f(1, 0, 0), SbVec3f(1, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nv->main_xform.rotate = c.rot;
    nv->main_xform.scale.x = c.scale[0];
    nv->main_xform.scale.y = c.scale[1];
    nv->main_xform.scale.z = c.scale[2];
    nv->main_xform.translate.x = 1;
    nv->main_xform.translate.y = nv->main_xform.translate.z = 0;
    const SbRotation before = Rot(nv->main_xform.rotate);
    T3TransformBoxDragger* b = nv->node_so()->netDrag();
    ASSERT_TRUE(b);
    b->dragger()->translation.setValue(c.drag_t);
    b->dragger()->scaleFactor.setValue(c.drag_s);
    b->dragger()->rotation.setValue(c.drag_r);
    LetGo(b);
    const taTransform& x = nv->main_xform;
    ExpectVec(SbVec3f(x.translate.x, x.translate.y, x.translate.z), c.want_t[0], c.want_t[1], c.want_t[2], "translation");
    ExpectVec(SbVec3f(x.scale.x, x.scale.y, x.scale.z), c.want_s[0], c.want_s[1], c.want_s[2], "scale");
    if (c.drag_r.equals(SbRotation::identity(), 0)) {   // left exactly as it was
      EXPECT_EQ(x.rotate.x, c.rot.x);
      EXPECT_EQ(x.rotate.y, c.rot.y);
      EXPECT_EQ(x.rotate.z, c.rot.z);
      EXPECT_EQ(x.rotate.rot, c.rot.rot);
    } else {   // a point is turned by the drag first, then by the old rotation
      SbVec3f p(0.3f, 0.7f, -0.2f), got, mid, want;
      Rot(x.rotate).multVec(p, got);
      c.drag_r.multVec(p, mid);
      before.multVec(mid, want);
      ExpectVec(got, want[0], want[1], want[2], "turned point");
    }
    ExpectAtRest(b, 0.5f, 0.02f, -0.5f);
    ExpectVec(nv->node_so()->netDragXform()->translation.getValue(), -0.05f, -0.05f, -0.05f, "driven transform at rest");
    // the view shows the new placement at once
    ExpectVec(nv->node_so()->transform()->translation.getValue(), x.translate.x, x.translate.y, x.translate.z, "node placed");
  }
}

// the placement of `target` in the scene: every transform above it from the frame's root
SbMatrix SceneMatrix(SoNode* root, SoNode* target) {
  SoSearchAction sa;
  sa.setNode(target);
  sa.apply(root);
  SoPath* path = sa.getPath();
  if (!path) return SbMatrix::identity();
  path->ref();
  SoGetMatrixAction ma(SbViewportRegion(100, 100));
  ma.apply(path);
  const SbMatrix m = ma.getMatrix();
  path->unref();
  return m;
}

// what the user sees while dragging is where the let-go leaves the network or its text: the
// scene's matrix of what the box moves is the same before and after the let-go
TEST_F(NetDragTest, ALetGoLeavesTheNetworkWhereTheDragShowedIt) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  struct Case {
    const char* what;
    bool text;               // the net text's box, else the network's
    taAxisAngle rot;         // the view's placement before (network only)
    SbVec3f scale;
    SbVec3f drag_t, drag_s;
    SbRotation drag_r;
  } cases[] = {
      {"move under a turned view of unequal scale", false, taAxisAngle(0, 0, 1, 0.7f), SbVec3f(2, 3, 4),
       SbVec3f(0.1f, 0.2f, -0.3f), SbVec3f(1, 1, 1), SbRotation::identity()},
      {"move, scale and turn under a turned view", false, taAxisAngle(1, 0, 0, 0.35f), SbVec3f(1.5f, 1.5f, 1.5f),
       SbVec3f(0.2f, -0.1f, 0.05f), SbVec3f(1.3f, 1.3f, 1.3f), SbRotation(SbVec3f(0, 1, 0), 0.5f)},
      {"the net text moved, scaled and turned", true, taAxisAngle(), SbVec3f(1, 1, 1), SbVec3f(0.1f, 0.3f, 0),
       SbVec3f(0.8f, 0.8f, 0.8f), SbRotation(SbVec3f(0, 0, 1), 0.4f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.text) {
      nv->main_xform.rotate = c.rot;
      nv->main_xform.scale.x = c.scale[0];
      nv->main_xform.scale.y = c.scale[1];
      nv->main_xform.scale.z = c.scale[2];
      nv->main_xform.translate.x = 0.3f;
      nv->UpdateDisplay(false);
    }
    T3NetNode* node = nv->node_so();
    SoSeparator* root = nv->GetFrame()->sceneRoot();
    // the network's layers, or the first item of the net text
    SoNode* moved = c.text ? node->netText()->getChild(NetView::NetTextFixedChildren(node)) : node->childNodes();
    T3TransformBoxDragger* b = c.text ? node->netTextDrag() : node->netDrag();
    ASSERT_TRUE(b);
    b->dragger()->translation.setValue(c.drag_t);
    b->dragger()->scaleFactor.setValue(c.drag_s);
    b->dragger()->rotation.setValue(c.drag_r);
    const SbMatrix during = SceneMatrix(root, moved);
    LetGo(b);
    ASSERT_EQ(nv->node_so(), node);
    const SbMatrix after = SceneMatrix(root, moved);
    EXPECT_FALSE(during.equals(SbMatrix::identity(), 1e-3f)) << "nothing was placed";
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(after[i][j], during[i][j], 1e-4f) << "matrix entry " << i << "," << j;
  }
}

TEST_F(NetDragTest, ALetGoDragMovesTheNetTextInItsOwnFrame) {
  NetView* nv = View();
  ASSERT_TRUE(nv);
  // the text at the standard place right of the network, middle depth: scale 0.5, turned a
  // quarter about x, at (1, 0, -0.5)
  nv->net()->PlaceNetText(Network::NT_RIGHT_MID, 0.5f);
  T3TransformBoxDragger* b = nv->node_so()->netTextDrag();
  ASSERT_TRUE(b);
  b->dragger()->translation.setValue(0, 0.2f, 0);
  b->dragger()->scaleFactor.setValue(0.01f, 0.01f, 0.01f);
  LetGo(b);
  const taTransform& x = nv->net_text_xform;
  ExpectVec(SbVec3f(x.translate.x, x.translate.y, x.translate.z), 1, 0, -0.5f + 0.1f, "text translation");
  ExpectVec(SbVec3f(x.scale.x, x.scale.y, x.scale.z), 0.05f, 0.05f, 0.05f, "text scale held at 0.1 of it");
  EXPECT_FLOAT_EQ(x.rotate.rot, (float)M_PI / 2);
  ExpectAtRest(b, 0, 0, 0);
  ExpectVec(nv->node_so()->netTextXform()->translation.getValue(), 1, 0, -0.4f, "text placed");
}

struct NetDragWindowTest : NetDragTest {
  iT3Panel* win = nullptr;
  NetView* nv = nullptr;
  void SetUp() override {
    NetDragTest::SetUp();
    nv = View();
    ASSERT_TRUE(nv);
    win = new iT3Panel(nv->GetFrame());
    win->resize(1000, 700);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
  }
  void TearDown() override {
    delete win;
    NetDragTest::TearDown();
  }
};

// the box of the pixels that show the draggers' glyphs (their idle colour); empty if none
QRect GlyphBox(T3RenderArea* area) {
  QImage img = area->grabFramebuffer();
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      if (std::abs(qRed(p) - 230) < 12 && std::abs(qGreen(p) - 64) < 12 && std::abs(qBlue(p) - 26) < 12)
        box |= QRect(x, y, 1, 1);
    }
  const qreal dpr = area->devicePixelRatioF();
  return QRect((int)(box.x() / dpr), (int)(box.y() / dpr), (int)(box.width() / dpr), (int)(box.height() / dpr));
}

// the first point of `box` (every `step` pixels) where a press takes one of `handles`,
// found by picking
QPoint HandleAt(T3RenderArea* area, SoSeparator* root, const QRect& box, const std::vector<SoNode*>& handles, int step = 1) {
  const QSize s = area->renderSize();
  const qreal dpr = area->devicePixelRatioF();
  SoRayPickAction rp(SbViewportRegion((short)s.width(), (short)s.height()));
  for (int y = box.top(); y <= box.bottom(); y += step)
    for (int x = box.left(); x <= box.right(); x += step) {
      rp.setPoint(SbVec2s((short)(x * dpr), (short)(s.height() - 1 - y * dpr)));
      rp.apply(root);
      const SoPickedPoint* pp = rp.getPickedPoint();
      if (!pp) continue;
      for (SoNode* h : handles)
        if (pp->getPath()->containsNode(h)) return QPoint(x, y);
    }
  return QPoint(-1, -1);
}

// the move handles of a box: its six faces
std::vector<SoNode*> Faces(T3TransformBoxDragger* b) {
  std::vector<SoNode*> v;
  for (int i = 1; i <= 6; ++i) v.push_back(b->dragger()->getPart(("translator" + std::to_string(i)).c_str(), false));
  return v;
}

// a real left-button drag: press, ten moves along d, let go
void MouseDrag(T3RenderArea* area, const QPoint& at, const QPoint& d, const std::function<void(int)>& between = {}) {
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, at);
  for (int i = 1; i <= 10; ++i) {
    QMouseEvent mv(QEvent::MouseMove, at + d * i / 10, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &mv);
    if (between) between(i);
  }
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, at + d);
}

TEST_F(NetDragWindowTest, DraggersFollowTheViewersModeAndAMouseDragMovesTheNetwork) {
  T3ExaminerViewer* vw = win->viewer();
  T3RenderArea* area = vw->renderArea();
  vw->setInteractionModeOn(false);
  Rebuild(nv);
  EXPECT_EQ(nv->node_so()->netDrag(), nullptr);   // view mode: none
  nv->net_text = false;                           // one box on screen: the network's
  vw->setInteractionModeOn(true);
  nv->GetFrame()->ProcessPending();
  ASSERT_TRUE(nv->node_so()->netDrag());
  vw->viewAll();
  QTest::qWait(50);
  const QRect glyphs = GlyphBox(area);
  ASSERT_GT(glyphs.width(), 5) << "the network's box is not on screen";
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/netview_dragger.png"));
  // a real drag: press on the middle of the box's front face (a move handle), move right,
  // let go
  const QPoint at = HandleAt(area, nv->GetFrame()->sceneRoot(), glyphs, Faces(nv->node_so()->netDrag()));
  ASSERT_NE(at.x(), -1) << "no face of the box can be hit";
  const float x0 = nv->main_xform.translate.x;
  Unit* picked = nv->unitSrc();
  MouseDrag(area, at, QPoint(60, 0));
  EXPECT_GT(nv->main_xform.translate.x, x0 + 0.02f);   // moved right, in scene units
  ExpectAtRest(nv->node_so()->netDrag(), 0.5f, 0.02f, -0.5f);
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/netview_dragged.png"));
  EXPECT_EQ(nv->unitSrc(), picked) << "the drag was taken as a click";
  // rebuilt after the drag: drawn from the new nodes, the old ones gone
  nv->ScheduleRender(true);
  nv->GetFrame()->ProcessPending();
  QTest::qWait(30);
  QImage img = area->grabFramebuffer();
  EXPECT_FALSE(img.isNull());
  ExpectAtRest(nv->node_so()->netDrag(), -0.05f, -0.05f, -0.05f);
  ExpectVec(nv->node_so()->transform()->translation.getValue(), nv->main_xform.translate.x,
            nv->main_xform.translate.y, nv->main_xform.translate.z, "placed after the rebuild");
  // "Lay Mv" off in the panel: the boxes go with the layers' handles
  QCheckBox* lay_mv = nv->nvp->chkLayMove;
  QTest::mouseClick(lay_mv, Qt::LeftButton, Qt::NoModifier, QPoint(6, lay_mv->height() / 2));
  QTest::qWait(20);
  EXPECT_FALSE(nv->lay_mv);
  EXPECT_EQ(nv->node_so()->netDrag(), nullptr);
  QTest::qWait(30);
  EXPECT_EQ(GlyphBox(area).width(), 0);
}

}  // namespace

namespace {

// a view made again in the middle of a drag: the drag ends on the old nodes, which are
// kept until it does, and changes nothing; the new nodes are at rest
TEST_F(NetDragWindowTest, AViewMadeAgainDuringADragIsLeftAlone) {
  T3ExaminerViewer* vw = win->viewer();
  T3RenderArea* area = vw->renderArea();
  nv->net_text = false;
  vw->setInteractionModeOn(true);
  Rebuild(nv);
  vw->viewAll();
  QTest::qWait(50);
  const QPoint at = HandleAt(area, nv->GetFrame()->sceneRoot(), GlyphBox(area), Faces(nv->node_so()->netDrag()));
  ASSERT_NE(at.x(), -1);
  const float x0 = nv->main_xform.translate.x;
  MouseDrag(area, at, QPoint(60, 0), [&](int i) {
    if (i == 5) Rebuild(nv);
  });
  EXPECT_EQ(nv->main_xform.translate.x, x0);
  ExpectAtRest(nv->node_so()->netDrag(), -0.05f, -0.05f, -0.05f);
  QTest::qWait(30);
  EXPECT_FALSE(area->grabFramebuffer().isNull());
}

// the layers' move handles take the mouse too: a drag to the right moves the layer along x
// by whole cells, and the view is laid out again once the drag is over
TEST_F(NetDragWindowTest, AMouseDragOnALayersHandleMovesTheLayer) {
  net->flags = (Network::NetFlags)(net->flags | Network::MANUAL_POS);
  T3ExaminerViewer* vw = win->viewer();
  T3RenderArea* area = vw->renderArea();
  nv->net_text = false;
  vw->setInteractionModeOn(true);
  Rebuild(nv);
  vw->viewAll();
  QTest::qWait(50);
  auto* out_node = static_cast<T3LayerNode*>(nv->FindLayerView(out)->node_so());
  ASSERT_TRUE(out_node->handles());
  out_node->ref();   // kept, so a new node cannot take its address
  const QPoint at = HandleAt(area, nv->GetFrame()->sceneRoot(), QRect(QPoint(0, 0), area->size()),
                             {out_node->handles()->xyDragger()}, 2);
  ASSERT_NE(at.x(), -1) << "the output layer's handle is not on screen";
  const int x0 = out->pos.x, y0 = out->pos.y;
  MouseDrag(area, at, QPoint(120, 0));
  nv->GetFrame()->ProcessPending();
  EXPECT_GT(out->pos.x, x0);
  EXPECT_EQ(out->pos.y, y0);
  EXPECT_NE(nv->FindLayerView(out)->node_so(), out_node);   // made again after the drag
  out_node->unref();
}

}  // namespace
