// Data tables: columns by name/type/geometry, rows and row -1, read/write rows, cells,
// FindVal, the typed tab-separated file and plain CSV/TSV import and export.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "String_Matrix.h"
#include "float_Matrix.h"
#include "taMatrixPtr.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// The process id in the name keeps test processes that run at the same time off each other's
// files. Nothing is created here; the caller writes the path and removes it at its end.
taString TempPath(const char* name) {
  auto p = std::filesystem::temp_directory_path() / ("korvex_data_" + std::to_string(::getpid()) + "_" + name);
  return taString(p.string());
}

void WriteFile(const taString& path, const std::string& text) {
  // Binary mode keeps \n and \r\n byte for byte on any platform, which the line-ending and
  // line-number checks rely on. The stream closes when the function returns, so the text is on
  // disk before a reader opens it.
  std::ofstream os(path.chars(), std::ios::binary);
  os << text;
}

// a table with one column of each saved type and a 2-d float matrix column
void MakeMixed(DataTable& dt) {
  // The column order is part of what the tests expect: the header lines checked after a save and
  // an export list the columns in this order.
  dt.NewCol(taBase::VT_STRING, "name");
  dt.NewCol(taBase::VT_FLOAT, "f");
  dt.NewCol(taBase::VT_DOUBLE, "d");
  dt.NewCol(taBase::VT_INT, "i");
  dt.NewCol(taBase::VT_BYTE, "b");
  dt.NewCol(taBase::VT_VARIANT, "v");
  dt.NewColMatrix(taBase::VT_FLOAT, "act", 2, 3, 2);
  // Values that a careless text form loses: a fraction without an exact binary form, negative
  // zero, the smallest denormal and the largest float.
  const float fv[] = {0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(), 1.0f / 3.0f};
  const char* names[] = {"plain", "tab\there", "quote\"and\\slash", "new\nline", ""};
  for (int r = 0; r < 5; ++r) {
    dt.AddBlankRow();
    // Row -1 is the last row, here the one AddBlankRow has just added.
    dt.SetValAsString(names[r], "name", -1);
    dt.SetValAsFloat(fv[r], "f", -1);
    dt.SetValAsDouble(1.0 / (r + 3.0), "d", -1);
    dt.SetValAsInt(-7 * r, "i", -1);
    // The values run from 250 to 254, so they use the top of the byte range without wrapping past
    // 255.
    dt.SetVal(Variant(250 + r), "b", -1);
    // Even rows hold an int and odd rows a string, so the column's values differ in type from row
    // to row and a reload has to restore both kinds.
    dt.SetVal(r % 2 ? Variant("txt") : Variant(r), "v", -1);
    // In row 3 the largest float times 2 or more overflows, so element 0 stays finite and elements
    // 1 to 5 are infinity. Save and export have to carry infinity too.
    for (int k = 0; k < 6; ++k) dt.SetValAsFloatM(fv[r] * (k + 1) + r, "act", -1, k);
  }
}

}  // namespace

