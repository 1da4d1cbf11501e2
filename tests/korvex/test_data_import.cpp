// Plain CSV/TSV import into a table that has columns: the table's own export reads back as it
// was (matrix cells into their matrix column, values as the columns' types), and a table that
// a program uses keeps its columns: a file that does not fit them is refused, the table as it was.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "Program.h"
#include "ProgVar.h"
#include "UserDataItem.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taProject.h"
#include "taRootBase.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

taString TempPath(const char* name) {
  auto p = std::filesystem::temp_directory_path() / ("korvex_import_" + std::to_string(::getpid()) + "_" + name);
  return taString(p.string());
}

void WriteFile(const taString& path, const std::string& text) {
  std::ofstream os(path.chars(), std::ios::binary);
  os << text;
}

std::string Dump(DataTable* dt) {
  std::ostringstream os;
  dt->Save_strm(os);
  return os.str();
}

// a project whose input table is laid out as the standard one: Name, Input [5,2], Output [5,2]
struct ImportFixture : ::testing::Test {
  taRootBase* root = nullptr;
  taProject* prj = nullptr;
  DataTable* dt = nullptr;
  taBase* prev_root = tabMisc::root;
  std::vector<taString> files;
  void SetUp() override {
    root = new taRootBase;
    taBase::Ref(root);
    tabMisc::root = root;
    prj = static_cast<taProject*>(root->projects.New(1, taProject::StatTypeDef()));
    prj->SetName("P");
    dt = prj->GetNewInputDataTable("StdInputData");
    dt->NewCol(taBase::VT_STRING, "Name")->desc = "the pattern's name";
    dt->NewColMatrix(taBase::VT_FLOAT, "Input", 2, 5, 2)->SetUserData("IMAGE", true);
    dt->NewColMatrix(taBase::VT_FLOAT, "Output", 2, 5, 2);
    const float odd[] = {0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(), 1.0f / 3.0f, 1.0f};
    for (int r = 0; r < 4; ++r) {
      dt->AddBlankRow();
      dt->SetValAsString(r == 1 ? "a, \"quoted\" name" : "p" + taString(r), "Name", -1);
      for (int k = 0; k < 10; ++k) {
        dt->SetValAsFloatM(odd[(r + k) % 6] * (k + 1), "Input", -1, k);
        dt->SetValAsFloatM((float)((r * 10 + k) % 3 == 0), "Output", -1, k);
      }
    }
  }
  void TearDown() override {
    for (const taString& f : files) std::filesystem::remove(f.chars());
    tabMisc::root = prev_root;
    taBase::unRefDone(root);
  }
  taString File(const char* name, const std::string& text) {
    const taString f = TempPath(name);
    WriteFile(f, text);
    files.push_back(f);
    return f;
  }
  // a program variable holds the table, as the standard programs' input_data does
  void UseInProgram() {
    Program* prog = prj->GetNewProgram("LeabraTrain");
    ProgVar* v = prog->vars.New(1, nullptr, "input_data");
    v->SetObjectType(DataTable::StatTypeDef());
    v->SetObject(dt);
  }
  // a header line of the table's fields, Input and Output named as given
  static std::string Header(const char* cell_fmt, int n_in = 10, char delim = '\t') {
    std::string h = "Name";
    char buf[64];
    for (const char* col : {"Input", "Output"})
      for (int k = 0; k < (col[0] == 'I' ? n_in : 10); ++k) {
        snprintf(buf, sizeof buf, cell_fmt, col, k);
        h.append(1, delim).append(buf);
      }
    return h + "\n";
  }
};

}  // namespace

TEST_F(ImportFixture, TheTablesOwnExportReadsBackAsItWas) {
  const std::string before = Dump(dt);
  for (bool in_use : {false, true}) {
    if (in_use) UseInProgram();
    for (const char* name : {"round.csv", "round.tsv"}) {
      SCOPED_TRACE(std::string(name) + (in_use ? " in use" : ""));
      const taString f = TempPath(name);
      files.push_back(f);
      ASSERT_TRUE(dt->ExportData(f));
      taMsgCapture cap;
      ASSERT_TRUE(dt->ImportData(f));
      EXPECT_EQ(cap.msgs.size(), 0u) << cap.Last();
      EXPECT_EQ(Dump(dt), before);   // columns, types, shapes, descriptions, settings and values
      ASSERT_TRUE(dt->LoadAnyData(f));
      EXPECT_EQ(Dump(dt), before);
    }
  }
}

TEST_F(ImportFixture, MatrixCellsByEitherNameInAnyOrderGoIntoTheirColumn) {
  // Col[i] names, the columns in another order than the table's and one field beyond them
  const std::string text = std::string("Extra\t").append(Header("%s[%d]"));
  std::string row("x\tnm");
  for (int k = 0; k < 20; ++k) row.append("\t").append(std::to_string(k % 2)).append(k == 3 ? ".5" : "");
  const taString f = File("brackets.tsv", text + row + "\n");
  ASSERT_TRUE(dt->ImportData(f));
  ASSERT_EQ(dt->rows, 1);
  ASSERT_EQ(dt->cols(), 4);
  EXPECT_EQ(dt->data.FastEl(0)->name, "Extra");
  DataCol* in = dt->FindColName("Input");
  ASSERT_NE(in, nullptr);
  EXPECT_TRUE(in->is_matrix);
  EXPECT_EQ(in->cell_geom.ToString(), "[5,2]");
  EXPECT_EQ(in->valtype, taBase::VT_FLOAT);
  EXPECT_EQ(dt->GetValAsFloatM("Input", 0, 3), 1.5f);
  EXPECT_EQ(dt->GetValAsFloatM("Output", 0, 9), 1.0f);
  EXPECT_TRUE(dt->FindColName("Input")->GetUserDataAsBool("IMAGE"));
  EXPECT_EQ(dt->GetValAsString("Name", 0), "nm");
}

