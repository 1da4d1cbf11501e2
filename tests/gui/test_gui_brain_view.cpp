// The brain view: unit values as squares on the slices of a brain volume, atlas tints and
// atlas squares, the slice settings, the panel, and the view across a rebuild of its
// network and a save and load, on volumes and an atlas the tests write themselves.
#include "gui_fixture.h"
#include "brain_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QStandardItemModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "BrainView.h"
#include "BrainVolumeView.h"
#include "BrainAtlasUtils.h"
#include "DumpFile.h"
#include "Layer.h"
#include "Network.h"
#include "Network_Group.h"
#include "NiftiReader.h"
#include "T3BrainNode.h"
#include "T3Misc.h"
#include "T3Panel.h"
#include "Unit.h"
#include "Voxel_List.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taColor.h"
#include "iMainWindow.h"
#include "iT3Panel.h"
#include "iViewPanelOfBrain.h"
#include "iDialogRegexp.h"
#include "iPropertyEditor.h"
#include "taBrainAtlas.h"
#include "taBrainAtlas_List.h"
#include "taMsgSink.h"
#include "taiWidgetFieldRegexp.h"

namespace {

const char* kLeft = "Left Cerebrum/Frontal Lobe/Precentral Gyrus/Gray Matter/Brodmann area 4";
const char* kRight = "Right Cerebrum/Temporal Lobe/Fusiform Gyrus/Gray Matter/Brodmann area 37";

struct Box {
  int x0, x1, y0, y1, z0, z1;   // half-open
  bool Has(int x, int y, int z) const { return x >= x0 && x < x1 && y >= y0 && y < y1 && z >= z0 && z < z1; }
};
// the two labelled areas: left and right of the midline, each over the given slices
Box LeftBox(int z0, int z1) { return {6, 14, 16, 32, z0, z1}; }
Box RightBox(int z0, int z1) { return {26, 34, 16, 32, z0, z1}; }
const Box kHole = {18, 22, 4, 8, 0, 1 << 20};   // no brain there

constexpr int kX = 40, kY = 48;
constexpr int kBrainValue = 640;   // with the calibration 0..1000: intensity 163

// a 16-bit volume with the header's display calibration
void WriteVolume(const QString& path, int nx, int ny, int nz, const std::function<int(int, int, int)>& val,
                 float cal_min, float cal_max) {
  std::vector<std::int16_t> v(std::size_t(nx) * ny * nz);
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) v[x + nx * (y + ny * z)] = std::int16_t(val(x, y, z));
  brain_test::WriteNifti<std::int16_t>(path, nx, ny, nz, 4, v);
  // cal_max and cal_min sit at bytes 124 and 128 of the NIfTI-1 header
  std::fstream f(path.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(124);
  f.write(reinterpret_cast<const char*>(&cal_max), 4);
  f.write(reinterpret_cast<const char*>(&cal_min), 4);
}

int Brain(int x, int y, int z) { return kHole.Has(x, y, z) ? 0 : kBrainValue; }

struct BrainViewTest : guitest::RootFixture {
  QTemporaryDir dir;
  taString old_app_dir = taMisc::app_dir;
  taBrainAtlas_List atlases;
  taBrainAtlas* atlas = nullptr;
  Network* net = nullptr;
  Layer *left = nullptr, *right = nullptr;
  int nz = 1;

  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = false;   // frames without the main window
    taMisc::app_dir = taString(dir.path().toStdString());
    QDir(dir.path()).mkpath("data/standard");
  }
  void TearDown() override {
    if (net) net->brain_atlas = nullptr;
    taMisc::app_dir = old_app_dir;
    RootFixture::TearDown();
  }
  taString DefaultPath() const { return BrainView::DefaultDataName(); }
  // the default volume, the label volume and the atlas, nz slices deep; the left area over
  // the lower half of the slices, the right one over the upper half (both over all with 1)
  void MakeVolumes(int slices, int label_nx = kX) {
    nz = slices;
    const Box l = LeftBox(0, nz == 1 ? 1 : nz / 2), r = RightBox(nz == 1 ? 0 : nz / 2, nz);
    WriteVolume(QString::fromStdString(DefaultPath().str()), kX, kY, nz, Brain, 0, 1000);
    WriteVolume(dir.filePath("lab_1mm.nii"), label_nx, kY, nz,
                [&](int x, int y, int z) { return l.Has(x, y, z) ? 1 : r.Has(x, y, z) ? 2 : 0; }, 0, 0);
    brain_test::WriteText(dir.filePath("t.xml"),
                          brain_test::AtlasXml("Test Atlas", {"/lab_1mm.nii"},
                                               {{kLeft, 1, "#00ff00", 10, 24, 0}, {kRight, 2, "#ffff00", 30, 24, 0}}));
    atlas = new taBrainAtlas(BrainAtlasUtils::ParseAtlasHeader(dir.filePath("t.xml")));
    atlases.Add(atlas);
  }
  Layer* AddLayer(const char* nm, const char* area) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->SetName(nm);
    lay->un_geom.x = 2;
    lay->un_geom.y = 2;
    lay->brain_area = area;
    lay->UpdateAfterEdit();
    return lay;
  }
  void MakeNet() {
    net = static_cast<Network*>(prj->networks.New(1, Network::StatTypeDef()));
    net->SetName("Net");
    net->brain_atlas = atlas;
    left = AddLayer("Left", kLeft);
    right = AddLayer("Right", kRight);
    net->Build();
  }
  static void SetActs(Layer* lay, float v) {
    for (int i = 0; i < lay->units.leaves; ++i) lay->units.Leaf(i)->act = v;
  }
  // a view looking straight down the viewing axis, without draggers, in BlueBlackRed
  BrainView* View() {
    BrainView* bv = net->NewBrainView();
    if (!bv) return nullptr;
    bv->lay_mv = false;
    bv->view_params.net_name = 1e-4f;   // no caption over the pixels checked
    bv->main_xform.rotate.SetXYZR(1, 0, 0, 0);
    bv->scale.SetColorSpecName("BlueBlackRed");
    bv->GetFrame()->RenderFrame();
    return bv;
  }
  std::string Shot(const std::string& nm) const { return guitest::shot_dir + "/" + nm; }
};

// where the voxels of the single slice land in an image: the bounding box of the brain's
// grey pixels (the labelled areas lie inside it), one cell per voxel
struct SliceImage {
  QImage img;
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  bool Brainish(int x, int y) const {
    QRgb p = img.pixel(x, y);
    const int mx = std::max({qRed(p), qGreen(p), qBlue(p)}), mn = std::min({qRed(p), qGreen(p), qBlue(p)});
    return mx >= 60 && mx <= 185 && mx - mn <= 15;
  }
  explicit SliceImage(const QImage& im) : img(im) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (Brainish(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    if (right < left) return;
    // the edges again along a row and a column away from the reference widget, which runs
    // along the bottom and left edges from the corner
    const int row = (top + bottom) / 2, col = left + 3 * (right - left) / 4;
    int l = right, r = left, t = bottom, b = top;
    for (int x = left; x <= right; ++x)
      if (Brainish(x, row)) l = std::min(l, x), r = std::max(r, x);
    for (int y = top; y <= bottom; ++y)
      if (Brainish(col, y)) t = std::min(t, y), b = std::max(b, y);
    left = l, right = r, top = t, bottom = b;
  }
  // the brain fills the slice but for the hole, which lies inside: the box is the slice's
  QRgb Voxel(int vx, int vy) const {
    const float cw = float(right - left + 1) / kX, ch = float(bottom - top + 1) / kY;
    return img.pixel(int(left + (vx + 0.5f) * cw), int(bottom - (vy + 0.5f) * ch));
  }
};
bool Dominant(QRgb p, char c) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  if (c == 'r') return r > 120 && g < 60 && b < 60;
  if (c == 'b') return b > 120 && r < 60 && g < 60;
  if (c == 'g') return g > 100 && r < 40 && b < 40;
  return false;
}
bool Grey(QRgb p, int level, int tol = 20) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  return std::abs(r - level) < tol && std::abs(g - r) < 8 && std::abs(b - r) < 8;
}
// the area of a voxel of the single slice: 1 left, 2 right, 3 the hole, 0 the rest
int Area(int x, int y) {
  return LeftBox(0, 1).Has(x, y, 0) ? 1 : RightBox(0, 1).Has(x, y, 0) ? 2 : kHole.Has(x, y, 0) ? 3 : 0;
}
// checks every voxel of the slice away from the reference widget's corner and edges; the
// slice image is filtered, so a voxel beside another area takes some of its colour and is
// left out (the textures themselves are checked voxel by voxel)
void ExpectVoxels(const SliceImage& si, const std::function<bool(int, int, QRgb, std::string&)>& ok) {
  ASSERT_GT(si.right, si.left);
  int bad = 0;
  for (int y = 4; y < kY; ++y)
    for (int x = 4; x < kX; ++x) {
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) edge = edge || Area(x + dx, y + dy) != Area(x, y);
      if (edge) continue;
      std::string what;
      QRgb p = si.Voxel(x, y);
      if (!ok(x, y, p, what) && bad++ < 5)
        ADD_FAILURE() << "voxel (" << x << ", " << y << ") is rgb(" << qRed(p) << ", " << qGreen(p) << ", " << qBlue(p)
                      << "), expected " << what;
    }
  EXPECT_EQ(bad, 0);
}