TEST(DataTable, ColumnsFindMakeReuseReshapeReplace) {
  DataTable dt;
  int idx = -1;
  // idx is an output that receives the column's position: 0 after this call, then 1 after the next
  // one, which is the value checked below.
  DataCol* a = dt.FindMakeColName("a", idx, taBase::VT_FLOAT);
  DataCol* m = dt.FindMakeColName("m", idx, taBase::VT_FLOAT, 2, 4, 5);
  ASSERT_TRUE(a && m);
  EXPECT_EQ(idx, 1);
  dt.AddRows(3);
  // Flat index 19 is the last of the 4 x 5 = 20 elements in a cell.
  dt.SetValAsFloatM(2.5f, "m", 1, 19);
  // same name, type and geometry: the very same column, values kept
  EXPECT_EQ(dt.FindMakeColName("m", idx, taBase::VT_FLOAT, 2, 4, 5), m);
  EXPECT_EQ(dt.GetValAsFloatM("m", 1, 19), 2.5f);
  EXPECT_EQ(dt.FindMakeCol("a"), a);
  // another geometry: reshaped in place, rows kept
  EXPECT_EQ(dt.FindMakeColName("m", idx, taBase::VT_FLOAT, 1, 6), m);
  EXPECT_EQ(m->cell_size(), 6);
  EXPECT_EQ(m->rows(), 3);
  EXPECT_EQ(idx, 1);
  // another type: a new column in the same place
  DataCol* s = dt.FindMakeColName("a", idx, taBase::VT_STRING);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(idx, 0);
  EXPECT_EQ(dt.data.FastEl(0), s);
  EXPECT_EQ(s->valtype, taBase::VT_STRING);
  EXPECT_EQ(s->rows(), 3);
  EXPECT_EQ(dt.cols(), 2);

  EXPECT_EQ(dt.FindColNameIdx("m"), 1);
  EXPECT_LT(dt.FindColNameIdx("zz"), 0);
  taMsgCapture cap;
  EXPECT_EQ(dt.FindColName("zz"), nullptr);
  EXPECT_EQ(cap.errors(), 0);
  // The second argument asks for an error when the name is not found; by default a failed lookup
  // is silent, as the count of 0 above shows.
  EXPECT_EQ(dt.FindColName("zz", true), nullptr);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Last().contains("zz"));
  // The Variant's type picks the lookup: a number is a column position, a string a column name.
  EXPECT_EQ(dt.GetColData(Variant(1)), m);
  EXPECT_EQ(dt.GetColData(Variant("m")), m);
}

TEST(DataTable, RowsLastRowAndReadWriteRows) {
  DataTable dt;
  dt.NewCol(taBase::VT_INT, "n");
  dt.NewCol(taBase::VT_STRING, "s");
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(dt.AddBlankRow(), r);
    // Adding a row also moves the write row to it, and SetData, which takes no row argument,
    // writes there.
    EXPECT_EQ(dt.wr_itr, r);
    dt.SetData(Variant(r * 10), "n");
  }
  EXPECT_EQ(dt.GetValAsInt("n", -1), 30);
  // Negative rows count back from the end: with 4 rows, -4 is row 0.
  EXPECT_EQ(dt.GetValAsInt(0, -4), 0);
  EXPECT_TRUE(dt.SetValAsString("last", "s", -1));
  EXPECT_EQ(dt.GetValAsString("s", 3), "last");
  EXPECT_TRUE(dt.ReadItem(2));
  EXPECT_EQ(dt.GetData("n").toInt(), 20);
  EXPECT_TRUE(dt.ReadItem(-1));
  EXPECT_EQ(dt.rd_itr, 3);
  // Row 4 is one past the last of 4 rows. The false result is what can end a reading loop, and no
  // error is expected for it.
  EXPECT_FALSE(dt.ReadItem(4));
  // For writing, 0 or more selects an existing row, while -1 appends one. That differs from
  // ReadItem and the cell calls, where -1 means the last existing row.
  EXPECT_TRUE(dt.WriteItem(0));
  dt.SetData(Variant(5), "n");
  EXPECT_EQ(dt.GetValAsInt("n", 0), 5);
  EXPECT_TRUE(dt.WriteItem(-1));   // a new row
  EXPECT_EQ(dt.rows, 5);
  dt.WriteClose();

  ASSERT_TRUE(dt.EnforceRows(2));
  EXPECT_EQ(dt.rows, 2);
  EXPECT_EQ(dt.data.FastEl(1)->rows(), 2);
  // Cutting to 2 rows leaves the values 5 and 10, so the last row now reads 10.
  EXPECT_EQ(dt.GetValAsInt("n", -1), 10);
  ASSERT_TRUE(dt.EnforceRows(6));
  EXPECT_EQ(dt.GetValAsInt("n", -1), 0);
  EXPECT_EQ(dt.GetValAsString("s", -1), "");
  // The arguments are the first row and a count. One row goes, 5 remain, and the 10 moves from row
  // 1 to row 0.
  ASSERT_TRUE(dt.RemoveRows(0, 1));
  EXPECT_EQ(dt.GetValAsInt("n", 0), 10);

  taMsgCapture cap;
  // With 5 rows the valid range is -5 to 4, so 5 and -6 both miss by one. Each of these five
  // refused calls reports exactly one error and leaves the row count as it was.
  EXPECT_FALSE(dt.GetVal("n", 5).isValid());
  EXPECT_FALSE(dt.SetVal(Variant(1), "n", -6));
  EXPECT_FALSE(dt.GetVal("nope", 0).isValid());
  EXPECT_FALSE(dt.SetValAsString("x1", "n", 0));   // not an int
  EXPECT_FALSE(dt.EnforceRows(-1));
  EXPECT_EQ(cap.errors(), 5);
  EXPECT_EQ(dt.rows, 5);

  dt.ResetData();
  EXPECT_EQ(dt.rows, 0);
  EXPECT_EQ(dt.cols(), 2);
  EXPECT_FALSE(dt.GetVal("n", -1).isValid());   // row -1 of an empty table
}

