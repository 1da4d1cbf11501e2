// Atlas files, label queries and voxel selection on atlases the tests write.

#include <QFileInfo>
#include <QVector>
#include <functional>

#include "BrainAtlasFactory.h"
#include "BrainAtlasFileParserFactory.h"
#include "BrainAtlasUtils.h"
#include "FSLBrainAtlas.h"
#include "FSLBrainAtlasFileComposer.h"
#include "FSLBrainAtlasFileParser.h"
#include "NiftiReader.h"
#include "brain_fixture.h"
#include "taMsgSink.h"

using namespace brain_test;

namespace {
// The five labels cover the odd cases the tests below count on: index 3 is used twice, 40000 does
// not fit a signed 16-bit value, "hippocampus-like" differs from "Hippocampus" only in case at its
// start, and the first colour is written in upper-case hex. Counts such as 5, 2 and {3, 3} in the
// queries follow from this table, so a label added here changes them.
const std::vector<Lab> kLabels = {
    {"Left Cerebrum/Temporal Lobe/Hippocampus/Gray Matter/*", 1, "#FF0000", 1, 2, 3},
    {"Right Cerebrum/Temporal Lobe/Hippocampus/Gray Matter/*", 2, "#00ff00", 4, 5, 6},
    {"Left Cerebrum/Frontal Lobe/hippocampus-like/White Matter/*", 3, "#0000ff", 0, 0, 0},
    {"Right Cerebrum/Frontal Lobe/Shared/*/*", 3, "#123456", 0, 0, 0},
    {"Wide/*/*/*/*", 40000, "#abcdef", 0, 0, 0},
};

// Writes test.xml with kLabels into a folder of its own, which QTemporaryDir deletes when the
// struct goes out of scope, so it has to outlive the atlas that reads from it. Only the XML is
// written: a test that asks for voxels must first write labels_1mm.nii into dir.
struct AtlasDir {
  QTemporaryDir dir;
  QString xml;
  // The default reference needs both of its parts: the leading "/" because it is appended to the
  // atlas folder as it stands, and "1mm" because that is how the label volume is picked.
  explicit AtlasDir(const QStringList& images = {"/labels_1mm.nii"}) {
    xml = dir.filePath("test.xml");
    WriteText(xml, AtlasXml("Test Atlas", images, kLabels));
  }
};
}  // namespace

// Saves an atlas into a second folder and compares the copy with the original, first through the
// query methods and then in the text of the file.
TEST(BrainAtlas, WrittenAndReadBackKeepsEverything) {
  AtlasDir a;
  FSLBrainAtlas atlas(a.xml);
  ASSERT_TRUE(atlas.Loaded());
  EXPECT_EQ(atlas.Name(), "Test Atlas");
  // The full path is the atlas file's own folder plus the reference, though no such volume exists
  // here: loading the labels does not need it.
  EXPECT_EQ(atlas.ImageFilename(), QFileInfo(a.xml).absolutePath() + "/labels_1mm.nii");
  QTemporaryDir other;
  const QString out = other.filePath("copy.xml");
  ASSERT_TRUE(atlas.Save(out));
  FSLBrainAtlas back(out);
  EXPECT_EQ(back.Name(), atlas.Name());
  EXPECT_EQ(back.Description(), "test atlas Test Atlas");
  // The reference is saved in its short form, so the same "/labels_1mm.nii" now resolves against
  // the copy's folder and not the first one.
  EXPECT_EQ(back.ImageFilename(), QFileInfo(out).absolutePath() + "/labels_1mm.nii");
  const auto l1 = atlas.Labels(".*"), l2 = back.Labels(".*");
  ASSERT_EQ(l2.size(), int(kLabels.size()));
  for (int i = 0; i < l1.size(); ++i) {
    EXPECT_EQ(l2[i].Text(), l1[i].Text());
    // Comparing with kLabels by position also pins the order: labels come back in file order, the
    // two with index 3 included.
    EXPECT_EQ(l2[i].Index(), kLabels[i].index);
    EXPECT_EQ(l2[i].Center(), l1[i].Center());
    EXPECT_EQ(l2[i].Color(), l1[i].Color());
  }
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("color=\"#ff0000\""));   // upper-case hex comes back lower-case
  EXPECT_TRUE(text.contains("<imagefile>/labels_1mm.nii</imagefile>"));
  // AtlasXml writes no summaryimagefile, so this element comes from the save, which repeats the
  // image reference in it.
  EXPECT_TRUE(text.contains("<summaryimagefile>/labels_1mm.nii</summaryimagefile>"));
}

