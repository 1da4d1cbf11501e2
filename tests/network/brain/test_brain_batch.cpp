// Brain views, atlases and volumes in batch runs of the built program: a project saved with a
// brain view runs where no standard volume is installed, the volume a user chose is saved
// with the view, an atlas or volume refused for where its path leads fails the run, and a
// gzipped volume whose trailer is missing is refused; an atlas whose label volume is refused
// or unnamed is not loaded, and a save of an atlas replaces a link planted at its target.
// Each row: its message, its exit code, and the files it read left as they were.
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "brain_fixture.h"
#include "launcher_fixture.h"

namespace {

// the bytes as they are on disk (compressed files too)
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct BrainBatch : LauncherFixture {
  // a gzipped copy of a file without its last cut bytes
  void WriteGzipCut(const fs::path& from, const fs::path& to, size_t cut) {
    const std::string raw = ReadAll(from);
    gzFile gz = gzopen(to.c_str(), "wb");
    gzwrite(gz, raw.data(), unsigned(raw.size()));
    gzclose(gz);
    std::string z = ReadAll(to);
    z.resize(z.size() - cut);
    Write(to, z);
  }
  void SetUp() override {
    LauncherFixture::SetUp();
    fs::create_directories(work / "atlas");
    fs::create_directories(work / "outside");
    const std::vector<std::int16_t> vals(4 * 4 * 2, 300);
    brain_test::WriteNifti(QString::fromStdString((work / "own.nii").string()), 4, 4, 2, DT_INT16, vals);
    brain_test::WriteNifti(QString::fromStdString((work / "outside/far_1mm.nii").string()), 4, 4, 2, DT_INT16, vals);
    // a gzipped copy whose trailer is cut short (its length, the last 4 bytes)
    WriteGzipCut(work / "own.nii", work / "cut.nii.gz", 4);
    // an atlas whose label volume lies outside its folder
    brain_test::WriteText(QString::fromStdString((work / "atlas/planted.xml").string()),
                          brain_test::AtlasXml("Planted", {"/../outside/far_1mm.nii"}, {{"A/B/C/D/E", 1, "#ff0000", 0, 0, 0}}));
    // a label volume that is a link out of its atlas folder
    fs::create_symlink(work / "outside/far_1mm.nii", work / "atlas/link_1mm.nii");
    brain_test::WriteText(QString::fromStdString((work / "atlas/linked.xml").string()),
                          brain_test::AtlasXml("Linked", {"/link_1mm.nii"}, {{"A/B/C/D/E", 1, "#ff0000", 0, 0, 0}}));
    // atlases of a good label volume, one cut in its gzip trailer (large enough that its
    // voxels end a large read), a missing one, a folder, and one not named for its resolution
    const std::vector<std::int16_t> ones(4 * 4 * 2, 1);
    brain_test::WriteNifti(QString::fromStdString((work / "atlas/good_1mm.nii").string()), 4, 4, 2, DT_INT16, ones);
    const std::vector<std::int16_t> big(64 * 64 * 32, 1);
    brain_test::WriteNifti(QString::fromStdString((work / "big.nii").string()), 64, 64, 32, DT_INT16, big);
    WriteGzipCut(work / "big.nii", work / "atlas/cut_1mm.nii.gz", 8);
    fs::create_directories(work / "atlas/dir_1mm.nii");
    brain_test::WriteNifti(QString::fromStdString((work / "atlas/labels.nii").string()), 4, 4, 2, DT_INT16, ones);
    for (const char* nm : {"good", "cut", "missing", "dir"})
      brain_test::WriteText(QString::fromStdString((work / "atlas" / (std::string(nm) + ".xml")).string()),
                            brain_test::AtlasXml(nm, {QString("/") + nm + (std::string(nm) == "cut" ? "_1mm.nii.gz" : "_1mm.nii")},
                                                 {{"A/B/C/D/E", 1, "#ff0000", 0, 0, 0}}));
    brain_test::WriteText(QString::fromStdString((work / "atlas/nosuffix.xml").string()),
                          brain_test::AtlasXml("NoSuffix", {"/labels.nii"}, {{"A/B/C/D/E", 1, "#ff0000", 0, 0, 0}}));
    // links planted where an atlas is saved: to a file of the user's, and to no file yet
    Write(work / "outside/victim.txt", "the user's file\n");
    fs::create_symlink(work / "outside/victim.txt", work / "atlas/victim.xml");
    fs::create_symlink(work / "outside/made.xml", work / "atlas/dangling.xml");
    Write(work / "la.zsc", "String file = \"\";\nString save = \"\";\n"
                           "taBrainAtlas* a = .projects.NewEl(1, \"ProjectBase\").programs.NewEl(1, \"Program\").objs.NewEl(1, \"taBrainAtlas\");\n"
                           "bool ok = a.LoadAtlas(file);\nfloat_Matrix* m = .projects[0].programs[0].objs.NewEl(1, \"float_Matrix\");\n"
                           "a.VoxelCoordinates(m, \".*\");\ntaMisc::Info(\"loaded:\", ok, \"voxels:\", m.dim(1));\n"
                           "if (ok && save != \"\") taMisc::Info(\"saved:\", a.SaveAtlasAs(save));\n");
    // a project with a brain view, its volume chosen by the script
    Write(work / "make.zsc",
          "String chosen = \"none\";\nString out = \"p.proj\";\n"
          "ProjectBase* prj = .projects.NewEl(1, \"ProjectBase\");\n"
          "Network* net = prj.networks.NewEl(1, \"Network\");\n"
          "Layer* lay = net.layers.NewEl(1, \"Layer\");\n"
          "lay.brain_area = \"A/B/C/D/E\";\n"
          "net.Build();\n"
          "BrainView* bv = net.NewBrainView();\n"
          "if (chosen != \"none\") bv.SetDataName(chosen);\n"
          "prj.SaveAs(out);\n");
    Write(work / "show.zsc",
          "BrainView* bv = NULL;\n"
          "T3Panel* fr = .projects[0].viewers[0];\n"
          "bv = fr.root_view.children[0];\n"
          "taMisc::Info(\"volume:\", bv.DataName(), \"display:\", bv.display);\n");
  }
};

TEST_F(BrainBatch, BrainViewsAtlasesAndVolumesInBatchRuns) {
  ASSERT_EQ(Run("-nogui -s make.zsc out=plain.proj").code, 0);
  ASSERT_EQ(Run("-nogui -s make.zsc chosen=own.nii out=chosen.proj").code, 0);
  Write(work / "planted.zsc", "taBrainAtlas* a = .projects.NewEl(1, \"ProjectBase\").programs.NewEl(1, \"Program\").objs.NewEl(1, \"taBrainAtlas\");\n"
                              "a.LoadAtlas(\"atlas/planted.xml\");\n");
  Write(work / "linked.zsc", "taBrainAtlas* a = .projects.NewEl(1, \"ProjectBase\").programs.NewEl(1, \"Program\").objs.NewEl(1, \"taBrainAtlas\");\n"
                             "a.LoadAtlas(\"atlas/linked.xml\");\nfloat_Matrix* m = .projects[0].programs[0].objs.NewEl(1, \"float_Matrix\");\n"
                             "a.VoxelCoordinates(m, \".*\");\n");
  Write(work / "cut.zsc", "ProjectBase* prj = .projects.NewEl(1, \"ProjectBase\");\nNetwork* net = prj.networks.NewEl(1, \"Network\");\n"
                          "BrainView* bv = net.NewBrainView();\nbv.SetDataName(\"cut.nii.gz\");\n"
                          "taMisc::Info(\"read:\", bv.IsValid());\n");
  Write(work / "nul.zsc", "taBrainAtlas* a = .projects.NewEl(1, \"ProjectBase\").programs.NewEl(1, \"Program\").objs.NewEl(1, \"taBrainAtlas\");\n"
                          "taMisc::Info(\"loaded:\", a.LoadAtlas(\"atlas/good.xml\\0.xml\"));\n");
  struct Case {
    const char* what;
    std::string args;
    int code;
    std::vector<std::string> says;      // each in the output
    std::vector<std::string> never;     // none in the output
    std::vector<std::string> unchanged; // files read, as they were
    std::function<void()> after = nullptr;
  } cases[] = {
      {"a saved brain view without the standard volume", "-nogui plain.proj -s show.zsc", 0,
       {"volume:"}, {"Invalid brain view data", "ERROR"}, {"plain.proj"}},
      {"the volume chosen with SetDataName is saved", "-nogui chosen.proj -s show.zsc", 0,
       {"volume: own.nii"}, {"ERROR"}, {"chosen.proj", "own.nii"}},
      {"an atlas whose volume leads outside its folder", "-nogui -s planted.zsc", 2,
       {"is skipped", "leads outside the atlas folder"}, {}, {"atlas/planted.xml", "outside/far_1mm.nii"}},
      {"a label volume linked out of its folder", "-nogui -s linked.zsc", 2,
       {"is skipped", "leads outside the atlas folder"}, {}, {"atlas/linked.xml", "outside/far_1mm.nii"}},
      {"a gzipped volume without its trailer", "-nogui -s cut.zsc", 0,
       {"the gzip stream is cut short, without its trailer (CRC and length)", "NiftiReader could not read:", "read: false"}, {"ERROR"}, {"cut.nii.gz"}},
      {"an atlas and its label volume", "-nogui -s la.zsc file=atlas/good.xml", 0, {"loaded: true voxels: 32"}, {"ERROR", "Warning"},
       {"atlas/good.xml", "atlas/good_1mm.nii"}},
      {"an atlas whose label volume is cut in its gzip trailer", "-nogui -s la.zsc file=atlas/cut.xml", 2,
       {"is not loaded: its label volume", "cut_1mm.nii.gz is refused: its compressed data end early: the gzip stream is cut short",
        "loaded: false"}, {}, {"atlas/cut.xml", "atlas/cut_1mm.nii.gz"}},
      {"an atlas whose label volume is missing", "-nogui -s la.zsc file=atlas/missing.xml", 2,
       {"missing_1mm.nii is refused: there is no such file", "loaded: false"}, {}, {"atlas/missing.xml"}},
      {"an atlas whose label volume is a folder", "-nogui -s la.zsc file=atlas/dir.xml", 2,
       {"dir_1mm.nii is refused:", "is not a regular file", "loaded: false"}, {}, {"atlas/dir.xml"}},
      {"an atlas whose label volume lacks the resolution suffix", "-nogui -s la.zsc file=atlas/nosuffix.xml", 2,
       {"is not loaded: no label volume it names (\"/labels.nii\") carries the resolution suffix \"1mm\"", "loaded: false"}, {},
       {"atlas/nosuffix.xml", "atlas/labels.nii"}},
      {"a name with a NUL in it", "-nogui -s nul.zsc", 2, {"holds a NUL character", "loaded: false"}, {}, {"atlas/good.xml"}},
      {"a save over a link to the user's file", "-nogui -s la.zsc file=atlas/good.xml save=atlas/victim.xml", 0,
       {"saved: true"}, {"ERROR"}, {"atlas/good.xml", "outside/victim.txt"}, [this] {
         EXPECT_FALSE(fs::is_symlink(work / "atlas/victim.xml"));
         EXPECT_NE(ReadAll(work / "atlas/victim.xml").find("<atlas"), std::string::npos);
       }},
      {"a save over a link to no file", "-nogui -s la.zsc file=atlas/good.xml save=atlas/dangling.xml", 0,
       {"saved: true"}, {"ERROR"}, {"atlas/good.xml"}, [this] {
         EXPECT_FALSE(fs::exists(work / "outside/made.xml"));
         EXPECT_FALSE(fs::is_symlink(work / "atlas/dangling.xml"));
         EXPECT_NE(ReadAll(work / "atlas/dangling.xml").find("<atlas"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> before;
    for (const std::string& f : c.unchanged) before[f] = ReadAll(work / f);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.out;
    for (const std::string& s : c.says) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    for (const std::string& s : c.never) EXPECT_EQ(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    for (const std::string& f : c.unchanged) EXPECT_EQ(ReadAll(work / f), before[f]) << f;
    if (c.after) c.after();
  }
}

}  // namespace