TEST(DataTable, FindValAndMatrixCells) {
  DataTable dt;
  dt.NewCol(taBase::VT_STRING, "key");
  dt.NewColMatrix(taBase::VT_FLOAT, "pat", 2, 2, 2);
  const char* keys[] = {"a", "b", "a", "c"};
  for (const char* k : keys) {
    dt.AddBlankRow();
    dt.SetVal(Variant(k), "key", -1);
  }
  EXPECT_EQ(dt.FindVal(Variant("a"), "key"), 0);
  // The third argument is the row to start from, so the match in row 0 is skipped and the one in
  // row 2 found.
  EXPECT_EQ(dt.FindVal(Variant("a"), "key", 1), 2);
  EXPECT_EQ(dt.FindVal(Variant("c"), 0, 0), 3);
  EXPECT_EQ(dt.FindVal(Variant("z"), "key"), -1);

  // a cell matrix writes through to the table, and stays valid as rows are added
  taMatrixPtr cell(dt.GetValAsMatrix("pat", -1));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->dims(), 2);
  EXPECT_EQ(cell->dim(1), 2);
  cell->SetFmVar(Variant(0.75f), 1, 1);
  // Position (1,1) of a [2,2] cell is flat element 1 + 1 * 2 = 3, as the first dimension runs
  // fastest.
  EXPECT_EQ(dt.GetValAsFloatM("pat", 3, 3), 0.75f);
  dt.AddRows(100);
  cell->SetFmVar(Variant(0.5f), 0, 0);
  EXPECT_EQ(dt.GetValAsFloatM("pat", 3, 0), 0.5f);
  EXPECT_EQ(dt.FindVal(Variant(0.5f), "pat"), 3);

  float_Matrix src;
  src.SetGeom(2, 2, 2);
  src.InitVals(9.0f);
  EXPECT_TRUE(dt.SetValAsMatrix(&src, "pat", 0));
  EXPECT_EQ(dt.GetValAsFloatM("pat", 0, 2), 9.0f);
  taMsgCapture cap;
  // A source of shape [3] does not match the column's [2,2] cells and is refused.
  src.SetGeom(1, 3);
  EXPECT_FALSE(dt.SetValAsMatrix(&src, "pat", 0));
  EXPECT_FALSE(dt.SetValAsFloatM(1.0f, "pat", 0, 4));   // cell element out of range
  EXPECT_EQ(cap.errors(), 2);
}

TEST(DataTable, ScriptCallsWithDefaults) {
  DataTable dt;
  dt.NewColMatrix(taBase::VT_FLOAT, "out", 1, 3);
  dt.AddRows(2);
  TypeDef* td = DataTable::StatTypeDef();
  MethodDef* set = td->FindMethodName("SetValAsFloatM");
  ASSERT_NE(set, nullptr);
  // The call goes through the type information, as a script's does: the method is found by name
  // and its arguments arrive as Variants in declaration order. Row -1 is row 1 of the two.
  set->Call(&dt, {Variant(1.0), Variant("out"), Variant(-1), Variant(2)});
  EXPECT_EQ(dt.GetValAsFloatM("out", 1, 2), 1.0f);
  MethodDef* rd = td->FindMethodName("ReadItem");
  ASSERT_NE(rd, nullptr);
  EXPECT_TRUE(rd->Call(&dt, {Variant(1)}).toBool());
  MethodDef* wi = td->FindMethodName("WriteItem");
  ASSERT_NE(wi, nullptr);
  wi->Call(&dt, {});   // default -1: a new row
  EXPECT_EQ(dt.rows, 3);
  taMatrixPtr keep;   // a Variant does not delete what it held: the holder frees the cell
  {
    Variant cell = td->FindMethodName("GetValAsMatrix")->Call(&dt, {Variant(0), Variant(1)});
    keep = cell.toMatrix();
    ASSERT_NE(cell.toMatrix(), nullptr);
    EXPECT_EQ(cell.toMatrix()->SafeElAsFloat_Flat(2), 1.0f);
  }
  // The number is pinned as well as the name, so reordering the enum's values fails here.
  const EnumDef* ed = td->FindEnumValName("VT_FLOAT");
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->enum_no, 2);
}