TEST_F(BrainViewTest, UnitSquaresTakeTheirValuesColourAndFollowItOnTheBrain) {
  MakeVolumes(1);
  MakeNet();
  SetActs(left, 1.0f);
  SetActs(right, -1.0f);
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  EXPECT_TRUE(bv->IsValid());
  EXPECT_EQ(bv->DataName(), DefaultPath());
  EXPECT_EQ(bv->MaxSlices(), 1);
  EXPECT_EQ(bv->unitDispVar(), "act");   // the default variable
  ASSERT_TRUE(bv->volumeView());
  ASSERT_TRUE(bv->volumeView()->node_so());

  auto check = [&](const std::string& shot, char lc, char rc) {
    ASSERT_TRUE(bv->GetFrame()->SaveImageAs(Shot(shot), 800, 600));
    SliceImage si(QImage(QString::fromStdString(Shot(shot))));
    const Box l = LeftBox(0, 1), r = RightBox(0, 1);
    ExpectVoxels(si, [&](int x, int y, QRgb p, std::string& what) {
      if (l.Has(x, y, 0)) return what = std::string("the left area's colour ") + lc, Dominant(p, lc);
      if (r.Has(x, y, 0)) return what = std::string("the right area's colour ") + rc, Dominant(p, rc);
      if (kHole.Has(x, y, 0)) return what = "the background", qRed(p) < 30 && qGreen(p) < 30 && qBlue(p) < 30;
      return what = "the brain's grey 163", Grey(p, 163);
    });
  };
  check("brain_view_values.png", 'r', 'b');
  // new values after a trial: the squares follow without a new render
  T3BrainNode* node = bv->volumeView()->node_so();
  SetActs(left, -1.0f);
  SetActs(right, 1.0f);
  net->UpdateAllViews();
  EXPECT_EQ(bv->volumeView()->node_so(), node);
  check("brain_view_values_changed.png", 'b', 'r');
}

TEST_F(BrainViewTest, AnAtlasTintColoursExactlyTheLabelledVoxels) {
  MakeVolumes(1);
  MakeNet();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  bv->view_params.unit_trans = 1;   // squares of value 0 vanish: the tint alone
  bv->SetColorBrain(2);
  bv->SetColorBrainRegexp("Precentral");   // the left label only; the right one stays white
  bv->GetFrame()->RenderFrame();
  ASSERT_TRUE(bv->GetFrame()->SaveImageAs(Shot("brain_view_tint.png"), 800, 600));
  // the texture, voxel by voxel: the label's green at the brain's intensity, white at half
  // alpha elsewhere, nothing in the hole
  {
    NiftiReader brain(DefaultPath()), labels(taString(dir.filePath("lab_1mm.nii").toStdString()));
    const std::vector<std::uint8_t> px =
        BrainVolumeView::SliceTexture(brain, &labels, &bv->volumeView()->label_colors, BrainView::AXIAL, 1);
    ASSERT_EQ(px.size(), std::size_t(4) * kX * kY);
    int bad = 0;
    for (int y = 0; y < kY; ++y)
      for (int x = 0; x < kX; ++x) {
        const std::uint8_t* p = &px[4 * (x + kX * y)];
        const int a = Area(x, y);
        const std::vector<int> want = a == 1 ? std::vector<int>{0, 255, 0, 163}
                                      : a == 3 ? std::vector<int>{0, 0, 0, 0}
                                               : std::vector<int>{163, 163, 163, 128};
        bad += std::vector<int>{p[0], p[1], p[2], p[3]} != want;
      }
    EXPECT_EQ(bad, 0);
  }
  SliceImage si(QImage(QString::fromStdString(Shot("brain_view_tint.png"))));
  const Box l = LeftBox(0, 1);
  ExpectVoxels(si, [&](int x, int y, QRgb p, std::string& what) {
    if (l.Has(x, y, 0)) return what = "the label's green", Dominant(p, 'g');
    if (kHole.Has(x, y, 0)) return what = "the background", qRed(p) < 30 && qGreen(p) < 30 && qBlue(p) < 30;
    // white at half alpha: the brain's grey, dimmed
    return what = "a dimmed grey", Grey(p, 100, 40);
  });
}

TEST_F(BrainViewTest, AtlasSquaresTakeTheLowestMatchingLabelsColourEveryTime) {
  MakeVolumes(1);
  MakeNet();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  bv->SetViewAtlas(2);
  bv->SetViewAtlasRegexp("Gray Matter");   // both labels: 1 (green) and 2 (yellow)
  const uint32_t green = T3Misc::makePackedRGBA(0.0f, 1.0f, 0.0f, 0.8f);
  // whatever order the set of matching indexes iterates in
  for (int seed : {0, 1, 2, 3, 5, 8}) {
    SCOPED_TRACE(seed);
    qSetGlobalQHashSeed(seed);   // (Qt notes that a seed other than 0 is not stable: the point)
    bv->GetFrame()->RenderFrame();
    T3BrainNode* node = bv->volumeView()->node_so();
    ASSERT_TRUE(node);
    SoVertexProperty* vp = node->atlas_vertex_props[0];
    ASSERT_EQ(vp->orderedRGBA.getNum(), 2 * 8 * 16);   // every voxel of both labels
    for (int k = 0; k < vp->orderedRGBA.getNum(); ++k) ASSERT_EQ(vp->orderedRGBA[k], green) << k;
  }
  qSetGlobalQHashSeed(-1);
}

TEST_F(BrainViewTest, SquaresLieOnlyOnTheSlicesThatHoldTheirVoxelsAndTheRangeHidesThem) {
  MakeVolumes(4);
  MakeNet();
  SetActs(left, 1.0f);
  SetActs(right, 1.0f);
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  EXPECT_EQ(bv->SliceStart(), 1);
  EXPECT_EQ(bv->SliceEnd(), 4);
  BrainVolumeView* bvv = bv->volumeView();
  T3BrainNode* node = bvv->node_so();
  ASSERT_TRUE(node);
  ASSERT_EQ(node->unit_face_sets.size(), 4u);
  // left voxels on slices 1-2, right ones on 3-4; one square (five indexes) per voxel
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(node->unit_face_sets[s]->coordIndex.getNum(), 5 * 8 * 16);
    ASSERT_EQ((int)bvv->sliceSquares()[s].size(), 8 * 16);
    for (const auto& sq : bvv->sliceSquares()[s]) EXPECT_EQ(sq.unit->own_lay(), s < 2 ? left : right);
  }
  // a slice range (a MINOR change) hides the squares outside it and the slices holding them,
  // and rebuilds nothing
  const std::size_t tex = bvv->textureBytes();
  EXPECT_EQ(tex, std::size_t(4) * kX * kY * 2);
  SoMaterial* m0 = node->slice_materials[0];
  const float built = m0->transparency[0];
  bv->SetSliceStart(3);
  bv->AsyncRenderUpdate();
  EXPECT_EQ(bvv->node_so(), node);
  EXPECT_FLOAT_EQ(node->slice_materials[0]->transparency[0], 1.0f);
  EXPECT_FLOAT_EQ(node->slice_materials[3]->transparency[0], built);
  auto alpha = [&](int s) { return node->unit_vertex_props[s]->orderedRGBA[0] & 0xff; };
  EXPECT_EQ(alpha(0), 0u);
  EXPECT_EQ(alpha(1), 0u);
  EXPECT_EQ(alpha(3), 255u);
}

TEST_F(BrainViewTest, AWholeBrainShowsTheLayersAreasLitUp) {
  // a brain-shaped volume (an ellipsoid with a darker core), two areas in its hemispheres
  const int X = 60, Y = 72, Z = 60;
  auto inside = [&](int x, int y, int z, float s) {
    const float dx = (x - X / 2.0f) / (X * 0.45f), dy = (y - Y / 2.0f) / (Y * 0.47f), dz = (z - Z / 2.0f) / (Z * 0.42f);
    return dx * dx + dy * dy + dz * dz < s * s;
  };
  WriteVolume(QString::fromStdString(DefaultPath().str()), X, Y, Z,
              [&](int x, int y, int z) { return !inside(x, y, z, 1) ? 0 : inside(x, y, z, 0.6f) ? 450 : 800 + (x * 7 + y * 3) % 150; }, 0, 1000);
  auto blob = [&](int x, int y, int z, int cx) {
    return std::abs(x - cx) < 6 && std::abs(y - 40) < 9 && std::abs(z - 34) < 6;
  };
  WriteVolume(dir.filePath("lab_1mm.nii"), X, Y, Z,
              [&](int x, int y, int z) { return blob(x, y, z, 17) ? 1 : blob(x, y, z, 43) ? 2 : 0; }, 0, 0);
  brain_test::WriteText(dir.filePath("t.xml"),
                        brain_test::AtlasXml("Test Atlas", {"/lab_1mm.nii"},
                                             {{kLeft, 1, "#00ff00", 17, 40, 34}, {kRight, 2, "#ffff00", 43, 40, 34}}));
  atlas = new taBrainAtlas(BrainAtlasUtils::ParseAtlasHeader(dir.filePath("t.xml")));
  atlases.Add(atlas);
  MakeNet();
  SetActs(left, 0.9f);
  SetActs(right, -0.8f);
  BrainView* bv = net->NewBrainView();
  ASSERT_TRUE(bv);
  bv->scale.SetColorSpecName("BlueBlackRed");
  bv->GetFrame()->RenderFrame();
  ASSERT_TRUE(bv->GetFrame()->SaveImageAs(Shot("brain_view_brain.png"), 800, 600));
  QImage img(QString::fromStdString(Shot("brain_view_brain.png")));
  int red = 0, blue = 0, grey = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      red += Dominant(p, 'r');
      blue += Dominant(p, 'b');
      grey += Grey(p, 110, 70);
    }
  EXPECT_GT(red, 500);     // the left area's units
  EXPECT_GT(blue, 500);    // the right area's
  EXPECT_GT(grey, 20000);  // the brain around them
  // framed as a network view frames its layers: the stack of slices sits in the middle of
  // the image (the caption and the reference widget below it do not count), the whole
  // stack in view; this brain, deep and round, spans about half the image's height
  auto extent = [&](const QImage& im, int& x0, int& x1, int& y0, int& y1) {
    x0 = im.width(), x1 = -1, y0 = im.height(), y1 = -1;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x)
        if (y < im.height() * 0.9 && Grey(im.pixel(x, y), 110, 70))   // the brain's grey (the caption's is lighter)
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  int x0, x1, y0, y1;
  extent(img, x0, x1, y0, y1);
  EXPECT_GT(y1 - y0, 0.45 * img.height()) << y0 << ".." << y1;
  EXPECT_NEAR((x0 + x1) / 2.0, img.width() / 2.0, 0.05 * img.width()) << x0 << ".." << x1;
  EXPECT_NEAR((y0 + y1) / 2.0, img.height() / 2.0, 0.05 * img.height()) << y0 << ".." << y1;
}