TEST(BrainAtlas, LabelQueries) {
  AtlasDir a;
  FSLBrainAtlas atlas(a.xml);
  // Expressions match anywhere in the label text and respect case: "Hippocampus" finds labels 1
  // and 2 but not "hippocampus-like". An empty expression selects all five, and one that does not
  // compile, such as the unclosed "Lobe/(Hippo", selects none.
  struct Case { const char* re; int n; } cases[] = {
      {"", 5}, {".*", 5}, {"Hippocampus", 2}, {"hippocampus", 1}, {"Lobe/(Hippo", 0}, {"^Right", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.re);
    EXPECT_EQ(BrainAtlasUtils::Labels(atlas, c.re).size(), c.n);
  }
  // Both Frontal labels have index 3. IndexList gives one entry per label and so repeats it, while
  // Indexes folds the repeats into one.
  EXPECT_EQ(BrainAtlasUtils::IndexList(atlas, "Frontal"), (QList<int>{3, 3}));
  EXPECT_EQ(BrainAtlasUtils::Indexes(atlas, "Frontal").size(), 1);
  // a shared index: queries give the later label, edits reach the first
  EXPECT_EQ(BrainAtlasUtils::Label(atlas, 3), "Right Cerebrum/Frontal Lobe/Shared/*/*");
  EXPECT_EQ(BrainAtlasUtils::Color(atlas, 3), QColor("#123456"));
  // An index without a label gives an invalid QColor, which a caller can tell apart from black.
  EXPECT_FALSE(BrainAtlasUtils::Color(atlas, 77).isValid());
  // 0 is the answer for no match, but a label may itself have index 0, as the bare label in
  // FileRules does, so the result alone does not tell the two apart.
  EXPECT_EQ(BrainAtlasUtils::Index(atlas, "nothing"), 0u);
  // Only the first label with index 3 takes the new colour. The list after it is therefore
  // {#010203, #123456}, and Color for index 3 would still find the later label's #123456.
  BrainAtlasUtils::SetColor(atlas, QColor("#010203"), 3);
  EXPECT_EQ(BrainAtlasUtils::Colors(atlas, "Frontal"), (QList<QColor>{QColor("#010203"), QColor("#123456")}));
  // lists of the wrong length change nothing; an empty label list is ignored
  BrainAtlasUtils::SetColors(atlas, QVector<QColor>(4, Qt::black).toList());
  EXPECT_EQ(BrainAtlasUtils::Color(atlas, 1), QColor("#ff0000"));
  // Five colours for five labels: the list is applied by position, not by index, so its length
  // must equal the number of labels.
  BrainAtlasUtils::SetColors(atlas, QVector<QColor>(5, Qt::black).toList());
  EXPECT_EQ(BrainAtlasUtils::Color(atlas, 1), QColor(Qt::black));
  atlas.SetLabels({});
  EXPECT_EQ(atlas.Labels(".*").size(), 5);
}

