// The conversion tables of the Bp, Cs and So families for project files of the older
// generation, registered at start-up, and an old Bp project read through them.
#include <gtest/gtest.h>

#include <sstream>

#include "BpLayer.h"
#include "BpNetwork.h"
#include "BpProject.h"
#include "CalvetraRoot.h"
#include "DumpFile.h"
#include "DumpFileCvt.h"
#include "DumpFileCvtList.h"
#include "FamilyFileCvt.h"
#include "InitProcRegistrar.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// Flattens a table into plain pairs in stored order, so that a comparison covers the order as well
// as the contents.
std::vector<std::pair<std::string, std::string>> Pairs(const DumpFileCvt* c) {
  std::vector<std::pair<std::string, std::string>> v;
  for (int i = 0; i < c->repl_strs.size; ++i)
    v.push_back({c->repl_strs.FastEl(i).name.chars(), c->repl_strs.FastEl(i).value.toString().chars()});
  return v;
}

}  // namespace

TEST(FamilyFileCvt, StartUpRegistersOneTablePerFamilyInOrder) {
  InitProcRegistrar::CallAll();
  InitProcRegistrar::CallAll();   // a second start-up adds nothing
  DumpFileCvtList& cvts = taMisc::file_converters();
  struct Case { const char* fam; const char* key; int n; };
  for (const Case& c : {Case{"Bp", "BpUnit", 17}, Case{"Cs", "CsUnit", 17}, Case{"So", "SoUnit", 16}}) {
    SCOPED_TRACE(c.fam);
    int found = 0;
    // Counts entries by hand because FindFamily hands back a single table and would hide a second
    // one registered for the same family.
    for (int i = 0; i < cvts.size; ++i) found += cvts.FastEl(i)->proj_type_base == c.fam;
    EXPECT_EQ(found, 1);
    DumpFileCvt* cvt = cvts.FindFamily(c.fam);
    ASSERT_NE(cvt, nullptr);
    EXPECT_EQ(cvt->key_srch_str, taString(c.key));
    // So has one pair fewer than the other two because it has no Layer pair; its later pairs
    // therefore sit one place earlier, with WinView_Group at index 8, where Bp and Cs have Layer.
    EXPECT_EQ(cvt->repl_strs.size, c.n);
  }
  const std::vector<std::pair<std::string, std::string>> bp = {
      {"_MGroup", "_Group"}, {"Project", "V3BpProject"}, {"V3BpProject_Group", "Project_Group"},
      {"V3BpProjection", "Projection"}, {"BpPrjn_Group", "Projection_Group"}, {"Network", "BpNetwork"},
      {"BpNetwork_Group", "Network_Group"}, {"BpWiz", "BpWizard"}, {"Layer", "BpLayer"},
      {"WinView_Group", "taBase_Group"}, {"ProjViewState_List", "taBase_List"}, {"NetView", "taNBase"},
      {"DataTable", "taNBase"}, {"EnviroView", "taNBase"}, {"Xform", "taBase"}, {"ImageEnv", "ScriptEnv"},
      {"unique/w=", "unique"}};
  // Order is part of the check, since a later pair can work on the result of an earlier one:
  // BpPrjn_MGroup first becomes BpPrjn_Group through the _MGroup pair, and the fifth pair then
  // makes it Projection_Group.
  EXPECT_EQ(Pairs(cvts.FindFamily("Bp")), bp);
  auto so = Pairs(cvts.FindFamily("So"));
  EXPECT_EQ(so[5], (std::pair<std::string, std::string>{"Network", "SoNetwork"}));
  EXPECT_EQ(so[8], (std::pair<std::string, std::string>{"WinView_Group", "taBase_Group"}));
  for (auto& p : so) EXPECT_NE(p.first, "Layer");
  EXPECT_EQ(Pairs(cvts.FindFamily("Cs"))[8], (std::pair<std::string, std::string>{"Layer", "CsLayer"}));
}

