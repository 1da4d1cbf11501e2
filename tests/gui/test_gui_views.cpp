// The 3D frames and their views: offscreen images of a known scene, picking in the viewer,
// the view panels and the colour bar, and the tables' graph and grid views (checked on the
// pixels of their saved PNGs).
#include "gui_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest/QtTest>

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoSeparator.h>

#include "ColorScale.h"
#include "DataTable.h"
#include "GraphTableView.h"
#include "GridTableView.h"
#include "NewViewHelper.h"
#include "T3ExaminerViewer.h"
#include "T3NodeLeaf.h"
#include "T3Panel.h"
#include "T3Offscreen.h"
#include "T3RenderArea.h"
#include "iHColorScaleBar.h"
#include "iT3Panel.h"
#include "iViewPanel.h"
#include "iViewPanelOfGraphTable.h"
#include "iMainWindow.h"
#include "iPropertyEditor.h"
#include "taiWidgetField.h"
#include "taiMisc.h"
#include "taMsgSink.h"

// two flat squares side by side: red on x -1..0, green on 0..1, y -0.5..0.5
class SquaresView : public T3DataViewMain {
 public:
  float green;   // green channel of the right square
  int renders = 0;
  bool ask_bg = false;   // asks its frame for a grey background
  iColor bgColor(bool& ok) const override { ok = ask_bg; return iColor(50, 50, 50); }
  TA_BASEFUNS_NOCOPY(SquaresView, T3DataViewMain);
 protected:
  void Render_pre() override {
    if (!node_so_) setNode(new T3NodeLeaf(this));
    T3DataViewMain::Render_pre();
  }
  void Render_impl() override {
    ++renders;
    SoSeparator* ss = node_so_->shapeSeparator();
    while (ss->getNumChildren() > 2) ss->removeChild(2);
    auto* sep = new SoSeparator;
    auto* lm = new SoLightModel;
    lm->model = SoLightModel::BASE_COLOR;
    sep->addChild(lm);
    Quad(sep, -1.0f, 1.0f, 0.0f, 0.0f);
    Quad(sep, 0.0f, 0.0f, green, 0.0f);
    ss->addChild(sep);
    T3DataViewMain::Render_impl();
  }
 private:
  void Initialize() { green = 1.0f; }
  void Destroy() {}
  static void Quad(SoSeparator* sep, float x0, float r, float g, float b) {
    auto* s = new SoSeparator;
    auto* c = new SoBaseColor;
    c->rgb.setValue(r, g, b);
    auto* co = new SoCoordinate3;
    co->point.set1Value(0, x0, -0.5f, 0);
    co->point.set1Value(1, x0 + 1, -0.5f, 0);
    co->point.set1Value(2, x0 + 1, 0.5f, 0);
    co->point.set1Value(3, x0, 0.5f, 0);
    auto* fs = new SoFaceSet;
    fs->numVertices.setValue(4);
    s->addChild(c);
    s->addChild(co);
    s->addChild(fs);
    sep->addChild(s);
  }
};
TA_TYPE_REG(SquaresView, T3DataViewMain, "test view: two squares", "") {}

namespace {

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xffffff; }
int CountColor(const QImage& img, int r, int g, int b) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += At(img, x, y) == (qRgb(r, g, b) & 0xffffff);
  return n;
}
bool Near(QRgb p, int r, int g, int b, int tol = 40) {
  return std::abs(qRed(p) - r) <= tol && std::abs(qGreen(p) - g) <= tol && std::abs(qBlue(p) - b) <= tol;
}

