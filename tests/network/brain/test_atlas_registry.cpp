// The atlas list of the application and user folders, the reflected atlas object's loads
// and saves, and a network that finds its atlas by name.

#include <QFileInfo>
#include <sstream>

#include "BrainAtlas.h"
#include "BrainAtlasInfo.h"
#include "BrainAtlasUtils.h"
#include "ColorScale.h"
#include "ColorScaleSpec.h"
#include "FSLBrainAtlas.h"
#include "String_Matrix.h"
#include "brain_fixture.h"
#include "float_Matrix.h"
#include "net_fixture.h"
#include "taBrainAtlas.h"
#include "taBrainAtlas_List.h"
#include "taColor_List.h"
#include "taMisc.h"
#include "taMsgSink.h"

using namespace brain_test;

namespace {
struct Folders {
  QTemporaryDir dir;
  taString old_app = taMisc::app_dir, old_user = taMisc::user_dir;
  Folders() {
    QDir(dir.path()).mkpath("app/data/atlases");
    QDir(dir.path()).mkpath("user/data/atlases");
    taMisc::app_dir = dir.filePath("app").toStdString();
    taMisc::user_dir = dir.filePath("user").toStdString();
  }
  ~Folders() { taMisc::app_dir = old_app; taMisc::user_dir = old_user; }
  QString App(const char* f) { return dir.filePath(QString("app/data/atlases/") + f); }
  QString User(const char* f) { return dir.filePath(QString("user/data/atlases/") + f); }
};
const std::vector<Lab> kTwo = {{"Left/Lobe/G/T/C", 1, "#ff0000", 0, 0, 0}, {"Right/Lobe/G/T/C", 2, "#00ff00", 0, 0, 0}};
}  // namespace

TEST(taBrainAtlas_List, LoadsOnlyAtlasesThatParseAndNameA1mmVolume) {
  Folders f;
  WriteText(f.App("talairach.xml"), AtlasXml("Talairach Test", {"/t_1mm.nii"}, kTwo));
  WriteText(f.App("notes.xml"), "not xml at all");
  WriteText(f.App("coarse.xml"), AtlasXml("Coarse", {"/c_2mm.nii"}, kTwo));
  WriteText(f.User("mine.xml"), AtlasXml("Mine", {"/m_1mm.nii"}, kTwo));
  WriteText(f.User("planted.xml"), AtlasXml("Planted", {"/../../../../etc/1mm"}, kTwo));
  taBrainAtlas_List list;
  taMsgCapture cap;
  list.LoadAtlases();
  EXPECT_FALSE(list.not_init);
  ASSERT_EQ(list.size, 2);
  EXPECT_EQ(list.SafeEl(0)->name, "Talairach Test");
  EXPECT_EQ(list.SafeEl(1)->name, "Mine");
  EXPECT_EQ(list.SafeEl(1)->filepath, f.User("mine.xml").toStdString());
  EXPECT_EQ(cap.errors(), 1);   // a planted path is an error of the run
  EXPECT_TRUE(cap.Contains("planted.xml is skipped"));
  // a second load empties and refills
  QFile::remove(f.User("mine.xml"));
  list.LoadAtlases();
  EXPECT_EQ(list.size, 1);
}

