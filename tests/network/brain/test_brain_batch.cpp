// Brain views, atlases and volumes in batch runs of the built program: a project saved with a
// brain view runs where no standard volume is installed, the volume a user chose is saved
// with the view, an atlas or volume refused for where its path leads fails the run, and a
// gzipped volume whose trailer is missing is refused. Each row: its message, its exit code,
// and the files it read left as they were.
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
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
  void SetUp() override {
    LauncherFixture::SetUp();
    fs::create_directories(work / "atlas");
    fs::create_directories(work / "outside");
    const std::vector<std::int16_t> vals(4 * 4 * 2, 300);
    brain_test::WriteNifti(QString::fromStdString((work / "own.nii").string()), 4, 4, 2, DT_INT16, vals);
    brain_test::WriteNifti(QString::fromStdString((work / "outside/far_1mm.nii").string()), 4, 4, 2, DT_INT16, vals);
    // a gzipped copy whose trailer is cut short (its length, the last 4 bytes)
    const std::string raw = ReadAll(work / "own.nii");
    gzFile gz = gzopen((work / "cut.nii.gz").c_str(), "wb");
    gzwrite(gz, raw.data(), unsigned(raw.size()));
    gzclose(gz);
    std::string z = ReadAll(work / "cut.nii.gz");
    z.resize(z.size() - 4);
    Write(work / "cut.nii.gz", z);
    // an atlas whose label volume lies outside its folder
    brain_test::WriteText(QString::fromStdString((work / "atlas/planted.xml").string()),
                          brain_test::AtlasXml("Planted", {"/../outside/far_1mm.nii"}, {{"A/B/C/D/E", 1, "#ff0000", 0, 0, 0}}));
    // a label volume that is a link out of its atlas folder
    fs::create_symlink(work / "outside/far_1mm.nii", work / "atlas/link_1mm.nii");
    brain_test::WriteText(QString::fromStdString((work / "atlas/linked.xml").string()),
                          brain_test::AtlasXml("Linked", {"/link_1mm.nii"}, {{"A/B/C/D/E", 1, "#ff0000", 0, 0, 0}}));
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
  struct Case {
    const char* what;
    std::string args;
    int code;
    std::vector<std::string> says;      // each in the output
    std::vector<std::string> never;     // none in the output
    std::vector<std::string> unchanged; // files read, as they were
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
  }
}

}  // namespace