struct ViewTest : guitest::RootFixture {
  bool was_gui = taMisc::gui_active;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = false;   // frames without the main window: as in a batch run
  }
  // a frame whose flat camera shows x -2..2, y -1..1 in a 2:1 image
  T3Panel* SquaresFrame(SquaresView*& v) {
    T3Panel* fr = T3Panel::NewFrame(prj, "squares");
    fr->ortho_camera = true;
    fr->bg_color.Set(0.0f, 0.0f, 1.0f);
    fr->camera_set = true;
    fr->camera_pos.Set(0.0f, 0.0f, 5.0f);
    fr->camera_height = 2.0f;
    v = new SquaresView;
    fr->AddView(v);
    fr->RenderFrame();
    return fr;
  }
  std::string Shot(const char* nm) { return guitest::shot_dir + "/" + nm; }
};

TEST_F(ViewTest, AnOffscreenImageOfAFrameHasTheSceneColoursAtKnownPixels) {
  SquaresView* v;
  T3Panel* fr = SquaresFrame(v);
  EXPECT_EQ(prj->viewers.size, 1);
  QImage img = fr->GetImage(200, 100);
  ASSERT_FALSE(img.isNull());
  ASSERT_EQ(img.size(), QSize(200, 100));
  struct { int x, y, r, g, b; } px[] = {
      {75, 50, 255, 0, 0},    // middle of the red square (x -0.5)
      {125, 50, 0, 255, 0},   // middle of the green one (x 0.5)
      {55, 30, 255, 0, 0},    // near its corners, inside
      {145, 70, 0, 255, 0},
      {10, 10, 0, 0, 255},    // background
      {190, 50, 0, 0, 255},   // right of the squares (x 1.8)
      {100, 90, 0, 0, 255},   // below them (y -0.8)
  };
  for (auto& p : px) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(At(img, p.x, p.y), qRgb(p.r, p.g, p.b) & 0xffffff);
  }
  // the saved PNG holds the same picture; a change of the view shows in the next image
  std::string fn = Shot("frame_squares.png");
  ASSERT_TRUE(fr->SaveImageAs(fn, 200, 100));
  QImage back(QString::fromStdString(fn));
  ASSERT_EQ(back.size(), QSize(200, 100));
  EXPECT_EQ(At(back, 125, 50), qRgb(0, 255, 0) & 0xffffff);
  v->green = 0.0f;
  v->ScheduleRender();
  QImage img2 = fr->GetImage(200, 100);
  EXPECT_EQ(At(img2, 125, 50), 0u);   // black now
  // without a placed camera the whole scene is framed: both squares show, whole, in the middle
  fr->camera_set = false;
  QImage all = fr->GetImage(200, 100);
  EXPECT_EQ(At(all, 80, 50), qRgb(255, 0, 0) & 0xffffff);
  EXPECT_EQ(At(all, 120, 50), 0u);
  for (int y = 0; y < 100; y += 9) {
    EXPECT_EQ(At(all, 0, y), qRgb(0, 0, 255) & 0xffffff);
    EXPECT_EQ(At(all, 199, y), qRgb(0, 0, 255) & 0xffffff);
  }
  // an image too large for the context is refused with a report, not a crash
  taMsgCapture cap;
  EXPECT_TRUE(fr->GetImage(40000, 10).isNull());
  EXPECT_TRUE(cap.Contains("cannot take an image of frame squares"));
  EXPECT_FALSE(fr->SaveImageAs(""));
}