// the brain view's script forms that take objects or hand back values through their
// arguments, each called from a script
TEST_F(BrainViewTest, ScriptFormsWithReferenceArgumentsWork) {
  MakeVolumes(4);
  MakeNet();
  SetActs(left, 1.0f);
  BrainView* bv = View();
  ASSERT_TRUE(bv && bv->volumeView());
  taColor col;
  ZscStandaloneHost host;
  host.AddVar("net", Network::StatTypeDef(), Variant((taBase*)net));
  host.AddVar("bv", BrainView::StatTypeDef(), Variant((taBase*)bv));
  host.AddVar("bvv", BrainVolumeView::StatTypeDef(), Variant((taBase*)bv->volumeView()));
  host.AddVar("u", Unit::StatTypeDef(), Variant((taBase*)left->units.Leaf(0)));
  host.AddVar("col", taColor::StatTypeDef(), Variant((taBase*)&col));
  host.AddVar("fr", T3Panel::StatTypeDef());
  struct Case {
    const char* what;
    const char* text;
    const char* expect;
  } cases[] = {
      {"Dimensions gives a copy", "taVector3i* d = bv.Dimensions(); d.x = 7; return d.x + \" \" + d.y + \" \" + d.z + \" \" + bv.Dimensions().x;",
       "7 48 4 40"},
      {"SetDimensions takes the object", "taVector3i* d = bv.Dimensions(); d.z = 9; bv.SetDimensions(d); return bv.MaxSlices();", "9"},
      {"InitScaleRange resets the range in place", "ScaleRange* sr = bv.unit_sr; sr.min = 5; sr.max = 6; bv.InitScaleRange(sr); return sr.min + \" \" + sr.max;",
       "-1 1"},
      {"GetUnitDisplayVals: the value and its colour", "float v = 0; float sc = 0; bv.GetUnitDisplayVals(bvv, u, v, col, sc); return v + \" \" + sc;", "1 1"},
      {"GetUnitDisplayVal and its address", "Variant base; float v = bvv.GetUnitDisplayVal(u, base); return v + \" \" + (base != NULL);", "1 true"},
      {"UpdateAutoScale reports no range", "bool up = false; bvv.UpdateAutoScale(up); return up;", "false"},
      // the value-type flag and the index are members a script can set: a float is still read
      // as a float, and an index before the variables gives no value (never memory before them)
      {"a value-type flag set by a script reads the float as a float",
       "int keep = bv.unit_md_flags; bv.unit_md_flags = BrainView::MD_DOUBLE; Variant base; float v = bvv.GetUnitDisplayVal(u, base); bv.unit_md_flags = keep; return v;",
       "1"},
      {"an index before the variables gives no value",
       "int keep = bv.unit_disp_idx; bv.unit_disp_idx = -3; Variant base; float v = bvv.GetUnitDisplayVal(u, base); bv.unit_disp_idx = keep; return base == NULL;",
       "true"},
      {"New makes the frame it was given none", "fr = NULL; BrainView* v2 = BrainView::New(net, fr); return v2 != NULL && fr != NULL;", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(c.text, &host)) << cap.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(script.return_value().toString(), taString(c.expect));
  }
  {
    // the displayable variables read as their names, and the displayed one as its member
    ASSERT_GT(bv->membs.size, 0);
    ASSERT_NE(bv->unit_disp_md, nullptr);
    const MemberDef* md = bv->unit_disp_md;
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile("String s = String(bv.membs.size) + \" \" + bv.membs[bv.unit_disp_idx] + \" \" + bv.membs.FindEl(\"act\"); return s + \" \" + bv.unit_disp_md;", &host))
        << cap.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    int act_idx = -1;
    for (int i = 0; i < bv->membs.size; ++i)
      if (bv->membs.FastEl(i)->name == "act") act_idx = i;
    EXPECT_EQ(script.return_value().toString(),
              taString(bv->membs.size) + " " + md->name + " " + taString(act_idx) + " " +
                  (md->owner_type ? md->owner_type->name + "::" + md->name : md->name));
  }
  EXPECT_TRUE(Dominant(qRgb(int(col.r * 255), int(col.g * 255), int(col.b * 255)), 'r'));   // act 1 in BlueBlackRed
  auto* fr = static_cast<T3Panel*>(host.GetVar("fr").toBase());
  ASSERT_TRUE(fr);
  ASSERT_EQ(fr->ViewCount(), 1);
  EXPECT_EQ(fr->View(0)->data(), net);
}

// ---------------------------------------------------------------- slice state

struct StateCase {
  const char* what;
  int start, end;
  bool lock;
  std::function<void(BrainView*)> act;
  int want_start, want_end;
};

TEST(BrainViewState, SliceSettingsFollowTheLockAndThePlane) {
  const StateCase cases[] = {
      {"start 0 refused", 1, 182, false, [](BrainView* b) { b->SetSliceStart(0); }, 1, 182},
      {"end 0 refused", 1, 182, false, [](BrainView* b) { b->SetSliceEnd(0); }, 1, 182},
      {"start past the plane refused", 1, 182, false, [](BrainView* b) { b->SetSliceStart(183); }, 1, 182},
      {"start past the end moves the end", 30, 50, false, [](BrainView* b) { b->SetSliceStart(100); }, 100, 100},
      {"end before the start moves the start", 30, 50, false, [](BrainView* b) { b->SetSliceEnd(20); }, 20, 20},
      {"locked start moves the end", 10, 30, true, [](BrainView* b) { b->SetSliceStart(15); }, 15, 35},
      {"locked start past the plane refused", 10, 30, true, [](BrainView* b) { b->SetSliceStart(182 - 19); }, 10, 30},
      {"locked end below the distance refused", 10, 30, true, [](BrainView* b) { b->SetSliceEnd(20); }, 10, 30},
      {"locked end moves the start", 10, 30, true, [](BrainView* b) { b->SetSliceEnd(40); }, 20, 40},
      {"a partly checked box unlocks", 10, 30, true,
       [](BrainView* b) {
         b->SetLockSlices(1);
         b->SetSliceStart(100);
       },
       100, 100},
      {"to coronal keeps the range", 150, 200 - 18, false, [](BrainView* b) { b->SetViewPlane(BrainView::CORONAL); }, 150, 182},
      {"back to axial clamps the end", 150, 182, false,
       [](BrainView* b) {
         b->SetViewPlane(BrainView::CORONAL);
         b->SetSliceEnd(200);
         b->SetViewPlane(BrainView::AXIAL);
       },
       150, 182},
      {"sagittal clamps to its x dimension", 1, 182, false,
       [](BrainView* b) {
         b->SetDimensions(taVector3i(150, 218, 182));
         b->SetViewPlane(BrainView::SAGITTAL);
       },
       1, 150},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto* bv = new BrainView;
    taBase::Ref(bv);
    bv->SetDimensions(taVector3i(182, 218, 182));
    bv->SetSliceEnd(c.end);
    bv->SetSliceStart(c.start);
    bv->SetLockSlices(c.lock ? 2 : 0);
    EXPECT_EQ(bv->NumSlicesAreLocked(), c.lock);
    c.act(bv);
    EXPECT_EQ(bv->SliceStart(), c.want_start);
    EXPECT_EQ(bv->SliceEnd(), c.want_end);
    EXPECT_EQ(bv->last_state_change, 0);   // sent (or dropped without a panel) when each setter ends
    taBase::unRefDone(bv);
  }
}

TEST(BrainViewState, DerivedValues) {
  auto* bv = new BrainView;
  taBase::Ref(bv);
  bv->SetDimensions(taVector3i(182, 218, 182));
  EXPECT_NEAR(bv->SliceTransparencyXformed(), std::log(190.0) / std::log(200.0), 1e-6);
  bv->SetSliceTransparency(1);
  EXPECT_NEAR(bv->SliceTransparencyXformed(), 0.871, 1e-3);
  EXPECT_FLOAT_EQ(bv->SliceTransparencyDrawn(), bv->SliceTransparencyXformed());   // a deep stack
  bv->SetSliceTransparency(90);
  bv->SetDimensions(taVector3i(40, 48, 6));   // six slices: as see-through as a whole
  EXPECT_NEAR(bv->SliceTransparencyDrawn(), std::pow(std::log(190.0) / std::log(200.0), 60.0 / 6), 1e-4);
  bv->SetDimensions(taVector3i(182, 218, 182));
  bv->SetSliceEnd(5);
  bv->SetSliceStart(5);
  EXPECT_EQ(bv->SliceTransparencyXformed(), 0.0f);   // one slice: opaque
  EXPECT_EQ(bv->SliceTransparencyDrawn(), 0.0f);
  EXPECT_EQ(bv->NetworkBrainAreas(), "");            // no network
  taBase::unRefDone(bv);
}

