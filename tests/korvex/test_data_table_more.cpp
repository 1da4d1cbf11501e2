// Data tables in the dump format: a table with scalar, text and matrix columns survives
// SaveAs / Load (and the stream forms) bit for bit.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

namespace {

// The process id in the name keeps test processes that run at the same time from writing to each
// other's file.
taString TempPath(const char* name) {
  auto p = std::filesystem::temp_directory_path() / ("korvex_dtmore_" + std::to_string(::getpid()) + "_" + name);
  return taString(p.string());
}

// Values that a careless text form loses: 0.1f has no exact binary form, -0.0f equals 0.0f under
// ==, NaN equals nothing, and 1e-45f is subnormal.
const float kFloats[] = {0.1f, 1e-30f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 1e-45f};
const double kDoubles[] = {0.1, -0.0, 1e-300, std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::infinity(), 1.0 / 3.0};
// Quotes, line ends, backslashes, semicolons and braces also have a meaning in the dump text
// itself, so they must come back as plain characters; the last entry is the empty string.
const char* kTexts[] = {"plain", "say \"hi\"", "tab\there", "new\nline\r\n", "back\\slash; {brace}", ""};
// Must match the length of the three arrays above, which MakeTable indexes by row and by a
// remainder of kRows.
constexpr int kRows = 6;

// Row -1 means the last row, so the setters in the loop fill the row that AddBlankRow has just
// added.
void MakeTable(DataTable& dt) {
  dt.name = "mixed";
  dt.desc = "a \"mixed\" table";
  dt.NewCol(taBase::VT_FLOAT, "f");
  dt.NewCol(taBase::VT_DOUBLE, "d");
  dt.NewCol(taBase::VT_INT, "i")->desc = "counts";
  dt.NewCol(taBase::VT_STRING, "s");
  dt.NewColMatrix(taBase::VT_FLOAT, "act", 2, 3, 2);
  dt.NewColMatrix(taBase::VT_STRING, "words", 2, 2, 2);
  for (int r = 0; r < kRows; ++r) {
    dt.AddBlankRow();
    dt.SetValAsFloat(kFloats[r], "f", -1);
    dt.SetValAsDouble(kDoubles[r], "d", -1);
    // Row 0 holds the smallest int, which has no positive counterpart; the rows after it hold -7,
    // -14 and so on down to -35.
    dt.SetValAsInt(r == 0 ? std::numeric_limits<int>::min() : -7 * r, "i", -1);
    dt.SetValAsString(kTexts[r], "s", -1);
    // The flat index k covers the 2x3 cell. The start shifts by one per row, so row 4 takes
    // entries 4, 5, 0, 1, 2, 3 and the special values land in different cells.
    for (int k = 0; k < 6; ++k) dt.SetValAsFloatM(kFloats[(r + k) % kRows], "act", -1, k);
    for (int k = 0; k < 4; ++k) dt.SetValAsStringM(kTexts[(r + k) % kRows], "words", -1, k);
  }
}

// every column, its description and every cell equal, floats and doubles compared by bits
void ExpectSameTable(const DataTable& a, const DataTable& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.desc, b.desc);
  // The loops below index b by a's counts, so a mismatch has to end the comparison here. ASSERT
  // leaves only this helper, and the calling test goes on.
  ASSERT_EQ(a.rows, b.rows);
  ASSERT_EQ(a.cols(), b.cols());
  for (int c = 0; c < a.cols(); ++c) {
    const DataCol* x = a.data.FastEl(c);
    const DataCol* y = b.data.FastEl(c);
    SCOPED_TRACE(x->name.chars());
    EXPECT_EQ(x->name, y->name);
    EXPECT_EQ(x->desc, y->desc);
    EXPECT_EQ(x->valtype, y->valtype);
    EXPECT_EQ(x->is_matrix, y->is_matrix);
    EXPECT_EQ(x->cell_geom, y->cell_geom);
    ASSERT_TRUE(y->ar != nullptr);
    // The values must belong to the loaded column itself, as later changes to the table go through
    // that owner.
    EXPECT_EQ(y->ar->GetOwner(), y);
    EXPECT_EQ(y->ar->GetTypeDef(), x->ar->GetTypeDef());
    // The geometry includes the rows as its last dimension, so equal shapes make the flat index
    // below valid for both matrices.
    ASSERT_EQ(x->ar->geom, y->ar->geom);
    for (int i = 0; i < x->ar->size; ++i) {
      if (x->valtype == taBase::VT_FLOAT) {
        float p = x->ar->SafeElAsFloat_Flat(i), q = y->ar->SafeElAsFloat_Flat(i);
        // Comparing with == would fail on NaN and would let -0.0 pass for 0.0; the bytes tell both
        // apart.
        EXPECT_EQ(0, std::memcmp(&p, &q, sizeof(float))) << "cell " << i << ": " << p << " vs " << q;
      } else if (x->valtype == taBase::VT_DOUBLE) {
        double p = x->ar->SafeElAsDouble_Flat(i), q = y->ar->SafeElAsDouble_Flat(i);
        EXPECT_EQ(0, std::memcmp(&p, &q, sizeof(double))) << "cell " << i << ": " << p << " vs " << q;
      } else {
        EXPECT_EQ(x->ar->SafeElAsStr_Flat(i), y->ar->SafeElAsStr_Flat(i)) << "cell " << i;
      }
    }
  }
}

}  // namespace