TEST_F(ViewTest, PickingANodeInTheViewerReportsItsView) {
  SquaresView* v;
  T3Panel* fr = SquaresFrame(v);
  auto* w = new iT3Panel(fr);
  w->resize(500, 300);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  T3ExaminerViewer* vw = w->viewer();
  ASSERT_EQ(fr->widget(), w);
  vw->setInteractionModeOn(true);
  QSignalSpy spy(vw, &T3ExaminerViewer::viewPicked);
  T3RenderArea* area = vw->renderArea();
  QTest::qWait(50);
  // the camera shows x -2..2 over the area's width: x -0.5 is at 3/8 of it
  QPoint on_red(area->width() * 3 / 8, area->height() / 2);
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, on_red);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<T3DataView*>(), v);
  EXPECT_EQ(vw->curItem(), v);
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));   // background
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(1).at(0).value<T3DataView*>(), nullptr);
  // in view mode a click does not pick, a drag turns the camera
  vw->setInteractionModeOn(false);
  fr->camera_set = true;
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, on_red);
  QMouseEvent drag(QEvent::MouseMove, on_red + QPoint(40, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &drag);
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, on_red + QPoint(40, 0));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_GT(std::fabs(fr->camera_orient.rot), 0.1f);
  // dynamic buttons: mutually exclusive when asked
  int a = vw->addDynButton("A", "first"), b = vw->addDynButton("B", "second");
  vw->setDynButtonChecked(a, true);
  vw->setDynButtonChecked(b, true, true);
  EXPECT_FALSE(vw->getDynButton(a)->isChecked());
  EXPECT_TRUE(vw->getDynButton(b)->isChecked());
  // the frame going takes its window along, and the window going leaves the frame alone
  prj->viewers.RemoveEl(fr);
  QTest::qWait(20);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// the 3-D view in the window is drawn offscreen: an area larger than the context can render
// shows nothing and says so once, and draws again at a size it can
TEST_F(ViewTest, ARenderAreaTooLargeToDrawSaysSoOnceAndDrawsAgainWhenSmaller) {
  SquaresView* v;
  T3Panel* fr = SquaresFrame(v);
  auto* w = new iT3Panel(fr);
  w->resize(500, 300);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  T3RenderArea* area = w->viewer()->renderArea();
  const QImage before = area->grabFramebuffer();
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(before.size(), area->renderSize());
  EXPECT_EQ(before.format(), QImage::Format_RGB32);
  const QSize was = area->size();
  taMsgCapture cap;
  area->resize(T3Offscreen::MaxSize() + 1, 50);
  EXPECT_TRUE(area->grabFramebuffer().isNull());
  area->repaint();
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("the 3D view cannot be drawn")) << cap.Last();
  area->resize(was);
  EXPECT_EQ(area->grabFramebuffer(), before);
  EXPECT_EQ(cap.warnings(), 1);
  prj->viewers.RemoveEl(fr);
  QTest::qWait(20);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// a panel with one field for the view's green channel
class SquaresPanel : public iViewPanel {
 public:
  QLineEdit* ed = nullptr;
  int applied = 0;
  explicit SquaresPanel(SquaresView* v) : iViewPanel(v) {}
 protected:
  void InitPanel_impl() override {
    ed = new QLineEdit(this);
    setCentralWidget(ed);
    connect(ed, &QLineEdit::textChanged, this, &iViewPanel::Changed);
    MakeButtons();
  }
  void UpdatePanel_impl() override {
    if (ed) ed->setText(QString::number(static_cast<SquaresView*>(dv_)->green));
  }
  void GetValue_impl() override {
    ++applied;
    static_cast<SquaresView*>(dv_)->green = ed->text().toFloat();
  }
};

TEST_F(ViewTest, AViewPanelFillsWithoutGettingDirtyAndAppliesOnce) {
  SquaresView* v;
  T3Panel* fr = SquaresFrame(v);
  auto* w = new iT3Panel(fr);
  auto* pan = new SquaresPanel(v);
  pan->InitPanel();
  w->RegisterPanel(pan);
  EXPECT_EQ(w->panelTabs()->count(), 1);
  EXPECT_FALSE(pan->isDirty());                 // filling the field did not count as an edit
  EXPECT_EQ(pan->ed->text(), "1");
  EXPECT_FALSE(pan->applyButton()->isEnabled());
  pan->ed->setText("0.5");
  EXPECT_TRUE(pan->isDirty());
  EXPECT_TRUE(pan->applyButton()->isEnabled());
  pan->Apply_Async();
  pan->Apply_Async();                           // asked twice before the GUI is idle
  QTest::qWait(20);
  EXPECT_EQ(pan->applied, 1);
  EXPECT_FLOAT_EQ(v->green, 0.5f);
  EXPECT_FALSE(pan->isDirty());
  // an outside change of the view shows in the panel
  v->green = 0.25f;
  v->SigEmitUpdated();
  EXPECT_EQ(pan->ed->text(), "0.25");
  delete w;
  EXPECT_EQ(fr->widget(), nullptr);
}