// at the default transparency a volume of a few slices shows clear grey, as the standard one
// does (each slice at 99% see-through left six of them nearly black)
TEST_F(BrainViewTest, AFewSlicesShowClearGreyAtTheDefaultTransparency) {
  MakeVolumes(6);
  MakeNet();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  ASSERT_EQ(bv->SliceTransparency(), 90);
  const QImage img = bv->GetFrame()->GetImage(320, 320);
  ASSERT_FALSE(img.isNull());
  img.save(QString::fromStdString(Shot("brain_view_six_slices.png")));
  int bright = 0, brain = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) {
      const QRgb p = img.pixel(x, y);
      const int mx = std::max({qRed(p), qGreen(p), qBlue(p)});
      if (mx > 10) ++brain;
      if (mx > 90 && std::abs(qRed(p) - qGreen(p)) < 15 && std::abs(qBlue(p) - qGreen(p)) < 15) ++bright;
    }
  EXPECT_GT(brain, 2000);
  EXPECT_GT(bright, brain / 2) << "of " << brain << " pixels of the brain only " << bright << " are clear grey";
}

// ---------------------------------------------------------------- faults

TEST_F(BrainViewTest, ARebuildOfTheNetworkDropsTheOldUnitsAndTheNewOnesShow) {
  MakeVolumes(1);
  MakeNet();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  BrainVolumeView* bvv = bv->volumeView();
  ASSERT_FALSE(bvv->unit_rows.empty());
  // every unit goes and new ones are made (under the address sanitizer: no read of the old)
  net->RemoveUnits();
  net->Build();
  EXPECT_TRUE(bvv->unit_rows.empty());
  EXPECT_EQ(bvv->uvd_bases.size, 0);
  net->UpdateAllViews();   // a trial's update before the view is drawn again
  net->AssignVoxels();
  SetActs(left, 1.0f);
  SetActs(right, -1.0f);
  bv->GetFrame()->ProcessPending();
  bvv = bv->volumeView();
  ASSERT_TRUE(bvv && bvv->node_so());
  // the addresses are those of the new units' values
  const int act = bv->unit_disp_idx;
  ASSERT_GE(act, 0);
  int n = 0;
  for (Layer* lay : {left, right})
    for (int i = 0; i < lay->units.leaves; ++i, ++n) {
      Unit* u = lay->units.Leaf(i);
      ASSERT_EQ(bvv->unit_rows.count(u), 1u);
      EXPECT_EQ(bvv->uvd_bases.FastEl2d(bvv->unit_rows[u], act), (void*)&u->act);
      void* base = nullptr;
      EXPECT_EQ(bvv->GetUnitDisplayVal(u, base), lay == left ? 1.0f : -1.0f);
    }
  EXPECT_EQ((int)bvv->unit_rows.size(), n);
}