TEST(DataTableDump, FileRoundTripIsBitForBit) {
  DataTable dt;
  MakeTable(dt);
  const taString path = TempPath("mixed.dtbl");
  taMsgCapture cap;
  ASSERT_TRUE(dt.SaveAs(path));
  EXPECT_EQ(cap.errors() + cap.warnings(), 0) << cap.Last();

  // loaded over a table of another shape: the file's columns and rows replace it
  DataTable back;
  back.NewCol(taBase::VT_INT, "old");
  // Shares its name with a saved column but has another type and shape, so keeping the old column
  // by name would show up in the comparison.
  back.NewColMatrix(taBase::VT_DOUBLE, "act", 1, 9);
  back.AddRows(10);
  ASSERT_TRUE(back.Load(path));
  EXPECT_EQ(cap.errors() + cap.warnings(), 0) << cap.Last();
  ExpectSameTable(dt, back);
  EXPECT_EQ(back.file_name, path);
  // the loaded table works as a table: rows can be added to every column
  EXPECT_EQ(back.AddBlankRow(), kRows);
  EXPECT_EQ(back.GetValAsMatrix("act", -1)->size, 6);   // the held slice goes with the statement
  std::filesystem::remove(path.chars());
}

TEST(DataTableDump, StreamRoundTripAndSavedTwiceIsTheSameText) {
  DataTable dt;
  MakeTable(dt);
  std::ostringstream os;
  ASSERT_TRUE(dt.Save_strm(os));
  DataTable back;
  std::istringstream is(os.str());
  taMsgCapture cap;
  ASSERT_TRUE(back.Load_strm(is, "table.dtbl"));
  EXPECT_EQ(cap.errors() + cap.warnings(), 0) << cap.Last();
  ExpectSameTable(dt, back);
  std::ostringstream os2;
  ASSERT_TRUE(back.Save_strm(os2));
  // Comparing the two texts also covers saved members that ExpectSameTable does not look at.
  EXPECT_EQ(os.str(), os2.str());

  // an empty table with columns keeps its columns
  DataTable empty;
  empty.NewColMatrix(taBase::VT_INT, "m", 3, 2, 1, 2);
  std::ostringstream es;
  ASSERT_TRUE(empty.Save_strm(es));
  DataTable eb;
  // Starts with six rows and other columns, so the load has to remove them to match the empty
  // table.
  MakeTable(eb);
  std::istringstream eis(es.str());
  ASSERT_TRUE(eb.Load_strm(eis, "empty.dtbl"));
  ExpectSameTable(empty, eb);
}

TEST(DataTableDump, ValuesThatDoNotFitTheirColumnAreReportedAndMadeToFit) {
  DataTable dt;
  dt.NewColMatrix(taBase::VT_FLOAT, "act", 2, 3, 2);
  dt.NewCol(taBase::VT_INT, "i");
  dt.AddRows(2);
  // The 5 in row 1 is a marker: it is still there if the load kept the column's values, and reads
  // 0 if they were replaced by blank ones.
  dt.SetValAsInt(5, "i", 1);
  std::ostringstream os;
  ASSERT_TRUE(dt.Save_strm(os));
  const taString good(os.str());
  struct Case { const char* what; const char* from; const char* to; const char* msg; int i_row1; };
  // Each case edits one spot of a good dump. In the second, [2,3,2] has the same 12 values as
  // [3,2,2], so a check of the count alone would miss it.
  const Case cases[] = {
      {"table claims more rows", "rows = 2;", "rows = 3;", "holds 2 rows, the table 3", 5},
      {"cells of another shape", "[3,2,2] 0", "[2,3,2] 0", "holds values of shape [2,3,2]", 5},
      {"values of another type", "ar = int_Matrix", "ar = String_Matrix", "holds no values of its type int", 0},
      {"no values at all", "ar = int_Matrix {\n        name = \"\";\n        matrix_data = \"[2] 0 5\";\n      };",
       "ar = NULL;", "holds no values of its type int", 0},
      {"a reference for owned values", "ar = int_Matrix {\n        name = \"\";\n        matrix_data = \"[2] 0 5\";\n      };",
       "ar = &\".data[0].ar\";", "owns its object and takes no reference", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    taString bad = good;
    // Without this a changed save format would leave the text unedited, and the case would load a
    // good table.
    ASSERT_TRUE(bad.contains(c.from)) << good;
    bad.gsub(c.from, c.to);
    DataTable back;
    taMsgCapture cap;
    std::istringstream is(bad.str());
    back.Load_strm(is, "bad.dtbl");
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    ASSERT_EQ(back.cols(), 2);
    for (int col = 0; col < back.cols(); ++col) {
      const DataCol* dc = back.data.FastEl(col);
      // Whatever was wrong in the text, the columns must agree with the table's row count and with
      // their own type and cell size. This also needs a matrix in ar after the text said NULL.
      EXPECT_EQ(dc->rows(), back.rows) << dc->name;
      EXPECT_EQ(dc->ar->GetDataValType(), dc->valtype) << dc->name;
      EXPECT_EQ(dc->ar->FrameSize(), dc->cell_size()) << dc->name;
    }
    EXPECT_EQ(back.GetValAsInt("i", 1), c.i_row1);
  }
}