TEST_F(ViewTest, TheColourBarShowsItsScaleAndEditsIt) {
  ColorScale cs;
  ASSERT_TRUE(cs.SetColorSpecName("BlueBlackRed"));
  cs.SetMinMax(-2.0f, 2.0f);
  iHColorScaleBar bar(&cs);
  bar.resize(400, 30);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  EXPECT_EQ(bar.minField()->text(), "-2");
  EXPECT_EQ(bar.maxField()->text(), "2");
  QImage img = bar.grab().toImage();
  // the swatch runs from blue at its left end to red at its right end
  int y = img.height() / 2;
  int left = -1, right = -1;
  for (int x = 0; x < img.width(); ++x) {
    QRgb p = img.pixel(x, y) & 0xffffff;
    if (p == (qRgb(0, 0, 255) & 0xffffff) && left < 0) left = x;
    if (p == (qRgb(255, 0, 0) & 0xffffff)) right = x;
  }
  EXPECT_GE(left, 0);
  EXPECT_GT(right, left);
  QSignalSpy spy(&bar, &iColorScaleBar::scaleValueChanged);
  bar.maxField()->setText("5");
  QTest::keyClick(bar.maxField(), Qt::Key_Return);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FLOAT_EQ(cs.max, 5.0f);
  EXPECT_FALSE(cs.auto_scale);
  bar.incScale();   // about the middle 1.5: half-range 3.5 x 1.25
  EXPECT_NEAR(cs.min, 1.5f - 4.375f, 1e-5f);
  EXPECT_NEAR(cs.max, 1.5f + 4.375f, 1e-5f);
}

// a table whose "sse" rises with "epoch", in a project
DataTable* RisingTable(ProjectBase* prj, int rows) {
  DataTable* dt = prj->GetNewAnalysisDataTable("LearnCurve", false);
  int idx;
  dt->FindMakeColName("epoch", idx, taBase::VT_INT);
  dt->FindMakeColName("sse", idx, taBase::VT_FLOAT);
  for (int r = 0; r < rows; ++r) {
    dt->AddBlankRow();
    dt->SetValAsInt(r, "epoch", -1);
    dt->SetValAsFloat(0.5f * r, "sse", -1);
  }
  return dt;
}

// the pixel of a view point under a frame whose flat camera shows cx +- half_w by cy +- half_h
QPoint ViewToPixel(float vx, float vy, float cx, float cy, float cam_h, int w, int h) {
  float half_h = cam_h / 2, half_w = half_h * w / h;
  return QPoint((int)std::lround((vx - (cx - half_w)) / (2 * half_w) * w),
                (int)std::lround(((cy + half_h) - vy) / (2 * half_h) * h));
}

bool LineNear(const QImage& img, QPoint p) {   // the first line colour within 2 pixels
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      int x = p.x() + dx, y = p.y() + dy;
      if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && Near(img.pixel(x, y), 215, 25, 28, 50))
        return true;
    }
  return false;
}