// The view's voxel maps read from a script: one frame per square drawn, slice by slice in
// drawing order, each unit square's voxel the same in both unit maps, its coordinates those of
// its voxel in the volume and of the square on its slice, in each plane; no atlas shown, no
// atlas frames; a rebuilt network empties the unit maps until the view draws again; a script
// that reshapes them changes nothing the view draws.
TEST_F(BrainViewTest, TheVoxelMapsHoldTheSquaresTheViewDraws) {
  MakeVolumes(4);
  MakeNet();
  SetActs(left, 1.0f);
  SetActs(right, -1.0f);
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  NiftiReader brain(DefaultPath());
  ZscStandaloneHost host;
  host.AddVar("bv", BrainView::StatTypeDef(), Variant((taBase*)bv));
  host.AddVar("bvv", BrainVolumeView::StatTypeDef(), Variant((taBase*)bv->volumeView()));
  auto run = [&](const char* text) {
    ZscScript script;
    taMsgCapture cap;
    EXPECT_TRUE(script.Compile(text, &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    return script.return_value().toString();
  };
  // "slice i j k size;" per unit square, "|", "slice i j k;" per atlas square
  const char* kRead =
      "String r = \"\";\n"
      "for (int e = 0; e < bvv.unit_slice_voxels.Frames(); e++) {\n"
      "  Voxel* v = bvv.unit_slice_voxels.SafeElAsVar(1, e);\n"
      "  Voxel* w = bvv.voxel_coords.SafeElAsVar(0, e);\n"
      "  if (v != w) taMisc::Error(\"another voxel at\", e);\n"
      "  r += bvv.unit_slice_voxels.SafeElAsVar(0, e) + \" \" + bvv.voxel_coords.SafeElAsVar(1, e) + \" \" +\n"
      "       bvv.voxel_coords.SafeElAsVar(2, e) + \" \" + bvv.voxel_coords.SafeElAsVar(3, e) + \" \" + v.size + \";\";\n"
      "}\n"
      "r += \"|\";\n"
      "for (int e = 0; e < bvv.atlas_slice_voxels.Frames(); e++)\n"
      "  r += bvv.atlas_slice_voxels.SafeElAsStr(0, e) + \" \" + bvv.atlas_slice_voxels.SafeElAsStr(1, e) + \" \" +\n"
      "       bvv.atlas_slice_voxels.SafeElAsStr(2, e) + \" \" + bvv.atlas_slice_voxels.SafeElAsStr(3, e) + \";\";\n"
      "return r;";
  auto entries = [](const std::string& part) {
    std::vector<std::vector<float>> out;
    std::istringstream is(part);
    std::string item;
    while (std::getline(is, item, ';')) {
      std::istringstream f(item);
      std::vector<float> v;
      float x;
      while (f >> x) v.push_back(x);
      out.push_back(v);
    }
    return out;
  };
  // the square the view drew for an entry: its first and third corners lie at the entry's
  // in-plane coordinates (and those plus its size), at its depth along the viewing axis
  const taVector3i d = bv->brain_dimensions;
  auto check_drawn = [&](const std::vector<std::vector<float>>& es, const std::vector<SoVertexProperty*>& vps,
                         const std::vector<SoIndexedFaceSet*>& fss, int plane, bool units) {
    std::vector<int> per_slice(vps.size(), 0);
    int prev = -1;
    for (std::size_t e = 0; e < es.size(); ++e) {
      SCOPED_TRACE(e);
      ASSERT_EQ(es[e].size(), units ? 5u : 4u);
      const int s = (int)es[e][0];
      ASSERT_TRUE(s >= prev && s < (int)vps.size());   // slice by slice
      prev = s;
      const int n = per_slice[s]++;
      const float i = es[e][1], j = es[e][2], k = es[e][3], sz = units ? es[e][4] : 1.0f;
      float a = i - d.x / 2.0f, b = j - d.y / 2.0f, axis = k;
      if (plane == BrainView::CORONAL) b = k - d.z / 2.0f, axis = j;
      if (plane == BrainView::SAGITTAL) a = j - d.y / 2.0f, b = k - d.z / 2.0f, axis = i;
      ASSERT_LT(4 * n + 2, vps[s]->vertex.getNum());
      const SbVec3f c0 = vps[s]->vertex[4 * n], c2 = vps[s]->vertex[4 * n + 2];
      EXPECT_NEAR(c0[0], a, 1e-3);
      EXPECT_NEAR(c0[1], b, 1e-3);
      EXPECT_NEAR(c0[2], axis - s + 0.05f, 1e-3);
      EXPECT_NEAR(c2[0], a + sz, 1e-3);
      EXPECT_NEAR(c2[1], b + sz, 1e-3);
    }
    // (a face set never filled holds Coin's one default index)
    for (std::size_t s = 0; s < vps.size(); ++s)
      EXPECT_EQ(fss[s]->coordIndex.getNum(), per_slice[s] ? 5 * per_slice[s] : 1) << "slice " << s;
  };
  struct Case {
    const char* what;
    int plane;
    bool atlas;
    int atlas_squares;   // the left label's voxels: 8 x 16 on each of the lower two slices
  } cases[] = {
      {"axial, with the atlas", BrainView::AXIAL, true, 2 * 8 * 16},
      {"coronal, with the atlas", BrainView::CORONAL, true, 2 * 8 * 16},
      {"sagittal, without the atlas", BrainView::SAGITTAL, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bv->SetViewPlane(c.plane);
    bv->SetViewAtlasRegexp("Precentral");
    bv->SetViewAtlas(c.atlas ? 2 : 0);
    bv->GetFrame()->RenderFrame();
    BrainVolumeView* bvv = bv->volumeView();
    T3BrainNode* node = bvv->node_so();
    ASSERT_TRUE(node);
    host.SetVar("bvv", Variant((taBase*)bvv));
    const std::string r = run(kRead).str();
    const std::size_t bar = r.find('|');
    ASSERT_NE(bar, std::string::npos);
    const auto units = entries(r.substr(0, bar)), atl = entries(r.substr(bar + 1));
    EXPECT_FALSE(units.empty());
    check_drawn(units, node->unit_vertex_props, node->unit_face_sets, c.plane, true);
    EXPECT_EQ((int)atl.size(), c.atlas_squares);
    if (c.atlas) check_drawn(atl, node->atlas_vertex_props, node->atlas_face_sets, c.plane, false);
    // each unit entry is a voxel of the unit whose square it is, at its place in the volume
    std::vector<int> n(node->unit_vertex_props.size(), 0);
    for (int e = 0; e < bvv->unit_slice_voxels.Frames(); ++e) {
      const int s = bvv->unit_slice_voxels.FastEl2d(0, e).toInt();
      auto* vx = dynamic_cast<Voxel*>(bvv->unit_slice_voxels.FastEl2d(1, e).toBase());
      ASSERT_TRUE(vx);
      ASSERT_TRUE(vx->GetOwner());
      EXPECT_EQ(vx->GetOwner()->GetOwner(), bvv->sliceSquares()[s][n[s]++].unit) << e;
      const taVector3f ijk = brain.WorldToIndex(vx->coord);
      EXPECT_FLOAT_EQ(bvv->voxel_coords.FastEl2d(1, e).toFloat(), ijk.x);
      EXPECT_FLOAT_EQ(bvv->voxel_coords.FastEl2d(2, e).toFloat(), ijk.y);
      EXPECT_FLOAT_EQ(bvv->voxel_coords.FastEl2d(3, e).toFloat(), ijk.z);
    }
  }
  // a script reshaping the maps: the next updates colour the squares as before, and the next
  // build writes the maps again
  bv->SetViewPlane(BrainView::AXIAL);
  bv->GetFrame()->RenderFrame();
  BrainVolumeView* bvv = bv->volumeView();
  host.SetVar("bvv", Variant((taBase*)bvv));
  T3BrainNode* node = bvv->node_so();
  ASSERT_TRUE(node);
  const uint32_t c0 = node->unit_vertex_props[0]->orderedRGBA[0];
  const int squares = bvv->unit_slice_voxels.Frames();
  run("bvv.unit_slice_voxels.SetGeom(2, 1, 3); bvv.voxel_coords.Reset(); bvv.atlas_slice_voxels.SetGeom(1, 5);\n"
      "bv.UpdateUnitValues(); return \"\";");
  EXPECT_EQ(node->unit_vertex_props[0]->orderedRGBA[0], c0);
  bv->GetFrame()->RenderFrame();
  bvv = bv->volumeView();
  EXPECT_EQ(bvv->unit_slice_voxels.dim(0), 2);
  EXPECT_EQ(bvv->unit_slice_voxels.Frames(), squares);
  EXPECT_EQ(bvv->voxel_coords.Frames(), bvv->unit_slice_voxels.Frames());
  // a rebuilt network: no unit voxels until the view draws again; none of the maps is saved
  net->RemoveUnits();
  net->Build();
  EXPECT_EQ(bvv->unit_slice_voxels.Frames(), 0);
  EXPECT_EQ(bvv->voxel_coords.Frames(), 0);
  std::ostringstream os;
  ASSERT_TRUE(DumpFile::Save(os, bvv));
  for (const char* m : {"atlas_slice_voxels", "unit_slice_voxels", "voxel_coords"}) EXPECT_EQ(os.str().find(m), std::string::npos) << m;
}

TEST_F(BrainViewTest, AUnitWithoutARowShowsNoValue) {
  MakeVolumes(1);
  MakeNet();
  Layer* other = AddLayer("Other", "");   // not mapped: its units have no row
  net->Build();
  SetActs(left, 0.5f);
  SetActs(other, 7.0f);
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  BrainVolumeView* bvv = bv->volumeView();
  void* base = &bvv;
  EXPECT_EQ(bvv->GetUnitDisplayVal(left->units.Leaf(0), base), 0.5f);
  EXPECT_EQ(bvv->GetUnitDisplayVal(other->units.Leaf(0), base), bv->scaleRefValue());
  EXPECT_EQ(base, nullptr);
  EXPECT_EQ(bvv->GetUnitDisplayVal(nullptr, base), bv->scaleRefValue());
}

TEST_F(BrainViewTest, ALabelVolumeOfOtherDimensionsIsRefusedAndTheSlicesDrawnGrey) {
  MakeVolumes(1, kX - 4);
  MakeNet();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  taMsgCapture cap;
  bv->SetColorBrain(2);
  bv->GetFrame()->RenderFrame();
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_NE(cap.Last(1).index("does not fit the brain volume"), -1) << cap.Last(1);
  EXPECT_NE(cap.Last(1).index("lab_1mm.nii"), -1);
  BrainVolumeView* bvv = bv->volumeView();
  ASSERT_TRUE(bvv->node_so());
  EXPECT_EQ(bvv->textureBytes(), std::size_t(kX) * kY * 2);   // grey textures
  EXPECT_EQ(bvv->node_so()->slice_materials.size(), 1u);
}

TEST_F(BrainViewTest, SliceTexturesScaleByTheCalibrationOrTheStoredRange) {
  struct Case {
    const char* what;
    float cal_min, cal_max;
    int value;
    int want;   // grey intensity
  };
  const Case cases[] = {
      {"middle of 0..8000", 0, 8000, 4000, 127},
      {"above the calibration", 0, 8000, 9000, 255},
      {"no calibration: the stored maximum", 0, 0, 300, 255},
      {"no calibration: the stored middle", 0, 0, 200, 127},
      {"a reversed calibration: the stored minimum", 50, 10, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString p = dir.filePath("cal.nii");
    // voxel 0 is 0 (outside), 1 the tested value, 2 and 3 the stored range 100..300
    WriteVolume(p, 4, 1, 1, [&](int x, int, int) { return x == 0 ? 0 : x == 1 ? c.value : x == 2 ? 100 : 300; }, c.cal_min, c.cal_max);
    NiftiReader r(taString(p.toStdString()));
    ASSERT_TRUE(r.IsValid());
    const std::vector<std::uint8_t> px = BrainVolumeView::SliceTexture(r, nullptr, nullptr, BrainView::AXIAL, 1);
    ASSERT_EQ(px.size(), 8u);
    EXPECT_EQ(px[0], 0);   // outside the brain: transparent
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], c.want);
    EXPECT_EQ(px[3], 255);
  }
  // an index past the label colours tints as white: grey intensity at alpha 128
  const QString b = dir.filePath("b.nii"), a = dir.filePath("a.nii");
  WriteVolume(b, 2, 1, 1, [](int, int, int) { return 500; }, 0, 1000);
  WriteVolume(a, 2, 1, 1, [](int x, int, int) { return x == 0 ? 1 : 9; }, 0, 0);
  NiftiReader rb(taString(b.toStdString())), ra(taString(a.toStdString()));
  const QList<QColor> colors = {QColor("#ffffff"), QColor("#ff0000")};
  const std::vector<std::uint8_t> px = BrainVolumeView::SliceTexture(rb, &ra, &colors, BrainView::AXIAL, 1);
  const std::vector<std::uint8_t> want = {255, 0, 0, 127, 127, 127, 127, 128};
  EXPECT_EQ(px, want);
}

// ---------------------------------------------------------------- volume files

TEST_F(BrainViewTest, OnlyReadableVolumeFilesAreTakenAndEveryRefusalNamesThePath) {
  MakeVolumes(1);
  MakeNet();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  const QString fifo = dir.filePath("pipe.nii"), junk = dir.filePath("junk.nii");
  ASSERT_EQ(::mkfifo(fifo.toStdString().c_str(), 0600), 0);
  brain_test::WriteText(junk, "not a volume");
  struct Case {
    QString path;
    const char* msg;
  };
  const Case cases[] = {{dir.filePath("missing.nii"), "File does not exist:"},
                        {dir.path(), "Not a regular file"},
                        {fifo, "Not a regular file"},   // would block a reader: never opened
                        {junk, "NiftiReader could not read:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    taMsgCapture cap;
    bv->SetDataName(taString(c.path.toStdString()));
    EXPECT_EQ(bv->DataName(), DefaultPath());   // unchanged
    EXPECT_TRUE(bv->IsValid());
    ASSERT_FALSE(cap.msgs.empty());
    const taString& text = cap.msgs.back().text;
    EXPECT_NE(text.index(c.msg), -1) << text;
    EXPECT_NE(text.index(taString(c.path.toStdString())), -1) << text;
  }
}

TEST_F(BrainViewTest, WithoutAVolumeTheViewSaysOnceWhichFileIsMissingAndWhere) {
  MakeVolumes(1);
  QFile::remove(QString::fromStdString(DefaultPath().str()));
  MakeNet();
  taMsgCapture cap;
  // given its volume by its maker (a script) straight away, a view says nothing of the
  // standard one
  const QString own = dir.filePath("own.nii");
  WriteVolume(own, kX, kY, 2, Brain, 0, 1000);
  BrainView* given = net->NewBrainView();
  ASSERT_TRUE(given);
  given->SetDataName(taString(own.toStdString()));
  given->GetFrame()->RenderFrame();
  QApplication::processEvents();
  EXPECT_TRUE(given->IsValid());
  EXPECT_TRUE(cap.msgs.empty()) << cap.Last();
  // one that is left without: said once its maker's turn has ended (or when it is drawn)
  BrainView* bv = net->NewBrainView();
  ASSERT_TRUE(bv);
  EXPECT_FALSE(bv->IsValid());
  EXPECT_EQ(bv->children.size, 0);
  EXPECT_TRUE(cap.msgs.empty()) << cap.Last();
  QApplication::processEvents();
  ASSERT_EQ(cap.msgs.size(), 1u);
  const taString& text = cap.msgs[0].text;
  EXPECT_NE(text.index("Invalid brain view data"), -1) << text;
  EXPECT_NE(text.index(DefaultPath()), -1) << text;
  EXPECT_NE(text.index("File does not exist:"), -1) << text;
  // every build of the network builds the view again: it has said it
  for (int i = 0; i < 3; ++i) {
    net->Build();
    bv->GetFrame()->ProcessPending();
  }
  EXPECT_EQ(cap.msgs.size(), 1u) << cap.Last();
  // a view of its own says it once too; a volume read then is drawn
  BrainView* bv2 = net->NewBrainView();
  ASSERT_TRUE(bv2);
  bv2->GetFrame()->RenderFrame();
  EXPECT_EQ(cap.msgs.size(), 2u);
  bv2->SetDataName(taString(own.toStdString()));
  bv2->BuildAll();
  bv2->Render();
  ASSERT_TRUE(bv2->volumeView() && bv2->volumeView()->node_so());
  EXPECT_EQ(bv2->volumeView()->node_so()->slice_materials.size(), 2u);
  EXPECT_EQ(cap.msgs.size(), 2u) << cap.Last();
}

TEST_F(BrainViewTest, TheChosenVolumeSurvivesARebuildAndIsSavedWithDisplay) {
  MakeVolumes(1);
  MakeNet();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  const QString other = dir.filePath("other.nii");
  WriteVolume(other, kX, kY, 3, Brain, 0, 1000);
  bv->SetDataName(taString(other.toStdString()));
  EXPECT_EQ(bv->Dimensions().z, 3);
  bv->BuildAll();
  bv->Render();
  EXPECT_EQ(bv->DataName(), taString(other.toStdString()));
  EXPECT_EQ(bv->volumeView()->node_so()->slice_materials.size(), 3u);

  // saved: display and the chosen volume (and the toolkit's view members), never the child
  // view or the rest of the state
  bv->display = false;
  bv->SetSliceStart(2);
  std::ostringstream out;
  ASSERT_TRUE(DumpFile::Save(out, bv));
  const taString text = out.str();
  EXPECT_NE(text.index("display = false"), -1) << text;
  EXPECT_NE(text.index("brain_data_name = \"" + taString(other.toStdString()) + "\""), -1) << text;
  for (const char* m : {"children", "slice_start", "scale_ranges", "BrainVolumeView"})
    EXPECT_EQ(text.index(m), -1) << m;
  // loaded into a view of the same network: the saved display and volume, a view drawn again
  T3Panel* fr = bv->GetFrame();
  auto* bv2 = new BrainView;
  bv2->SetData(net);
  fr->AddView(bv2);
  ASSERT_TRUE(DumpFile::LoadText(text, bv2));
  EXPECT_FALSE(bv2->display);
  EXPECT_EQ(bv2->SliceStart(), 1);
  EXPECT_EQ(bv2->DataName(), taString(other.toStdString()));
  EXPECT_TRUE(bv2->IsValid());
  EXPECT_EQ(bv2->Dimensions().z, 3);
  ASSERT_TRUE(bv2->volumeView());
  EXPECT_TRUE(bv2->volumeView()->node_so());
  // the standard volume is not saved: it is found again where the program is installed
  auto* bv4 = new BrainView;
  bv4->SetData(net);
  fr->AddView(bv4);
  bv4->BuildAll();
  std::ostringstream out4;
  ASSERT_TRUE(DumpFile::Save(out4, bv4));
  EXPECT_EQ(taString(out4.str()).index("brain_data_name"), -1) << out4.str();
  // an undo step's load leaves the view as it is
  auto* bv3 = new BrainView;
  bv3->SetData(net);
  fr->AddView(bv3);
  taMisc::is_undo_loading = true;
  EXPECT_TRUE(DumpFile::LoadText(text, bv3));
  taMisc::is_undo_loading = false;
  EXPECT_FALSE(bv3->display);
  EXPECT_EQ(bv3->children.size, 0);
  // a file naming a volume of a megabyte that is not there: the view shows the standard
  // volume and says so, quoting the name's start and its length
  taString far = text;
  const taString name = "brain_data_name = \"" + taString(other.toStdString());
  ASSERT_NE(far.index(name), -1);
  far = far.before(name) + name + taString(std::string(1 << 20, 'q')) + far.after(name);
  auto* bv5 = new BrainView;
  bv5->SetData(net);
  fr->AddView(bv5);
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(far, bv5));
  bv5->display = true;
  bv5->BuildAll();
  EXPECT_TRUE(cap.Contains("its brain volume")) << cap.Last().left(300);
  for (const taMessage& m : cap.msgs) EXPECT_LT(m.text.length(), 600) << m.text.left(300);
}

// a whole project in the window: saved with a brain view, opened again as a user opens it
struct BrainProjectTest : BrainViewTest {
  iMainWindow* win = nullptr;
  void SetUp() override {
    BrainViewTest::SetUp();
    win = guitest::OpenMainWindow(root);
  }
  void TearDown() override {
    guitest::CloseMainWindow(win);
    if (atlas) Network_Group::BrainAtlases().RemoveEl(atlas);
    BrainViewTest::TearDown();
  }
  static BrainView* FindBrainView(taProject* p) {
    for (int f = 0; f < p->viewers.size; ++f)
      if (auto* fr = dynamic_cast<T3Panel*>(p->viewers.FastEl_(f)))
        for (int i = 0; i < fr->ViewCount(); ++i)
          if (auto* v = dynamic_cast<BrainView*>(fr->View(i))) return v;
    return nullptr;
  }
};

TEST_F(BrainProjectTest, AReopenedProjectShowsTheSavedDisplayAndKeepsAChosenVolume) {
  MakeVolumes(1);
  Network_Group::BrainAtlases().Link(atlas);   // found again by name when the project opens
  MakeNet();
  net->UpdateAfterEdit();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  bv->display = false;
  const taString file = taString(dir.filePath("brain.proj").toStdString());
  ASSERT_TRUE(win->SaveProject(prj, file));
  win->EditObject(nullptr);
  root->projects.RemoveEl(prj);
  prj = nullptr;
  net = nullptr;
  QApplication::processEvents();

  taMsgCapture cap;
  ASSERT_TRUE(win->OpenProject(file));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  auto* again = static_cast<ProjectBase*>(root->projects.FastEl(root->projects.size - 1));
  net = static_cast<Network*>(again->networks.Leaf(0));
  bv = FindBrainView(again);
  ASSERT_TRUE(bv && net);
  EXPECT_EQ(bv->data(), net);
  EXPECT_FALSE(bv->display);
  EXPECT_EQ(bv->DataName(), DefaultPath());   // the other settings start from their defaults
  ASSERT_TRUE(bv->GetFrame()->widget());
  EXPECT_GE(win->centerTabs()->indexOf(bv->GetFrame()->widget()), 0);
  ASSERT_TRUE(bv->volumeView() && bv->volumeView()->node_so());
  ASSERT_EQ(bv->volumeView()->unit_rows.size(), 8u);   // the layers' units on their voxels again
  EXPECT_TRUE(bv->panel);
  // not displaying: a trial's update leaves the squares as they are
  SetActs(net->layers.Leaf(0), 1.0f);
  const uint32_t before = bv->volumeView()->node_so()->unit_vertex_props[0]->orderedRGBA[0];
  net->UpdateAllViews();
  EXPECT_EQ(bv->volumeView()->node_so()->unit_vertex_props[0]->orderedRGBA[0], before);

  // a volume chosen now stays through a rebuild of the network and so of the view
  const QString other = dir.filePath("other.nii");
  WriteVolume(other, kX, kY, 3, Brain, 0, 1000);
  bv->SetDataName(taString(other.toStdString()));
  net->RemoveUnits();
  net->Build();
  bv->GetFrame()->ProcessPending();
  EXPECT_EQ(bv->DataName(), taString(other.toStdString()));
  ASSERT_TRUE(bv->volumeView() && bv->volumeView()->node_so());
  EXPECT_EQ(bv->volumeView()->node_so()->slice_materials.size(), 3u);
  win->centerTabs()->setCurrentWidget(bv->GetFrame()->widget());
  QTest::qWait(50);
  EXPECT_TRUE(win->grab().save(QString::fromStdString(Shot("brain_view_reopened.png"))));
}

// an atlas of one's own, chosen from its file: the network has it again when the project is
// opened in a later session (where only the installed atlases are known by name)
TEST_F(BrainProjectTest, AnAtlasChosenFromItsFileIsTheNetworksAgainWhenTheProjectIsOpened) {
  MakeVolumes(1);
  MakeNet();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  WriteVolume(dir.filePath("moved_1mm.nii"), kX, kY, 1, [](int x, int y, int) { return x < 8 ? 1 : x < 16 ? 2 : 0; }, 0, 0);
  brain_test::WriteText(dir.filePath("moved.xml"),
                        brain_test::AtlasXml("Moved Atlas", {"/moved_1mm.nii"},
                                             {{kLeft, 1, "#00ff00", 4, 24, 0}, {kRight, 2, "#ffff00", 12, 24, 0}}));
  const taString moved = taString(dir.filePath("moved.xml").toStdString());
  ASSERT_TRUE(bv->SetAtlasFile(moved));
  const taString file = taString(dir.filePath("brain.proj").toStdString());
  auto reopen = [&]() -> BrainView* {
    EXPECT_TRUE(win->SaveProject(prj, file));
    win->EditObject(nullptr);
    root->projects.RemoveEl(prj);
    prj = nullptr;
    net = nullptr;
    QApplication::processEvents();
    // a new session knows the installed atlases only
    taBrainAtlas_List& known = Network_Group::BrainAtlases();
    for (int i = known.size - 1; i >= 0; --i)
      if (known.FastEl(i)->name == "Moved Atlas") known.RemoveIdx(i);
    EXPECT_TRUE(win->OpenProject(file));
    prj = static_cast<ProjectBase*>(root->projects.FastEl(root->projects.size - 1));
    net = static_cast<Network*>(prj->networks.Leaf(0));
    return FindBrainView(prj);
  };
  {
    taMsgCapture cap;
    bv = reopen();
    EXPECT_EQ(cap.warnings() + cap.errors(), 0) << cap.Last();
  }
  ASSERT_TRUE(bv && net);
  ASSERT_TRUE(net->brain_atlas.ptr());
  EXPECT_EQ(net->brain_atlas->name, "Moved Atlas");
  EXPECT_EQ(net->brain_atlas_name, "Moved Atlas");
  EXPECT_EQ(bv->brain_atlas_file, moved);
  Unit* u = net->layers.Leaf(1)->units.Leaf(0);
  ASSERT_TRUE(u->voxels && u->voxels->size > 0);
  EXPECT_LT(u->voxels->FastEl(0)->coord.x, 16.0f);   // the right layer on the new atlas's area
  EXPECT_TRUE(bv->panel && bv->panel->chkViewAtlas->isEnabled());

  // the file gone: said once, naming it; the network has no atlas and the view still shows
  ASSERT_TRUE(QFile::remove(dir.filePath("moved.xml")));
  {
    taMsgCapture cap;
    bv = reopen();
    ASSERT_TRUE(bv && net);
    EXPECT_EQ(cap.warnings(), 1) << cap.Last();
    EXPECT_TRUE(cap.Contains("moved.xml")) << cap.Last();
    EXPECT_FALSE(net->brain_atlas.ptr());
    EXPECT_TRUE(bv->IsValid());
  }
  // an atlas chosen elsewhere since: the view's file is no longer saved
  bv->brain_atlas_file = moved;
  net->brain_atlas = atlas;
  std::ostringstream out;
  ASSERT_TRUE(DumpFile::Save(out, bv));
  EXPECT_EQ(taString(out.str()).index("brain_atlas_file"), -1) << out.str();
}

// NewBrainView asks for its frame once (its own "NewFrame" argument): a new frame, whose tab
// is named after the view
TEST_F(BrainProjectTest, ANewBrainViewAsksNothingMoreAndItsTabIsNamedAfterIt) {
  MakeVolumes(1);
  MakeNet();
  ASSERT_TRUE(View());   // a frame the project shows already
  taMsgCapture cap;
  BrainView* bv = net->NewBrainView(nullptr);
  ASSERT_TRUE(bv);
  EXPECT_TRUE(cap.questions.empty()) << cap.questions[0];
  EXPECT_EQ(bv->name, "Net_BrainView");
  T3Panel* fr = bv->GetFrame();
  ASSERT_TRUE(fr && fr->widget());
  const int tab = win->centerTabs()->indexOf(fr->widget());
  ASSERT_GE(tab, 0);
  // (the first view's tab has that name already: this one's is told apart from it)
  EXPECT_EQ(win->centerTabs()->tabText(tab), "Net_BrainView (2)");
}

TEST_F(BrainViewTest, DisplayVariablesAndBrainAreasComeFromTheMappedLayers) {
  MakeVolumes(1);
  MakeNet();
  Layer* dup = AddLayer("Left2", kLeft);
  Layer* gone = AddLayer("Gone", kRight);
  gone->SetLayerFlag(Layer::LESIONED);
  net->Build();
  BrainView* bv = View();
  ASSERT_TRUE(bv);
  // an area repeats once per layer naming it; a lesioned layer's does not count
  EXPECT_EQ(bv->NetworkBrainAreas(), taString("(") + kLeft + "|" + kRight + "|" + kLeft + ")");
  (void)dup;
  bool act = false;
  for (int i = 0; i < bv->membs.size; ++i) {
    MemberDef* md = bv->membs.FastEl(i);
    EXPECT_TRUE(md->type->kind == TypeDef::TK_FLOAT || md->type->kind == TypeDef::TK_DOUBLE) << md->name;
    act = act || md->name == "act";
  }
  EXPECT_TRUE(act);
  bv->SelectVar("no_such_var");
  EXPECT_EQ(bv->unit_disp_md, nullptr);
  EXPECT_EQ(bv->cur_unit_vals.size, 0);
  // units without voxels: nothing to show
  for (Layer* lay : {left, right, dup}) lay->brain_area = "";
  bv->GetMembs();
  EXPECT_EQ(bv->membs.size, 0);
}

// ---------------------------------------------------------------- the panel

struct BrainPanelTest : BrainViewTest {
  iT3Panel* win = nullptr;
  BrainView* bv = nullptr;
  iViewPanelOfBrain* pan = nullptr;
  void SetUp() override {
    BrainViewTest::SetUp();
    MakeVolumes(8);
    MakeNet();
    bv = View();
    ASSERT_TRUE(bv);
    win = new iT3Panel(bv->GetFrame());
    win->resize(1400, 900);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    pan = bv->panel;
    ASSERT_TRUE(pan);
    QTest::qWait(30);
  }
  void TearDown() override {
    delete win;
    BrainViewTest::TearDown();
  }
};

TEST_F(BrainPanelTest, ControlsSetTheViewAndTheViewsChangesComeBack) {
  EXPECT_EQ(win->panelTabs()->count(), 1);
  EXPECT_EQ(pan->lvDisplayValues->topLevelItemCount(), bv->membs.size);
  // the view pushed its state when the panel was made
  EXPECT_EQ(pan->sbSliceEnd->value(), 8);
  EXPECT_EQ(pan->sbSliceTrans->value(), 90);
  // controls -> view
  pan->sbSliceStart->setValue(3);
  EXPECT_EQ(bv->SliceStart(), 3);
  EXPECT_EQ(pan->slSliceStart->value(), 3);   // and back to the twin control
  pan->slSliceEnd->setValue(6);
  EXPECT_EQ(bv->SliceEnd(), 6);
  pan->sbSliceTrans->setValue(40);
  EXPECT_EQ(bv->SliceTransparency(), 40);
  pan->chkLockSlices->setChecked(true);
  EXPECT_TRUE(bv->NumSlicesAreLocked());
  EXPECT_EQ(bv->NumSlices(), 3);
  pan->cmbViewPlane->setCurrentIndex(BrainView::CORONAL);
  EXPECT_EQ(bv->ViewPlane(), BrainView::CORONAL);
  // view -> controls
  bv->SetViewPlane(BrainView::AXIAL);
  EXPECT_EQ(pan->cmbViewPlane->currentIndex(), BrainView::AXIAL);
  pan->chkLockSlices->setChecked(false);
  bv->SetSliceEnd(7);
  EXPECT_EQ(pan->sbSliceEnd->value(), 7);
  bv->SetUnitValuesTransparency(25);
  EXPECT_EQ(pan->sbUnitTrans->value(), 25);
  // an apply: the lock's limits and the unit transparency in percent
  bv->SetSliceStart(2);
  bv->SetSliceEnd(5);
  pan->chkLockSlices->setChecked(true);
  pan->sbUnitTrans->setValue(45);
  pan->Apply();
  EXPECT_FLOAT_EQ(bv->view_params.unit_trans, 0.45f);
  EXPECT_EQ(pan->sbSliceStart->maximum(), 8 - 3);
  EXPECT_EQ(pan->sbSliceEnd->minimum(), 3 + 1);
  // the variable list chooses what the squares show
  for (int i = 0; i < pan->lvDisplayValues->topLevelItemCount(); ++i)
    if (pan->lvDisplayValues->topLevelItem(i)->text(0) == "net")
      pan->lvDisplayValues->setCurrentItem(pan->lvDisplayValues->topLevelItem(i));
  EXPECT_EQ(bv->unitDispVar(), "net");
  ASSERT_EQ(bv->cur_unit_vals.size, 1);
  EXPECT_EQ(bv->cur_unit_vals[0], "net");
}

// the panel follows the view and never sets it: the spin boxes took 1..8 for the volume's
// 8 slices when the view's new start 10 reached them
TEST_F(BrainPanelTest, SettersCalledWhileThePanelIsOpenKeepTheirValues) {
  ASSERT_EQ(pan->sbSliceStart->maximum(), 8);
  bv->SetDimensions(taVector3i(182, 218, 182));
  bv->SetSliceStart(10);
  bv->SetSliceEnd(30);
  bv->SetLockSlices(2);
  EXPECT_EQ(bv->SliceStart(), 10);
  EXPECT_EQ(bv->SliceEnd(), 30);
  EXPECT_EQ(bv->NumSlices(), 20);
  EXPECT_EQ(pan->sbSliceStart->value(), 10);
  EXPECT_EQ(pan->slSliceStart->value(), 10);
  EXPECT_EQ(pan->sbSliceEnd->value(), 30);
  // the apply that follows sets the lock's limits and changes nothing in the view
  QTest::qWait(50);
  EXPECT_EQ(bv->SliceStart(), 10);
  EXPECT_EQ(bv->SliceEnd(), 30);
  EXPECT_EQ(bv->NumSlices(), 20);
  EXPECT_TRUE(pan->chkLockSlices->isChecked());
  EXPECT_EQ(pan->sbSliceStart->maximum(), 182 - 20);
  EXPECT_EQ(pan->sbSliceEnd->minimum(), 20 + 1);
  // shrunk again: the view brings its range into the plane and the panel follows
  bv->SetLockSlices(0);
  bv->SetDimensions(taVector3i(kX, kY, 8));
  EXPECT_EQ(bv->SliceStart(), 1);
  EXPECT_EQ(bv->SliceEnd(), 8);
  EXPECT_EQ(pan->sbSliceStart->value(), 1);
  EXPECT_EQ(pan->sbSliceEnd->value(), 8);
  EXPECT_EQ(pan->sbSliceEnd->maximum(), 8);
}

// the volume and the atlas are chosen in the panel, each with a file chooser
TEST_F(BrainPanelTest, VolumeAndAtlasAreChosenWithAFileChooser) {
  const QString other = dir.filePath("other.nii");
  WriteVolume(other, kX, kY, 3, Brain, 0, 1000);
  QString title;
  guitest::WhenModal("brain volume", [&](QWidget* w) {
    auto* fd = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(fd, nullptr);
    title = fd->windowTitle();
    EXPECT_TRUE(fd->nameFilters().join(" ").contains("*.nii.gz"));
    fd->selectFile(other);
    static_cast<QDialog*>(fd)->accept();
  });
  pan->butVolume->click();
  QTest::qWait(50);
  EXPECT_EQ(title, "Choose a brain volume");
  EXPECT_EQ(bv->DataName(), taString(other.toStdString()));
  ASSERT_TRUE(bv->volumeView() && bv->volumeView()->node_so());
  EXPECT_EQ(bv->volumeView()->node_so()->slice_materials.size(), 3u);
  EXPECT_EQ(pan->sbSliceEnd->maximum(), 3);

  // another atlas: its label volume puts both areas on the left; the layers follow
  WriteVolume(dir.filePath("moved_1mm.nii"), kX, kY, 3, [](int x, int y, int) { return x < 8 ? 1 : x < 16 ? 2 : 0; }, 0, 0);
  brain_test::WriteText(dir.filePath("moved.xml"),
                        brain_test::AtlasXml("Moved Atlas", {"/moved_1mm.nii"},
                                             {{kLeft, 1, "#00ff00", 4, 24, 1}, {kRight, 2, "#ffff00", 12, 24, 1}}));
  guitest::WhenModal("brain atlas", [&](QWidget* w) {
    auto* fd = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(fd, nullptr);
    fd->selectFile(dir.filePath("moved.xml"));
    static_cast<QDialog*>(fd)->accept();
  });
  pan->butAtlas->click();
  QTest::qWait(50);
  ASSERT_TRUE(net->brain_atlas.ptr());
  EXPECT_EQ(net->brain_atlas->name, "Moved Atlas");
  EXPECT_EQ(net->brain_atlas_name, "Moved Atlas");
  for (Layer* lay : {left, right}) {
    Unit* u = lay->units.Leaf(0);
    ASSERT_TRUE(u->voxels && u->voxels->size > 0) << lay->name;
    EXPECT_LT(u->voxels->FastEl(0)->coord.x, 16.0f) << lay->name;   // on the new areas, left of the midline
  }
  // a file that is no atlas is refused with its name; the atlas stays
  brain_test::WriteText(dir.filePath("junk.xml"), "not an atlas");
  guitest::WhenModal("brain atlas", [&](QWidget* w) {
    static_cast<QFileDialog*>(w)->selectFile(dir.filePath("junk.xml"));
    static_cast<QDialog*>(w)->accept();
  });
  taMsgCapture cap;
  pan->butAtlas->click();
  QTest::qWait(20);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("junk.xml")) << cap.Last();
  EXPECT_EQ(net->brain_atlas->name, "Moved Atlas");
  Network_Group::BrainAtlases().RemoveEl(net->brain_atlas.ptr());
}

TEST_F(BrainPanelTest, AtlasControlsRefuseTheMatchAllAndInvalidExpressions) {
  EXPECT_TRUE(pan->chkColorBrain->isEnabled());   // the network has an atlas
  EXPECT_TRUE(pan->chkViewAtlas->isEnabled());
  const taString before = bv->ViewAtlasRegexp();
  {
    taMsgCapture cap;
    pan->fldViewAtlasRegexp->rep()->setText(".*/.*/.*/.*/.*");
    emit pan->fldViewAtlasRegexp->rep()->returnPressed();
    EXPECT_EQ(cap.warnings(), 1);
    EXPECT_EQ(cap.Last(1),
              "You cannot set the match-all regular expression .*/.*/.*/.*/.* -- fills in the whole brain with squares and takes forever.");
    EXPECT_EQ(bv->ViewAtlasRegexp(), before);
    EXPECT_FALSE(pan->chkViewAtlas->isCheckable());
  }
  {
    taMsgCapture cap;
    pan->fldViewAtlasRegexp->rep()->setText("Gyrus(");
    emit pan->fldViewAtlasRegexp->rep()->returnPressed();
    EXPECT_TRUE(cap.msgs.empty());
    EXPECT_FALSE(pan->chkViewAtlas->isCheckable());
    EXPECT_EQ(bv->ViewAtlasRegexp(), before);
  }
  pan->fldViewAtlasRegexp->rep()->setText("Fusiform");
  emit pan->fldViewAtlasRegexp->rep()->returnPressed();
  EXPECT_EQ(bv->ViewAtlasRegexp(), "Fusiform");
  EXPECT_TRUE(pan->chkViewAtlas->isCheckable());
  // checking a box is a MAJOR change: the view is drawn anew with the atlas squares
  T3BrainNode* before_node = bv->volumeView()->node_so();
  pan->chkViewAtlas->setChecked(true);
  EXPECT_TRUE(bv->ViewAtlas());
  QTest::qWait(50);
  ASSERT_TRUE(bv->volumeView() && bv->volumeView()->node_so());
  EXPECT_NE(bv->volumeView()->node_so(), before_node);
  int squares = 0;
  for (SoVertexProperty* vp : bv->volumeView()->node_so()->atlas_vertex_props) squares += vp->orderedRGBA.getNum();
  EXPECT_EQ(squares, 8 * 16 * 4);   // the right label's voxels, over its four slices

  // without an atlas both boxes are off and the fields hidden
  net->brain_atlas = nullptr;
  pan->UpdatePanel();
  EXPECT_FALSE(pan->chkColorBrain->isEnabled());
  EXPECT_FALSE(pan->chkViewAtlas->isChecked());
  EXPECT_FALSE(pan->fldViewAtlasRegexp->GetRep()->isVisible());
}

}  // namespace