TEST(DataTable, SaveLoadRoundTripBitForBit) {
  DataTable dt;
  MakeMixed(dt);
  const taString path = TempPath("mixed.tsv");
  ASSERT_TRUE(dt.SaveData(path));
  EXPECT_FALSE(std::filesystem::exists((path + ".part").chars()));
  std::ifstream is(path.chars());
  std::string first;
  std::getline(is, first);
  // The mark before a name gives the column's type: $ string, % float, # double, | int, @ byte, &
  // Variant. The first field of a matrix column carries the number of dimensions and their sizes,
  // 2:3,2, and stands for element 0,0; the fields after it give their own position, first
  // dimension fastest. The test compares just this beginning of the line.
  const std::string want = "_H:\t$name\t%f\t#d\t|i\t@b\t&v\t%act[2:3,2]\t%act[1,0]\t%act[2,0]\t%act[0,1]";
  EXPECT_EQ(first.substr(0, want.size()), want);

  DataTable back;
  back.NewCol(taBase::VT_INT, "old");   // replaced by the file's columns
  ASSERT_TRUE(back.LoadData(path));
  ASSERT_EQ(back.cols(), dt.cols());
  ASSERT_EQ(back.rows, 5);
  for (int c = 0; c < dt.cols(); ++c) {
    DataCol* a = dt.data.FastEl(c);
    DataCol* b = back.data.FastEl(c);
    SCOPED_TRACE(a->name.chars());
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->valtype, b->valtype);
    EXPECT_EQ(a->cell_geom, b->cell_geom);
    ASSERT_EQ(a->ar->geom, b->ar->geom);
    for (int i = 0; i < a->ar->size; ++i) {
      if (a->valtype == taBase::VT_FLOAT) {
        float x = a->ar->SafeElAsFloat_Flat(i), y = b->ar->SafeElAsFloat_Flat(i);
        // The bytes are compared because == takes -0.0 and 0.0 as equal and would miss a lost
        // sign.
        EXPECT_EQ(0, std::memcmp(&x, &y, sizeof(float))) << i;
      } else if (a->valtype == taBase::VT_DOUBLE) {
        double x = a->ar->SafeElAsDouble_Flat(i), y = b->ar->SafeElAsDouble_Flat(i);
        EXPECT_EQ(0, std::memcmp(&x, &y, sizeof(double))) << i;
      } else {
        EXPECT_EQ(a->ar->SafeElAsStr_Flat(i), b->ar->SafeElAsStr_Flat(i)) << i;
      }
    }
  }
  // Comparing as text above cannot tell the string 2 from the number 2, so the types inside the
  // Variant column are checked separately.
  EXPECT_TRUE(back.GetVal("v", 1).isStringType());
  EXPECT_EQ(back.GetVal("v", 2).toInt(), 2);
  EXPECT_EQ(back.file_name, path);
  std::filesystem::remove(path.chars());
}