TEST_F(ViewTest, AGraphOfARisingColumnDrawsItsLineRisingAndFollowsNewRows) {
  DataTable* dt = RisingTable(prj, 10);
  auto* gv = dynamic_cast<GraphTableView*>(dt->FindMakeGraphView(nullptr, true));
  ASSERT_TRUE(gv);
  EXPECT_EQ(dt->FindMakeGraphView(), gv);   // found again, not made twice
  EXPECT_EQ(dt->FindGraphView(), gv);
  T3Panel* fr = gv->GetFrame();
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->name, "LearnCurve_Graph");
  EXPECT_EQ(gv->XCol()->name, "epoch");
  ASSERT_EQ(gv->PlotCols().size(), 1u);
  // a camera on the plot area (0..1.6 x 0..1), with room for the labels
  const int W = 800, H = 600;
  const float cx = 0.9f, cy = 0.45f, ch = 1.5f;
  fr->camera_set = true;
  fr->camera_pos.Set(cx, cy, 5.0f);
  fr->camera_height = ch;
  std::string fn = Shot("graph_rising.png");
  ASSERT_TRUE(fr->SaveImageAs(fn, W, H));
  QImage img(QString::fromStdString(fn));
  ASSERT_EQ(img.size(), QSize(W, H));
  auto pix = [&](float x, float y) {
    return ViewToPixel(gv->DataToViewX(x), gv->DataToViewY(y), cx, cy, ch, W, H);
  };
  // the line passes its points, low at the start, high at the end, and not flat
  for (int r : {1, 3, 5, 8}) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(LineNear(img, pix(r, 0.5f * r)));
  }
  QPoint start = pix(1, 0.5f), end = pix(8, 4.0f);
  EXPECT_GT(start.y() - end.y(), H / 3);                    // the end is far above the start
  EXPECT_FALSE(LineNear(img, pix(1, 4.0f)));                // nothing high at the start
  EXPECT_FALSE(LineNear(img, pix(8, 0.5f)));                // nor low at the end

  // ten more rows: the view follows (once, when the image is taken)
  for (int r = 10; r < 20; ++r) {
    dt->AddBlankRow();
    dt->SetValAsInt(r, "epoch", -1);
    dt->SetValAsFloat(0.5f * r, "sse", -1);
  }
  QImage img2 = fr->GetImage(W, H);
  img2.save(QString::fromStdString(Shot("graph_rising_more.png")));
  EXPECT_TRUE(LineNear(img2, pix(18, 9.0f)));
  EXPECT_TRUE(LineNear(img2, pix(2, 1.0f)));
  // a plotted column chosen by the table's user data
  int idx;
  dt->FindMakeColName("pct_err", idx, taBase::VT_FLOAT);
  dt->data.FindName("sse")->SetUserData("PLOT_2", true);
  dt->data.FindName("pct_err")->SetUserData("PLOT_1", true);
  auto pc = gv->PlotCols();
  ASSERT_EQ(pc.size(), 2u);
  EXPECT_EQ(pc[0]->name, "pct_err");
}

TEST_F(ViewTest, AGridShowsMatrixCellsAsBlocksInTheirScaleColours) {
  DataTable* dt = prj->GetNewAnalysisDataTable("Patterns", false);
  int idx;
  dt->FindMakeColName("Name", idx, taBase::VT_STRING);
  DataCol* m = dt->FindMakeColName("Input", idx, taBase::VT_FLOAT, 2, 4, 4);
  ASSERT_TRUE(m);
  for (int r = 0; r < 3; ++r) {
    dt->AddBlankRow();
    dt->SetValAsString("pat_" + taString(r), "Name", -1);
    for (int k = 0; k < 16; ++k) m->SetValAsFloatM((k + r) % 2 ? 1.0f : -1.0f, -1, k);
  }
  dt->SetUserData("SCALE_MIN", -1.0f);
  dt->SetUserData("SCALE_MAX", 1.0f);
  dt->SetUserData("N_ROWS", 2);
  auto* gv = dynamic_cast<GridTableView*>(dt->FindMakeGridView(nullptr, true));
  ASSERT_TRUE(gv);
  EXPECT_EQ(gv->ShownRows(), 2);
  EXPECT_EQ(gv->FirstShownRow(), 1);
  ASSERT_TRUE(gv->colorscale.SetColorSpecName("BlueBlackRed"));
  gv->ScheduleRender();
  T3Panel* fr = gv->GetFrame();
  std::string fn = Shot("grid_blocks.png");
  ASSERT_TRUE(fr->SaveImageAs(fn, 800, 600));
  QImage img(QString::fromStdString(fn));
  int red = CountColor(img, 255, 0, 0), blue = CountColor(img, 0, 0, 255);
  // 2 rows x 16 blocks, half of each colour, plus the ends of the colour bar
  EXPECT_GT(red, 2000);
  EXPECT_GT(blue, 2000);
  EXPECT_LT(std::abs(red - blue), (red + blue) / 5);

  // an image column shows its own grey levels, not the scale's colours
  DataCol* ret = dt->FindMakeColName("Retina", idx, taBase::VT_FLOAT, 2, 8, 8);
  ret->SetUserData("IMAGE", true);
  for (int r = 0; r < dt->rows; ++r)
    for (int k = 0; k < 64; ++k) ret->SetValAsFloatM(k < 32 ? 0.25f : 0.75f, r, k);
  gv->ScheduleRender(true);
  QImage shot = fr->GetImage(800, 600);
  EXPECT_GT(CountColor(shot, 64, 64, 64), 500);
  EXPECT_GT(CountColor(shot, 191, 191, 191), 500);
}