// Small hand-made files, each breaking or stretching one rule of the format, read through the
// header parser, the atlas class, the folder listing and the two factories.
TEST(BrainAtlas, FileRules) {
  QTemporaryDir dir;
  // the last imagefile with "1mm" wins; "2mm" alone names none; a bare label is index 0, white
  WriteText(dir.filePath("two.xml"), AtlasXml("Two", {"/a_1mm.nii", "/b_1mm.nii"}, {{"X", 0, nullptr, 0, 0, 0}}));
  WriteText(dir.filePath("coarse.xml"), AtlasXml("Coarse", {"/a_2mm.nii"}, {}));
  // No header, index, coordinates or colour: the label must still load, with each of these at its
  // default.
  WriteText(dir.filePath("bare.xml"), "<atlas><data><label>Only</label></data></atlas>");
  WriteText(dir.filePath("junk.xml"), "this is not xml <<<");
  const QString folder = QFileInfo(dir.path()).absoluteFilePath();
  EXPECT_EQ(BrainAtlasUtils::ParseAtlasHeader(dir.filePath("two.xml")).image_filename, folder + "/b_1mm.nii");
  EXPECT_TRUE(BrainAtlasUtils::ParseAtlasHeader(dir.filePath("coarse.xml")).image_filename.isEmpty());
  FSLBrainAtlas bare(dir.filePath("bare.xml"));
  ASSERT_EQ(bare.Labels(".*").size(), 1);
  EXPECT_EQ(bare.Labels(".*")[0].Index(), 0u);
  EXPECT_EQ(bare.Labels(".*")[0].Center(), taVector3i(0, 0, 0));
  EXPECT_EQ(bare.Labels(".*")[0].Color(), QColor(Qt::white));
  FSLBrainAtlas junk(dir.filePath("junk.xml"));
  EXPECT_FALSE(junk.Loaded());
  EXPECT_EQ(junk.Labels(".*").size(), 0);
  // One file of the four qualifies: coarse.xml names no 1mm volume, bare.xml names no volume at
  // all and junk.xml does not parse.
  EXPECT_EQ(BrainAtlasUtils::AtlasesAvailable(dir.path()), QStringList{dir.filePath("two.xml")});
  // The extension is compared with case, so ".XML" gets neither an atlas nor a parser, and callers
  // must be ready for null.
  EXPECT_EQ(BrainAtlasFactory::CreateInstance(dir.filePath("two.XML")), nullptr);
  EXPECT_EQ(BrainAtlasFileParserFactory::CreateInstance(dir.filePath("two.XML")), nullptr);
}

// A refused reference leaves image_filename empty and reports one error, and the folder listing
// then drops the atlas. The accepted rows name volumes that were never written, so this check
// concerns where the path leads and not whether the file exists.
TEST(BrainAtlas, ImageReferenceMustStayInsideTheAtlasFolder) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("atlases");
  const QString folder = dir.filePath("atlases");
  struct Case { const char* ref; bool ok; } cases[] = {
      {"/labels_1mm.nii", true},
      {"/sub/labels_1mm.nii", true},
      {"/../../x/1mm", false},
      {"/../labels_1mm.nii", false},
      {"labels_1mm.nii", false},   // glued without "/": a path beside the folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    taMsgCapture cap;
    const QString xml = folder + "/a.xml";
    WriteText(xml, AtlasXml("A", {c.ref}, {}));
    const BrainAtlasInfo info = BrainAtlasUtils::ParseAtlasHeader(xml);
    EXPECT_EQ(info.image_filename.isEmpty(), !c.ok);
    // Counted before AtlasesAvailable goes through the same folder, so the number belongs to
    // ParseAtlasHeader alone.
    EXPECT_EQ(cap.errors(), c.ok ? 0 : 1);
    if (!c.ok) {
      EXPECT_TRUE(cap.Contains("is skipped"));
    }
    EXPECT_EQ(BrainAtlasUtils::AtlasesAvailable(folder).size(), c.ok ? 1 : 0);
  }
  // a link inside the folder that points out of it is refused too
  WriteText(dir.filePath("secret_1mm.nii"), "x");
  // Asserted because without the link the name would be an ordinary path inside the folder, which
  // is accepted even when no file is there.
  ASSERT_TRUE(QFile::link(dir.filePath("secret_1mm.nii"), folder + "/link_1mm.nii"));
  WriteText(folder + "/a.xml", AtlasXml("A", {"/link_1mm.nii"}, {}));
  taMsgCapture cap;
  EXPECT_TRUE(BrainAtlasUtils::ParseAtlasHeader(folder + "/a.xml").image_filename.isEmpty());
}