TEST(DataTable, MalformedFileReportsFileAndLineAndChangesNothing) {
  DataTable dt;
  MakeMixed(dt);
  // This text is the reference for an unchanged table. The same table goes through all the cases,
  // so a failed load has to leave columns and values alone.
  const taString good = dt.GetDataText();
  const std::string hdr = "_H:\t$s\t%x[1:2]\t%x[1]\n";
  struct Case { const char* what; std::string text; int line; } cases[] = {
      {"no header", "_D:\t\"a\"\t1\t2\n", 1},
      {"unknown mark", "_H:\t!s\n", 1},
      {"truncated matrix header", "_H:\t$s\t%x[1:2]\n", 1},
      {"bad geometry", "_H:\t%x[2:3]\n", 1},
      {"wrong element", "_H:\t%x[1:2]\t%x[0]\n", 1},
      {"short row", hdr + "_D:\t\"a\"\t1\n", 2},
      {"garbled number", hdr + "_D:\t\"a\"\t1\t2\n_D:\t\"b\"\t1.5\tx7\n", 3},
      {"unquoted text", hdr + "_D:\tabc\t1\t2\n", 2},
      {"stray line", hdr + "\n_D:\t\"a\"\t1\t2\nrubbish\n", 4},
      {"truncated file", good.str().substr(0, good.length() / 2), 0},
  };
  const taString path = TempPath("bad.tsv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.text);
    taMsgCapture cap;
    EXPECT_FALSE(dt.LoadData(path));
    // One failure gives one error, however much of the file is bad.
    ASSERT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains(path)) << cap.Last();
    if (c.line > 0) {
      EXPECT_TRUE(cap.Last().contains(path + ":" + taString(c.line) + ":")) << cap.Last();
    }
    EXPECT_EQ(dt.GetDataText(), good);
  }
  taMsgCapture cap;
  EXPECT_FALSE(dt.LoadData(TempPath("missing.tsv")));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(dt.GetDataText(), good);
  std::filesystem::remove(path.chars());
}

TEST(DataTable, ImportCsvAndTsvGuessesTypes) {
  const taString csv = TempPath("in.csv");
  // The text starts with a UTF-8 byte order mark, which must not become part of the first column's
  // name or the lookup of name below fails. A hex escape takes in all hex digits that follow it,
  // so a first column name starting with a digit or a to f would need a split string literal here.
  WriteFile(csv, "\xEF\xBB\xBFname,count,score,note\r\n"
                 "\"Smith, J\",3,0.5,\"said \"\"hi\"\"\"\r\n"
                 "Lee,,1e3,\"two\nlines\"\r\n"
                 "\n"
                 "Ng,-4,2,x\r\n");
  DataTable dt;
  ASSERT_TRUE(dt.LoadAnyData(csv));
  ASSERT_EQ(dt.cols(), 4);
  // The line break inside quotes does not end a row and the empty line does not make one, so there
  // are 3 rows.
  ASSERT_EQ(dt.rows, 3);
  EXPECT_EQ(dt.data.FastEl(0)->valtype, taBase::VT_STRING);
  // The empty count in the second row does not stop the column from being int; it reads as 0
  // below.
  EXPECT_EQ(dt.data.FastEl(1)->valtype, taBase::VT_INT);
  EXPECT_EQ(dt.data.FastEl(2)->valtype, taBase::VT_DOUBLE);
  EXPECT_EQ(dt.data.FastEl(3)->valtype, taBase::VT_STRING);
  EXPECT_EQ(dt.GetValAsString("name", 0), "Smith, J");
  EXPECT_EQ(dt.GetValAsString("note", 0), "said \"hi\"");
  EXPECT_EQ(dt.GetValAsString("note", 1), "two\nlines");
  EXPECT_EQ(dt.GetValAsInt("count", 1), 0);
  EXPECT_EQ(dt.GetValAsInt("count", -1), -4);
  EXPECT_EQ(dt.GetValAsDouble("score", 1), 1000.0);

  const taString tsv = TempPath("in.tsv");
  WriteFile(tsv, "1\t2.5\n3\tb\n");
  // Without a header line the columns get the names col_0, col_1 and the first line is data. The
  // second column holds 2.5 and b, so it becomes a string column.
  ASSERT_TRUE(dt.ImportData(tsv, false));
  ASSERT_EQ(dt.cols(), 2);
  EXPECT_EQ(dt.data.FastEl(0)->name, "col_0");
  EXPECT_EQ(dt.data.FastEl(1)->valtype, taBase::VT_STRING);
  EXPECT_EQ(dt.GetValAsInt(0, 1), 3);

  WriteFile(csv, "a,b\n1,2\n3\n");
  taMsgCapture cap;
  const taString before = dt.GetDataText();
  EXPECT_FALSE(dt.ImportData(csv));
  ASSERT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Last().contains(csv + ":3:")) << cap.Last();
  EXPECT_EQ(dt.GetDataText(), before);
  std::filesystem::remove(csv.chars());
  std::filesystem::remove(tsv.chars());
}