TEST_F(ViewTest, NewViewHelperMakesAFrameInTheObjectsProject) {
  DataTable* dt = RisingTable(prj, 2);
  T3Panel* fr = nullptr;
  NewViewHelper nvh(fr, dt, "graph");
  ASSERT_TRUE(nvh.isValid());
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->GetOwner(), &prj->viewers);
  EXPECT_EQ(fr->name, "LearnCurve");
  // with a GUI, a view without a frame asks where it goes: a new frame, one there is, or not
  taMisc::gui_active = true;
  struct { int answer; bool valid; T3Panel* in; } asks[] = {{1, true, fr}, {2, false, nullptr}, {0, true, nullptr}};
  for (auto& a : asks) {
    SCOPED_TRACE(a.answer);
    taMsgCapture ask;
    ask.choice_default = a.answer;
    T3Panel* got = nullptr;
    NewViewHelper h(got, dt, "graph");
    EXPECT_EQ(h.isValid(), a.valid);
    ASSERT_EQ(ask.questions.size(), 1u);
    EXPECT_EQ(ask.questions[0], "Show the graph view of LearnCurve in:");
    if (a.in) EXPECT_EQ(got, a.in);
    else if (a.valid) EXPECT_TRUE(got && got != fr);
    else EXPECT_EQ(got, nullptr);
  }
  taMisc::gui_active = false;
  T3Panel* none = nullptr;
  taMsgCapture cap;
  NewViewHelper bad(none, nullptr, "graph");
  EXPECT_FALSE(bad.isValid());
  EXPECT_TRUE(cap.Contains("there is no object to show"));
  EXPECT_EQ(none, nullptr);
}

TEST_F(ViewTest, AViewSurvivesItsTableAndItsFrameShowsNothingOfIt) {
  DataTable* dt = RisingTable(prj, 5);
  auto* gv = static_cast<GraphTableView*>(dt->FindMakeGraphView());
  T3Panel* fr = gv->GetFrame();
  prj->RemoveDataTable("LearnCurve");
  EXPECT_EQ(gv->data(), nullptr);
  QImage img = fr->GetImage(200, 150);
  EXPECT_FALSE(img.isNull());
}