// the panel beside the view in the window shows each of its controls whole; and a view still
// without a volume draws its caption at its size, not across the view
TEST_F(BrainProjectTest, ThePanelShowsItsControlsWholeAndAViewWithoutAVolumeASmallCaption) {
  MakeVolumes(8);
  MakeNet();
  BrainView* bv = net->NewBrainView(nullptr);
  ASSERT_TRUE(bv && bv->panel);
  win->centerTabs()->setCurrentWidget(bv->GetFrame()->widget());
  QTest::qWait(100);
  iViewPanelOfBrain* pan = bv->panel;
  auto* scroll = pan->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  const QRect seen = scroll->viewport()->rect();
  int checked = 0;
  for (QWidget* w : pan->centralWidget()->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->parentWidget() != pan->centralWidget()) continue;
    // (across: a panel may scroll down, as the window is low)
    const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(r.left() >= seen.left() && r.right() <= seen.right()) << w->metaObject()->className() << " " << w->objectName().toStdString() << " "
                                  << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text().toStdString() : "");
    ++checked;
  }
  EXPECT_GT(checked, 20);
  win->grab().save(QString::fromStdString(Shot("brain_view_window.png")));

  QFile::remove(QString::fromStdString(DefaultPath().str()));
  BrainView* bare = net->NewBrainView(nullptr);
  ASSERT_TRUE(bare);
  T3Panel* fr = bare->GetFrame();
  fr->RenderFrame();
  const QImage img = fr->GetImage(800, 600);
  ASSERT_FALSE(img.isNull());
  img.save(QString::fromStdString(Shot("brain_view_no_volume.png")));
  const QRgb bg = img.pixel(0, 0);
  int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != bg) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GT(x1, x0) << "the caption is drawn";
  EXPECT_LT(y1 - y0, 30) << "caption " << (x1 - x0) << " x " << (y1 - y0) << " px";
  EXPECT_LT(x1 - x0, img.width() / 2);
}