TEST(DataTable, ExportWritesPlainCsvAndTsvThatImportReadsBack) {
  DataTable dt;
  MakeMixed(dt);
  const taString csv = TempPath("out.csv");
  const taString tsv = TempPath("out.tsv");
  // The file's extension picks the delimiter: a comma for .csv, a tab for .tsv.
  ASSERT_TRUE(dt.ExportData(csv));
  ASSERT_TRUE(dt.ExportData(tsv));
  std::ifstream in(csv.chars(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bare names, matrix cells numbered in flat order; quotes only where a field needs them
  EXPECT_EQ(text.substr(0, text.find('\n')), "name,f,d,i,b,v,act_0,act_1,act_2,act_3,act_4,act_5");
  // Row 0 in full precision but short form: the float is written as 0.1, not with the extra digits
  // it shows as a double, and the double has the 16 digits it needs to read back exactly.
  EXPECT_NE(text.find("\nplain,0.1,0.3333333333333333,0,250,0,"), std::string::npos) << text;
  // A tab needs no quotes between commas; the same name in the .tsv file below does.
  EXPECT_NE(text.find("\ntab\there,-0,"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"quote\"\"and\\slash\","), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"new\nline\","), std::string::npos) << text;
  std::ifstream tin(tsv.chars(), std::ios::binary);
  std::string ttext((std::istreambuf_iterator<char>(tin)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ttext.substr(0, ttext.find('\n')), "name\tf\td\ti\tb\tv\tact_0\tact_1\tact_2\tact_3\tact_4\tact_5");
  EXPECT_NE(ttext.find("\n\"tab\there\"\t-0\t"), std::string::npos) << ttext;

  for (const taString& f : {csv, tsv}) {
    SCOPED_TRACE(f.chars());
    DataTable back;
    ASSERT_TRUE(back.ImportData(f));
    ASSERT_EQ(back.rows, dt.rows);
    // A table that starts without columns does not join the act fields into a matrix: six plain
    // columns and six act fields make 12.
    ASSERT_EQ(back.cols(), 12);
    for (int r = 0; r < dt.rows; ++r) {
      EXPECT_EQ(back.GetValAsString("name", r), dt.GetValAsString("name", r));
      // The import reads the float's short text as a double, and 0.1 as a double is not the same
      // number as 0.1f. Casting back to float gives the original value.
      EXPECT_EQ((float)back.GetValAsDouble("f", r), dt.GetValAsFloat("f", r));
      EXPECT_EQ(back.GetValAsDouble("d", r), dt.GetValAsDouble("d", r));
      EXPECT_EQ(back.GetValAsInt("i", r), dt.GetValAsInt("i", r));
      EXPECT_EQ(back.GetValAsInt("b", r), 250 + r);
      for (int k = 0; k < 6; ++k)
        EXPECT_EQ((float)back.GetValAsDouble("act_" + taString(k), r), dt.GetValAsFloatM("act", r, k));
    }
  }
  taMsgCapture cap;
  // The directory does not exist, so the file cannot be opened for writing; the export reports
  // that once and returns false.
  EXPECT_FALSE(dt.ExportData(TempPath("no_such_dir/x/out.csv")));
  EXPECT_EQ(cap.errors(), 1);
  std::filesystem::remove(csv.chars());
  std::filesystem::remove(tsv.chars());
}

TEST(DataTable, CopyClonesColumnsAndValues) {
  DataTable dt;
  MakeMixed(dt);
  DataTable cp;
  cp.Copy(dt);
  EXPECT_EQ(cp.GetDataText(), dt.GetDataText());
  // Writing to the copy must not show in the source, which proves that the two tables do not share
  // cell storage.
  cp.SetValAsFloatM(-1.0f, "act", 0, 0);
  EXPECT_NE(dt.GetValAsFloatM("act", 0, 0), -1.0f);
  // The cloned columns must name the copy as their table, not the one they were cloned from.
  EXPECT_EQ(cp.data.FastEl(0)->dataTable(), &cp);
}