TEST_F(ViewTest, InTheMainWindowAFrameIsATabThatRedrawsOnceIdleAsRowsAreAdded) {
  taMisc::gui_active = true;
  auto* win = new iMainWindow(root);
  iMainWindow* old = taiMisc::main_window;
  taiMisc::main_window = win;
  win->resize(1200, 800);
  win->show();
  DataTable* dt = RisingTable(prj, 5);
  auto* gv = static_cast<GraphTableView*>(dt->FindMakeGraphView());
  T3Panel* fr = gv->GetFrame();
  ASSERT_TRUE(fr->widget());
  QTabWidget* tabs = win->centerTabs();
  EXPECT_EQ(tabs->currentWidget(), fr->widget());
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "LearnCurve_Graph");
  QTest::qWait(50);
  EXPECT_FLOAT_EQ(gv->DataToViewX(4.0f), gv->width);   // the last epoch at the right end
  // the graph's panel and its other settings are tabs of the frame's window; an applied
  // edit redraws
  QTabWidget* side = fr->widget()->panelTabs();
  ASSERT_EQ(side->count(), 2);
  EXPECT_EQ(side->tabText(0), "Graph");
  EXPECT_TRUE(qobject_cast<iViewPanelOfGraphTable*>(side->widget(0)));
  EXPECT_EQ(side->tabText(1), "Graph Properties");
  auto* ed = qobject_cast<iPropertyEditor*>(side->widget(1));
  ASSERT_TRUE(ed);
  EXPECT_EQ(ed->Base(), gv);
  auto* wf = dynamic_cast<taiWidgetField*>(ed->MemberWidget("width"));
  ASSERT_TRUE(wf);
  wf->rep()->setText("2");
  EXPECT_TRUE(ed->Apply());
  EXPECT_FLOAT_EQ(gv->width, 2.0f);
  QTest::qWait(50);
  EXPECT_FLOAT_EQ(gv->DataToViewX(4.0f), 2.0f);
  for (int r = 5; r < 10; ++r) {
    dt->AddBlankRow();
    dt->SetValAsInt(r, "epoch", -1);
    dt->SetValAsFloat(0.5f * r, "sse", -1);
  }
  EXPECT_FLOAT_EQ(gv->DataToViewX(4.0f), 2.0f);   // nothing drawn inside the script's work
  QTest::qWait(50);
  EXPECT_FLOAT_EQ(gv->DataToViewX(9.0f), 2.0f);   // redrawn once the GUI was idle
  win->grab().save(QString::fromStdString(Shot("main_window_graph.png")));
  // the project going takes the frame and its tab along
  root->projects.RemoveEl(prj);
  prj = nullptr;
  QTest::qWait(20);
  EXPECT_EQ(tabs->indexOf(tabs->findChild<iT3Panel*>()), -1);
  taiMisc::main_window = old;
  delete win;
}

}  // namespace

#include "InitNamedUnits.h"
#include "Program.h"
#include "ProgVar.h"

namespace {

TEST_F(ViewTest, ADataLegendShowsTheUnitNamesSmallAboveTheInputGrid) {
  DataTable* in = prj->GetNewInputDataTable("StdInputData", false);
  int idx;
  in->FindMakeColName("Name", idx, taBase::VT_STRING);
  DataCol* inp = in->FindMakeColName("Input", idx, taBase::VT_FLOAT, 2, 3, 2);
  for (int r = 0; r < 8; ++r) {
    in->AddBlankRow();
    in->SetValAsString("pat_" + taString(r), "Name", -1);
    for (int k = 0; k < 6; ++k) inp->SetValAsFloatM(k == r % 6 ? 1.0f : 0.0f, -1, k);
  }
  auto* prog = static_cast<Program*>(prj->programs.New(1, Program::StatTypeDef()));
  prog->SetName("ApplyInputs");
  auto* el = static_cast<InitNamedUnits*>(prog->prog_code.New(1, InitNamedUnits::StatTypeDef()));
  EXPECT_FALSE(el->ViewDataLegend());   // no tables yet
  ProgVar* v = prog->args.New(1);
  v->SetName("input_data");
  v->SetObjectType(DataTable::StatTypeDef());
  v->SetObject(in);
  ASSERT_TRUE(el->GetInputDataVar());
  ASSERT_TRUE(el->GetUnitNamesVar());
  ASSERT_TRUE(el->InitNamesTable());
  DataTable* names = InitNamedUnits::VarTable(el->unit_names_var);
  ASSERT_TRUE(names);
  const char* nm[] = {"eye", "ear", "nose", "lip", "chin", "brow"};
  for (int k = 0; k < 6; ++k) names->FindColName("Input")->SetValAsStringM(nm[k], -1, k);

  ASSERT_TRUE(el->ViewDataLegend());
  auto* iv = static_cast<GridTableView*>(in->FindGridView());
  auto* nv = static_cast<GridTableView*>(names->FindGridView());
  ASSERT_TRUE(iv && nv);
  EXPECT_EQ(iv->GetFrame(), nv->GetFrame());   // one frame, the legend above the data
  EXPECT_EQ(iv->ShownRows(), 5);
  EXPECT_EQ(nv->ShownRows(), 1);
  EXPECT_FLOAT_EQ(nv->main_xform.scale.x, 0.33f);
  EXPECT_FLOAT_EQ(nv->main_xform.translate.y, 1.13f);
  ASSERT_TRUE(iv->GetFrame()->SaveImageAs(Shot("data_legend.png"), 800, 700));
}

}  // namespace