TEST(FamilyFileCvt, PairsReplaceWholeTypeNamesOnly) {
  // Builds the table directly, so this test does not depend on the start-up registration.
  DumpFileCvt* c = MakeFamilyFileCvt("Bp", true);
  taBase::Ref(c);
  struct Case { const char* in; const char* out; } cases[] = {
      {"Project", "V3BpProject"},
      {"Project_MGroup", "Project_Group"},
      {"Projection", "Projection"},
      {"BpPrjn_MGroup", "Projection_Group"},
      {"Network", "BpNetwork"},
      {"Network_MGroup", "Network_Group"},
      {"BpWiz", "BpWizard"},
      {"Layer", "BpLayer"},
      {"DataTable", "taNBase"},
      // names of this generation (earlier versions of it convert too) are left alone
      {"BpNetwork", "BpNetwork"},
      {"BpWizard", "BpWizard"},
      {"BpLayer", "BpLayer"},
      {"LayerSpec", "LayerSpec"},
      {"DataTableCols", "DataTableCols"},
  };
  for (const Case& k : cases) {
    // The name is set between a space and a semicolon, so it stands as a whole word, as it would
    // in a file.
    taString t = taString("x = ") + k.in + ";";
    // Apply changes the string in place, which is why each case builds a new one.
    c->Apply(t);
    EXPECT_EQ(t, taString("x = ") + k.out + ";") << k.in;
  }
  taBase::unRefDone(c);
}

TEST(FamilyFileCvt, OldBpProjectLoadsWithItsTypesReplacedAndItsNamesKept) {
  // The tables have to be registered before the load, and this test may run alone; repeating the
  // call after another test adds nothing.
  InitProcRegistrar::CallAll();
  // no version line: a file of the older generation
  const char* old_file =
      "Project \"Network Project\" {\n"
      "  name = \"Network Project\";\n"
      "  networks = Network_MGroup {\n"
      "    [1];\n"
      "    Network \"Layer Network\" {\n"
      "      name = \"Layer Network\";\n"
      "      layers = Layer_MGroup {\n"
      "        [2];\n"
      "        Layer \"Input Layer\" { name = \"Input Layer\"; layer_type = INPUT; };\n"
      "        Layer \"Output Layer\" { name = \"Output Layer\"; layer_type = TARGET; };\n"
      "      };\n"
      "    };\n"
      "  };\n"
      "  desc = \"a Project of a Network with BpUnit Layers\";\n"
      "};\n";
  // The root exists before the load and is released after the loaded project.
  CalvetraRoot* root = new CalvetraRoot;
  taBase::Ref(root);
  taMsgCapture cap;
  std::istringstream in(old_file);
  taBase* obj = DumpFile::LoadNew(in, "old.proj");
  ASSERT_NE(obj, nullptr) << cap.Last();
  taBase::Ref(obj);
  auto* prj = dynamic_cast<BpProject*>(obj);
  // The table turns Project into V3BpProject, so this cast also accepts a class derived from
  // BpProject.
  ASSERT_NE(prj, nullptr) << obj->GetTypeDef()->name;
  EXPECT_EQ(prj->name, taString("Network Project"));
  // Project, Network and Layer inside quoted text stay as written, although the same words are
  // replaced where they name types. This string also holds the file's only BpUnit, the key the Bp
  // table is registered with.
  EXPECT_EQ(prj->desc, taString("a Project of a Network with BpUnit Layers"));
  ASSERT_EQ(prj->networks.leaves, 1);
  Network* net = prj->networks.Leaf(0);
  // The file says plain Network and Layer; finding the Bp types here and for the layer below shows
  // that the replacement took effect at each level of nesting.
  EXPECT_TRUE(net->InheritsFrom(BpNetwork::StatTypeDef()));
  EXPECT_EQ(net->name, taString("Layer Network"));
  ASSERT_EQ(net->layers.leaves, 2);
  EXPECT_TRUE(net->layers.Leaf(0)->InheritsFrom(BpLayer::StatTypeDef()));
  EXPECT_EQ(net->layers.Leaf(1)->name, taString("Output Layer"));
  EXPECT_EQ(net->layers.Leaf(1)->layer_type, Layer::TARGET);
  taBase::unRefDone(obj);
  taBase::unRefDone(root);
}