// a layer's brain_area in the window's panel: the button that lists the atlas's labels is in
// sight beside the field, and lists them
TEST_F(BrainProjectTest, ALayersBrainAreaOffersTheAtlasLabels) {
  MakeVolumes(1);
  MakeNet();
  ASSERT_TRUE(win->SelectObject(left));
  QTest::qWait(100);
  auto* field = dynamic_cast<taiWidgetFieldRegexp*>(win->editor()->MemberWidget("brain_area"));
  ASSERT_TRUE(field);
  QScrollArea* scroll = nullptr;
  for (QWidget* p = field->GetRep(); p && !scroll; p = p->parentWidget()) scroll = qobject_cast<QScrollArea*>(p);
  ASSERT_TRUE(scroll);
  QToolButton* but = field->editButton();
  const QRect r(but->mapTo(scroll->viewport(), QPoint(0, 0)), but->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(r)) << "the button is at x " << r.x() << " of a view "
                                                     << scroll->viewport()->width() << " wide";
  win->grab().save(QString::fromStdString(Shot("brain_area_field.png")));
  int rows = -1;
  guitest::WhenModal("Regular Expression Editor", [&](QWidget* w) {
    auto* dlg = static_cast<iDialogRegexp*>(w);
    rows = dlg->sourceModel()->rowCount();
    dlg->reject();
  });
  but->click();
  EXPECT_EQ(rows, 2);
}