TEST(taBrainAtlas, QueriesLoadsAndSaves) {
  Folders f;
  const QString a = f.App("a.xml"), b = f.App("b.xml");
  WriteText(a, AtlasXml("A", {"/a_1mm.nii"}, kTwo));
  WriteText(b, AtlasXml("B", {"/b_1mm.nii"}, {{"Only/B/x/y/z", 9, "#0000ff", 0, 0, 0}}));
  WriteNifti(f.App("a_1mm.nii"), 2, 1, 1, DT_INT16, std::vector<std::int16_t>{2, 1});
  WriteNifti(f.App("b_1mm.nii"), 1, 1, 1, DT_INT16, std::vector<std::int16_t>{9});
  BrainAtlasInfo info;
  info.name = "A";
  info.atlas_filename = a;
  taBrainAtlas_List list;
  taBrainAtlas* at = new taBrainAtlas(info);
  list.Add(at);
  EXPECT_EQ(at->Label(2), "Right/Lobe/G/T/C");
  EXPECT_EQ(at->ColorForLabel("Left/Lobe/G/T/C"), "#ff0000");
  String_Matrix labels;
  at->Labels(&labels, "Lobe");
  EXPECT_EQ(labels.size, 2);
  float_Matrix vox;
  at->VoxelCoordinates(&vox, "nothing");
  EXPECT_EQ(vox.dim(0), 3);
  EXPECT_EQ(vox.dim(1), 0);
  at->VoxelCoordinates(&vox, "Left");
  ASSERT_EQ(vox.dim(1), 1);
  EXPECT_EQ(vox.FastEl_Flat(0), 1.0f);

  // save-as before the atlas was ever used writes the atlas, not an empty one
  taBrainAtlas* fresh = new taBrainAtlas(info);
  list.Add(fresh);
  const QString copy = f.App("copy.xml");
  ASSERT_TRUE(fresh->SaveAtlasAs(copy.toStdString()));
  EXPECT_EQ(BrainAtlasUtils::Labels(FSLBrainAtlas(copy), ".*").size(), 2);
  EXPECT_EQ(fresh->filepath, copy.toStdString());

  // loading another file moves filepath with it: a save then never overwrites the first
  at->SetColorString("Left", "#010203");
  ASSERT_TRUE(at->LoadAtlas(b.toStdString()));
  EXPECT_EQ(at->filepath, b.toStdString());
  ASSERT_TRUE(at->SaveAtlas());
  EXPECT_EQ(BrainAtlasUtils::ParseAtlasHeader(a).name, "A");
  EXPECT_EQ(BrainAtlasUtils::Labels(FSLBrainAtlas(a), ".*").size(), 2);

  taMsgCapture cap;
  // a failed load keeps the atlas in memory; a failed save is reported
  EXPECT_FALSE(at->LoadAtlas(f.App("missing.xml").toStdString()));
  EXPECT_EQ(at->Label(9), "Only/B/x/y/z");
  EXPECT_FALSE(at->SaveAtlasAs(f.App("no/such/dir/x.xml").toStdString()));
  EXPECT_TRUE(cap.Contains("could not write"));
  EXPECT_EQ(at->filepath, b.toStdString());
  // a path that is no .xml file has no atlas: every query reports and returns the default
  info.atlas_filename = f.App("a.XML");
  taBrainAtlas* upper = new taBrainAtlas(info);
  list.Add(upper);
  cap.Clear();
  EXPECT_EQ(upper->Label(1), "");
  EXPECT_EQ(upper->Index("x"), 0);
  upper->VoxelCoordinates(&vox, ".*");
  EXPECT_FALSE(upper->SaveAtlas());
  EXPECT_EQ(cap.errors(), 1);   // made once, reported once
  EXPECT_TRUE(cap.Contains("does not end in \".xml\""));
}

// colours read into a colour list (replacing what it held) and set from a colour scale
TEST(taBrainAtlas, ColorsIntoAListAndFromAColourScale) {
  Folders f;
  WriteText(f.App("a.xml"), AtlasXml("A", {"/a_1mm.nii"}, kTwo));
  BrainAtlasInfo info;
  info.name = "A";
  info.atlas_filename = f.App("a.xml");
  taBrainAtlas_List list;
  taBrainAtlas* at = new taBrainAtlas(info);
  list.Add(at);
  taColor_List colors;
  colors.New(3);
  at->Colors(&colors);
  ASSERT_EQ(colors.size, 2);
  EXPECT_EQ(iColor(*colors.SafeEl(0)), iColor(255, 0, 0));
  EXPECT_EQ(iColor(*colors.SafeEl(1)), iColor(0, 255, 0));
  at->Colors(&colors, "Right");
  ASSERT_EQ(colors.size, 1);

  ColorScale scale;
  ColorScaleSpec spec;
  spec.SetKeyColors({iColor(0, 0, 0), iColor(255, 255, 255)});
  scale.SetColorSpec(&spec);
  scale.SetMinMax(0.0f, 1.0f);
  at->SetColorValue("Right", 1.0f, &scale);
  EXPECT_EQ(at->ColorForLabel("Right/Lobe/G/T/C"), "#" + scale.GetColor(1.0f).toString());
  EXPECT_EQ(at->ColorForLabel("Left/Lobe/G/T/C"), "#ff0000");
  taMsgCapture cap;
  at->SetColorValue("Left", 0.5f, nullptr);
  EXPECT_TRUE(cap.Contains("no colour scale given"));
  EXPECT_EQ(at->ColorForLabel("Left/Lobe/G/T/C"), "#ff0000");
}

TEST(taBrainAtlas, NetworkFindsItsAtlasByNameAfterSaveAndLoad) {
  Folders f;
  WriteText(f.App("t.xml"), AtlasXml("My Talairach", {"/t_1mm.nii"}, kTwo));
  WriteText(f.App("u.xml"), AtlasXml("Other", {"/u_1mm.nii"}, kTwo));
  Network_Group::BrainAtlases().LoadAtlases();
  NetFixture nf;
  ASSERT_NE(nf.net->brain_atlas.ptr(), nullptr);   // a new network picks the Talairach atlas
  EXPECT_EQ(nf.net->brain_atlas->name, "My Talairach");
  nf.net->brain_atlas = Network_Group::BrainAtlases().FindName("Other");
  nf.net->UpdateAfterEdit();
  EXPECT_EQ(nf.net->brain_atlas_name, "Other");
  std::stringstream ss;
  ASSERT_TRUE(nf.net->Save_strm(ss));
  NetFixture back;
  ASSERT_TRUE(back.net->Load_strm(ss));
  ASSERT_NE(back.net->brain_atlas.ptr(), nullptr);
  EXPECT_EQ(back.net->brain_atlas->name, "Other");
  Network_Group::BrainAtlases().Reset();
}