TEST_F(ImportFixture, ATableNoProgramUsesTakesTheFilesColumns) {
  // 2 of Input's 10 cells: they stay columns of their own, as in a table without columns
  const taString f = File("narrow.tsv", "Input_0\tName\tInput_1\n1\t2\t3\n");
  taMsgCapture cap;
  ASSERT_TRUE(dt->ImportData(f));
  EXPECT_EQ(cap.msgs.size(), 0u);
  ASSERT_EQ(dt->cols(), 3);
  EXPECT_FALSE(dt->FindColName("Input"));
  EXPECT_EQ(dt->FindColName("Input_1")->valtype, taBase::VT_INT);
  // Name kept its type (String) and description: the number 2 reads as its text
  EXPECT_EQ(dt->FindColName("Name")->valtype, taBase::VT_STRING);
  EXPECT_EQ(dt->FindColName("Name")->desc, "the pattern's name");
  EXPECT_EQ(dt->GetValAsString("Name", 0), "2");

  // all of a matrix column's cells, one of them a word: the fields are columns of their own
  std::string head, row;
  for (int k = 0; k < 10; ++k) {
    head.append(k ? "\t" : "").append("Output[").append(std::to_string(k)).append("]");
    row.append(k ? "\t" : "").append(k == 3 ? "x" : "1");
  }
  dt->NewColMatrix(taBase::VT_FLOAT, "Output", 2, 5, 2);
  ASSERT_TRUE(dt->ImportData(File("word.tsv", head + "\n" + row + "\n")));
  ASSERT_EQ(dt->cols(), 10);
  EXPECT_EQ(dt->FindColName("Output[3]")->valtype, taBase::VT_STRING);
  EXPECT_EQ(dt->FindColName("Output[9]")->valtype, taBase::VT_INT);
}

TEST_F(ImportFixture, AFileThatDoesNotFitATableInUseIsRefusedAndTheTableStays) {
  UseInProgram();
  const std::string before = Dump(dt);
  std::string row20;
  for (int k = 0; k < 20; ++k) row20.append("\t").append(std::to_string(k % 2));
  std::string row18;
  for (int k = 0; k < 18; ++k) row18 += "\t1";
  struct Case {
    const char* what;
    std::string text;
    bool headers;
    std::vector<const char*> says;   // pieces of the one error
  } cases[] = {
      {"Input of 8 cells", Header("%s_%d", 8) + std::string("a").append(row18) + "\n", true,
       {"the file has 8 fields for Input (float, Input_0 ... Input_9)"}},
      {"no Name", Header("%s_%d").substr(5) + row20.substr(1) + "\n", true, {"no field Name"}},
      {"a field more", std::string("Group\t").append(Header("%s_%d")) + "g\ta" + row20 + "\n", true, {"no column takes the file's Group"}},
      {"a word in a number column", Header("%s_%d") + "a" + row20 + "\nb\tone" + row20.substr(2).append("\n"), true,
       {"line 3, field Input_0: \"one\" is not a float value for column Input"}},
      {"no names, too few fields", std::string("a").append(row18) + "\n", false, {"the file's rows have 19 fields, its columns take 21"}},
      {"a table of other columns altogether", "x\ty\n1\t2\n", true,
       {"no field Name; no fields for Input (float, Input_0 ... Input_9); no fields for Output", "no column takes the file's x, y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const taString f = File("misfit.tsv", c.text);
    taMsgCapture cap;
    EXPECT_FALSE(dt->ImportData(f, c.headers));
    ASSERT_EQ(cap.errors(), 1);
    const taString msg = cap.Last(2);
    EXPECT_TRUE(msg.contains("the table StdInputData is used by program LeabraTrain (variable input_data)")) << msg;
    for (const char* piece : c.says) EXPECT_TRUE(msg.contains(piece)) << msg;
    EXPECT_TRUE(msg.contains("nothing was imported")) << msg;
    EXPECT_EQ(Dump(dt), before);
  }
  // without names, a row of exactly the table's fields fills them in order
  std::string csv("n0");
  for (int k = 0; k < 20; ++k) csv.append(",").append(std::to_string(k));
  const taString f = File("bare.csv", csv + "\n");
  ASSERT_TRUE(dt->ImportData(f, false));
  ASSERT_EQ(dt->rows, 1);
  EXPECT_EQ(dt->GetValAsString("Name", 0), "n0");
  EXPECT_EQ(dt->GetValAsFloatM("Output", 0, 9), 19.0f);
  // a typed file of other columns is refused the same way
  DataTable other;
  other.NewCol(taBase::VT_FLOAT, "x");
  other.AddRows(1);
  const std::string kept = Dump(dt);
  taMsgCapture cap;
  EXPECT_FALSE(dt->SetDataText(other.GetDataText()));
  ASSERT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Last(2).contains("no column Name")) << cap.Last(2);
  EXPECT_EQ(Dump(dt), kept);
}