// Values are stored with x running fastest, so the six voxels are 1, 40000, 2 in row y = 0 and 3,
// 1, 0 in row y = 1. Label 1 thus sits at (0,0) and (1,1), which the shift of 10 turns into world
// (10,0,0) and (11,1,0).
TEST(BrainAtlas, VoxelCoordinatesCompareInTheVolumesOwnType) {
  AtlasDir a;
  Sform s;
  s.m[0][3] = 10;   // world x = i + 10
  // 3 x 2 x 1 volume: labels 1, 2, 40000 and 3; 40000 read as 16 bits would be -25536
  WriteNifti(a.dir.filePath("labels_1mm.nii"), 3, 2, 1, DT_UINT16,
             std::vector<std::uint16_t>{1, 40000, 2, 3, 1, 0}, s);
  FSLBrainAtlas atlas(a.xml);
  const QList<taVector3f> hip = atlas.VoxelCoordinates("Left Cerebrum/Temporal");
  ASSERT_EQ(hip.size(), 2);
  EXPECT_EQ(hip[0], taVector3f(10, 0, 0));
  EXPECT_EQ(hip[1], taVector3f(11, 1, 0));
  const QList<taVector3f> wide = atlas.VoxelCoordinates("Wide");
  ASSERT_EQ(wide.size(), 1);
  EXPECT_EQ(wide[0], taVector3f(11, 0, 0));
  // Labels 1 and 2 together: two voxels of 1 and one of 2.
  EXPECT_EQ(atlas.VoxelCoordinates("Hippocampus").size(), 3);
  // The volume has a voxel of value 0, so this also shows that a selection without a match does
  // not fall back to index 0.
  EXPECT_EQ(atlas.VoxelCoordinates("no such area").size(), 0);
}

// several selections answered by one scan: each as if asked alone, a voxel shared by
// overlapping selections in both, on a table of indexes and on a sparse wide range
TEST(BrainAtlas, SeveralSelectionsInOneScanMatchSeparateQueries) {
  for (const bool sparse : {false, true}) {
    SCOPED_TRACE(sparse ? "sparse indexes" : "small indexes");
    QTemporaryDir dir;
    // With 7 the indexes span a short range; with 5000000 the same three labels lie far apart. The
    // voxel layout is the same in both runs, so the expected counts are too.
    const unsigned big = sparse ? 5000000u : 7u;
    const std::vector<Lab> labels = {
        {"A/x/*/*/*", 1, "#ff0000", 0, 0, 0}, {"B/x/*/*/*", 2, "#ff0000", 0, 0, 0},
        {"C/y/*/*/*", big, "#ff0000", 0, 0, 0}};
    WriteText(dir.filePath("t.xml"), AtlasXml("T", {"/t_1mm.nii"}, labels));
    // Rows are 1, 2, big, 0 and 2, 9, 1, big. Neither 0 nor 9 has a label, so no selection may
    // return those two voxels.
    WriteNifti(dir.filePath("t_1mm.nii"), 4, 2, 1, DT_INT32,
               std::vector<std::int32_t>{1, 2, std::int32_t(big), 0, 2, 9, 1, std::int32_t(big)});
    FSLBrainAtlas atlas(dir.filePath("t.xml"));
    // "/x/" overlaps "A/" on label 1 and "B|C" on label 2, so one voxel has to be handed to
    // several selections. "nothing" and the invalid "[" must still keep their empty places, since
    // results are matched to selections by position.
    const QStringList sel = {"A/", "/x/", "C/", "nothing", "[", "B|C"};
    const std::vector<std::vector<BrainAtlas::Position>> all = atlas.VoxelPositions(sel);
    ASSERT_EQ(int(all.size()), sel.size());
    for (int i = 0; i < sel.size(); ++i) {
      const QList<taVector3f> one = atlas.VoxelCoordinates(sel[i]);
      // The sizes must agree before the element loop, which indexes both lists. That loop also
      // compares the order of the voxels.
      ASSERT_EQ(int(all[i].size()), one.size()) << sel[i].toStdString();
      for (int j = 0; j < one.size(); ++j)
        EXPECT_TRUE(all[i][j] == (BrainAtlas::Position{one[j].x, one[j].y, one[j].z})) << sel[i].toStdString();
    }
    EXPECT_EQ(all[0].size(), 2u);
    EXPECT_EQ(all[1].size(), 4u);   // A and B
    EXPECT_TRUE(all[2] == (std::vector<BrainAtlas::Position>{{2, 0, 0}, {3, 1, 0}}));
    EXPECT_TRUE(all[3].empty());
    EXPECT_TRUE(all[4].empty());   // an invalid expression selects nothing
    EXPECT_EQ(all[5].size(), 4u);
  }
}