namespace {

// odd tables draw without a crash and the image still comes: none of these is an error
TEST_F(ViewTest, OddTablesDrawAsGraphsAndGrids) {
  struct Case { const char* name; std::function<void(DataTable*)> fill; } cases[] = {
      {"Empty", [](DataTable*) {}},
      {"NoRows", [](DataTable* dt) { dt->FindMakeCol("sse", taBase::VT_FLOAT); }},
      {"OneRow", [](DataTable* dt) { dt->FindMakeCol("sse", taBase::VT_FLOAT); dt->AddBlankRow(); }},
      {"TextOnly", [](DataTable* dt) {
         dt->FindMakeCol("name", taBase::VT_STRING);
         dt->AddBlankRow();
         dt->SetValAsString(taString(std::string(500, 'x')), "name", -1);
       }},
      {"Extremes", [](DataTable* dt) {
         dt->FindMakeCol("v", taBase::VT_FLOAT);
         for (float f : {-3.0e38f, 3.0e38f, std::nanf(""), INFINITY, 0.0f}) {
           dt->AddBlankRow();
           dt->SetValAsFloat(f, "v", -1);
         }
       }},
      {"EmptyMatrix", [](DataTable* dt) {
         int idx;
         dt->FindMakeColName("m", idx, taBase::VT_FLOAT, 2, 1, 1);
         dt->FindMakeColName("big", idx, taBase::VT_FLOAT, 4, 3, 2, 4, 5);
         dt->AddBlankRow();
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataTable* dt = prj->GetNewAnalysisDataTable(c.name, false);
    c.fill(dt);
    for (bool graph : {true, false}) {
      taDataView* v = graph ? dt->FindMakeGraphView() : dt->FindMakeGridView();
      ASSERT_TRUE(v);
      T3Panel* fr = static_cast<T3Panel*>(v->GetFrameView());
      ASSERT_TRUE(fr);
      EXPECT_FALSE(fr->GetImage(160, 120).isNull());
    }
  }
}

TEST_F(ViewTest, EditingAFrameOrAViewRedrawsIt) {
  SquaresView* v;
  T3Panel* fr = SquaresFrame(v);
  int before = v->renders;
  fr->bg_color.Set(1.0f, 1.0f, 0.0f);
  fr->UpdateAfterEdit();
  EXPECT_GT(v->renders, before);
  EXPECT_EQ(At(fr->GetImage(200, 100), 10, 10), qRgb(255, 255, 0) & 0xffffff);
  v->ask_bg = true;   // a view that asks for its own background gets it
  EXPECT_EQ(At(fr->GetImage(200, 100), 10, 10), qRgb(50, 50, 50) & 0xffffff);
  before = v->renders;
  v->green = 0.0f;
  v->UpdateAfterEdit();
  EXPECT_EQ(At(fr->GetImage(200, 100), 125, 50), 0u);
  EXPECT_GT(v->renders, before);
}

}  // namespace