// The same atlas object is queried before and after the swap, so voxels kept from the first read
// would give 1 instead of 3. The second volume is also longer, so the files differ in size even if
// both are written within one clock tick.
TEST(BrainAtlas, LabelVolumeIsReadAgainWhenItsFileChanges) {
  AtlasDir a;
  const QString vol = a.dir.filePath("labels_1mm.nii");
  WriteNifti(vol, 2, 1, 1, DT_INT16, std::vector<std::int16_t>{1, 0});
  FSLBrainAtlas atlas(a.xml);
  EXPECT_EQ(atlas.VoxelCoordinates("Left Cerebrum/Temporal").size(), 1);
  QFile::remove(vol);
  WriteNifti(vol, 3, 1, 1, DT_INT16, std::vector<std::int16_t>{1, 1, 1});
  EXPECT_EQ(atlas.VoxelCoordinates("Left Cerebrum/Temporal").size(), 3);
}

TEST(BrainAtlas, SaveIntoAMissingFolderFailsAndKeepsTheOldFile) {
  AtlasDir a;
  FSLBrainAtlas atlas(a.xml);
  EXPECT_FALSE(atlas.Save(a.dir.filePath("no/such/dir/x.xml")));
  // A failed save must not leave part of the missing folder path behind.
  EXPECT_FALSE(QFileInfo::exists(a.dir.filePath("no")));
  // a save over a folder entry it cannot replace leaves that entry as it was
  QDir(a.dir.path()).mkdir("ro");
  const QString ro = a.dir.filePath("ro/atlas.xml");
  WriteText(ro, "old");
  // Only the folder loses its write permission; atlas.xml itself stays writable. Overwriting it in
  // place could still succeed, so the expected failure depends on the save needing to create an
  // entry in the folder.
  QFile::setPermissions(a.dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  if (!QFileInfo(a.dir.filePath("ro")).isWritable()) {   // root ignores permissions
    EXPECT_FALSE(atlas.Save(ro));
    QFile f(ro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
  }
  // Write permission has to come back, or the temporary folder could not delete what is inside
  // "ro".
  QFile::setPermissions(a.dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Every file the label volume is read from stays inside the atlas folder once links are
// followed: the outside volume's label 7 is never read, whichever way the reference leads to it.
TEST(BrainAtlas, LabelVolumeFilesLeadingOutOfTheFolderAreNeverRead) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("atlases");
  QDir(dir.path()).mkpath("outside");
  const QString folder = dir.filePath("atlases"), out = dir.filePath("outside");
  const std::vector<Lab> labs = {{"Inside", 1, "#ff0000", 0, 0, 0}, {"Outside", 7, "#00ff00", 0, 0, 0}};
  WriteNifti(out + "/secret_1mm.nii", 2, 1, 1, DT_INT16, std::vector<std::int16_t>{7, 7});
  // A ".hdr" name makes WriteNifti produce two files, and the pair row further down needs both:
  // the header to copy and the ".img" to link to.
  WriteNifti(out + "/secret_1mm.hdr", 2, 1, 1, DT_INT16, std::vector<std::int16_t>{7, 7});
  ASSERT_TRUE(QFileInfo::exists(out + "/secret_1mm.img"));
  // The rows share one folder and their files stay there, so each uses names of its own. A null
  // ref stands for the absolute path, which is known only at run time and is filled in inside the
  // loop.
  struct Case {
    const char* what;
    const char* ref;
    bool ok;
    std::function<void()> setup;
  } cases[] = {
      {"a plain image inside", "/in_1mm.nii", true,
       [&] { WriteNifti(folder + "/in_1mm.nii", 2, 1, 1, DT_INT16, std::vector<std::int16_t>{1, 0}); }},
      {"a .hdr/.img pair inside", "/pair_in_1mm.hdr", true,
       [&] { WriteNifti(folder + "/pair_in_1mm.hdr", 2, 1, 1, DT_INT16, std::vector<std::int16_t>{1, 0}); }},
      {"..", "/../outside/secret_1mm.nii", false, [] {}},
      {"absolute", nullptr, false, [] {}},
      {"a link", "/link_1mm.nii", false, [&] { QFile::link(out + "/secret_1mm.nii", folder + "/link_1mm.nii"); }},
      {"a linked folder", "/sub/secret_1mm.nii", false, [&] { QFile::link(out, folder + "/sub"); }},
      {"an extension-less name whose .nii is a link", "/bare_1mm", false,
       [&] { QFile::link(out + "/secret_1mm.nii", folder + "/bare_1mm.nii"); }},
      {"a .hdr whose .img is a link", "/pair_1mm.hdr", false, [&] {
         // The header is a real copy inside the folder and only the voxel file leads out, so
         // checking the header's path alone would let this pair through.
         QFile::copy(out + "/secret_1mm.hdr", folder + "/pair_1mm.hdr");
         QFile::link(out + "/secret_1mm.img", folder + "/pair_1mm.img");
       }},
  };
  const std::string abs_ref = (out + "/secret_1mm.nii").toStdString();
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs before the atlas is constructed, since links can be followed only once they exist.
    c.setup();
    const QString ref = c.ref ? QString(c.ref) : QString::fromStdString(abs_ref);
    const QString xml = folder + "/a.xml";
    WriteText(xml, AtlasXml("A", {ref}, labs));
    // Created before the atlas so that it catches reports from reading the XML as well as from
    // opening the volume. Which of the two steps refuses a row is left open, hence the sum of
    // warnings and errors below.
    taMsgCapture cap;
    FSLBrainAtlas atlas(xml);
    EXPECT_EQ(atlas.VoxelCoordinates("Outside").size(), 0);
    // The accepted volumes hold the values 1 and 0, so exactly one voxel belongs to "Inside".
    EXPECT_EQ(atlas.VoxelCoordinates("Inside").size(), c.ok ? 1 : 0);
    if (!c.ok) {
      EXPECT_GE(cap.warnings() + cap.errors(), 1);
    }
    // read directly, bypassing the atlas file's check: the reader refuses the same files
    NiftiReader direct((folder + ref).toStdString(), folder.toStdString());
    EXPECT_EQ(direct.IsValid(), c.ok);
  }
  // a volume that was inside when the atlas was read and is a link out when it is opened
  WriteNifti(folder + "/swap_1mm.nii", 2, 1, 1, DT_INT16, std::vector<std::int16_t>{1, 0});
  WriteText(folder + "/a.xml", AtlasXml("A", {"/swap_1mm.nii"}, labs));
  FSLBrainAtlas atlas(folder + "/a.xml");
  // Confirms that the reference was accepted while the volume was still a regular file; otherwise
  // the empty result below would prove nothing about the check at opening time.
  ASSERT_FALSE(atlas.ImageFilename().isEmpty());
  // The name must be free first, because QFile::link does not replace an existing entry. No voxel
  // query has been made yet, so the volume is first asked for after the swap.
  QFile::remove(folder + "/swap_1mm.nii");
  QFile::link(out + "/secret_1mm.nii", folder + "/swap_1mm.nii");
  taMsgCapture cap;
  EXPECT_EQ(atlas.VoxelCoordinates("Outside").size(), 0);
  EXPECT_TRUE(cap.Contains("outside the folder"));
}
