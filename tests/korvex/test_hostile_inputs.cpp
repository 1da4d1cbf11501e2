// Files and scripts made to break the toolkit: nesting past any real file, type confusion in
// groups, sizes that do not fit, a table whose row count disagrees with its columns, saves
// that fail, and interrupts. Each is refused with a report and the process goes on.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "DataTable_Group.h"
#include "DumpFile.h"
#include "Program.h"
#include "Program_Group.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taGroup.h"
#include "taInterrupt.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

taString SaveText(taBase* obj) {
  std::ostringstream os;
  EXPECT_TRUE(obj->Save_strm(os));
  return taString(os.str());
}

taString Sub(taString s, const taString& pat, const taString& with) { return s.repl(pat, with); }

taString Repeat(const char* s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return taString(r);
}

// ((1+1+...)+1+...)+...: each level adds a chain on top of the one inside
taString Nested(int levels) {
  taString t = "1";
  for (int i = 0; i < levels; ++i) t = "(" + t + Repeat("+1", 20) + ")";
  return t;
}

// a script that must run through (ok) or stop with msg in its error
struct ScriptCase {
  const char* what;
  const char* text;
  bool ok;
  const char* msg;
};
void ExpectScript(const ScriptCase& c, ZscStandaloneHost& host) {
  ZscScript s;
  taMsgCapture cap;
  ASSERT_TRUE(s.Compile(c.text, &host)) << cap.Last();
  EXPECT_EQ(s.Run(), c.ok ? ZscScript::RUN_OK : ZscScript::RUN_ERROR) << s.error_msg();
  if (!c.ok) {
    EXPECT_TRUE(s.error_msg().contains(c.msg)) << s.error_msg();
  }
}

// a larger limit than the tests need, far below this machine's memory
struct MemLimit {
  int prev = taMisc::max_alloc_mb;
  explicit MemLimit(int mb) { taMisc::max_alloc_mb = mb; }
  ~MemLimit() { taMisc::max_alloc_mb = prev; }
};

}  // namespace

TEST(HostileDump, NestingPastTheLimitIsReportedAndLoadsNothing) {
  // 40,000 nested records: the recursive parse would overflow the stack
  taString text = Repeat("taList_impl {\n", 40000) + Repeat("};\n", 40000);
  DataTable dt;
  dt.name = "keep";
  taMsgCapture cap;
  std::istringstream is(text.str());
  EXPECT_FALSE(dt.Load_strm(is, "deep.dump"));
  EXPECT_TRUE(cap.Contains("nested too deeply (line 257) -- nothing was loaded")) << cap.Last();
  EXPECT_EQ(dt.name, "keep");

  // a real depth of groups in groups loads as before
  taGroup<DataTable> g;
  taGroup_impl* at = &g;
  for (int i = 0; i < 60; ++i) at = at->NewGp_(1);
  at->New_(1, DataTable::StatTypeDef());
  taGroup<DataTable> h;
  std::istringstream is2(SaveText(&g).str());
  cap.Clear();
  ASSERT_TRUE(h.Load_strm(is2, "groups.dump")) << cap.Last();
  EXPECT_EQ(h.leaves, 1);
}

TEST(HostileDump, SubGroupsAndElementsOfAnotherTypeAreRefusedWithTheirLine) {
  DataTable_Group tables;
  tables.NewGp(1, nullptr, "sub")->New(1);
  tables.New(1)->name = "top_table";
  const taString good = SaveText(&tables);
  struct Case {
    const char* what;
    taString text;
  } cases[] = {
      {"a program group as a sub-group of tables", Sub(good, "DataTable_Group \"sub\"", "Program_Group \"sub\"")},
      {"a program among the tables", Sub(good, "DataTable \"top_table\"", "Program \"top_table\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.text, good);
    DataTable_Group back;
    taMsgCapture cap;
    std::istringstream is(c.text.str());
    back.Load_strm(is, "tables.dump");
    EXPECT_TRUE(cap.Contains("does not fit a list of")) << cap.Last();
    EXPECT_TRUE(cap.Contains("line ")) << cap.Last();
    // every leaf is a table: a walk over the group sees nothing else
    FOREACH_LEAF(DataTable, t, back) EXPECT_TRUE(t->InheritsFrom(DataTable::StatTypeDef()));
    for (int i = 0; i < back.gp.size; ++i) EXPECT_TRUE(back.gp.FastEl(i)->InheritsFrom(DataTable_Group::StatTypeDef()));
  }

  // made in code: a sub-group must be of the group's own type, and a bare typed group makes
  // sub-groups of its own C++ type
  taMsgCapture cap;
  EXPECT_EQ(tables.NewGp_(1, Program_Group::StatTypeDef()), nullptr);
  EXPECT_TRUE(cap.Contains("is not a group of type DataTable_Group")) << cap.Last();
  taGroup<DataTable> bare;
  taGroup<DataTable>* sub = bare.NewGp(1);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(typeid(*sub), typeid(taGroup<DataTable>));
}

TEST(HostileDump, TableRowCountThatCannotBeHeldGivesWayToItsColumns) {
  DataTable dt;
  dt.name = "t";
  dt.NewCol(taBase::VT_FLOAT, "x");
  dt.NewColMatrix(taBase::VT_INT, "m", 2, 2, 2);
  dt.AddRows(3);
  dt.SetValAsFloat(2.5f, 0, 2);
  dt.data_flags |= DataTable::SAVE_ROWS;
  const taString good = SaveText(&dt);
  ASSERT_TRUE(good.contains("rows = 3;"));
  struct Case {
    const char* rows;
    int want;
  } cases[] = {{"2000000000", 3}, {"5", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    DataTable back;
    taMsgCapture cap;
    std::istringstream is(Sub(good, "rows = 3;", taString("rows = ") + c.rows + ";").str());
    back.Load_strm(is, "t.dump");
    EXPECT_GE(cap.errors(), 1);
    EXPECT_EQ(back.rows, c.want);
    for (int k = 0; k < back.cols(); ++k) EXPECT_EQ(back.data.FastEl(k)->ar->Frames(), c.want);
    EXPECT_FLOAT_EQ(back.GetValAsFloat(0, 2), 2.5f);
    ASSERT_TRUE(back.SetValAsFloat(7.0f, 0, -1));
    EXPECT_FLOAT_EQ(back.GetValAsFloat(0, c.want - 1), 7.0f);
  }
}

TEST(HostileData, MatrixSizesPastMemoryAreRefusedAndTheMatrixIsUnchanged) {
  MemLimit lim(64);
  DataTable dt;
  dt.NewCol(taBase::VT_DOUBLE, "x");
  dt.AddRows(2);
  taMsgCapture cap;
  EXPECT_FALSE(dt.AddRows(100000000));   // 800 MB of doubles
  EXPECT_TRUE(cap.Contains("not enough memory")) << cap.Last();
  EXPECT_EQ(dt.data.FastEl(0)->ar->Frames(), 2);
}

TEST(HostileData, SaveDataFailuresNameTheReasonAndKeepThePreviousFile) {
  fs::path dir = fs::path(::testing::TempDir()) / ("hostile_save_" + std::to_string(getpid()));
  fs::create_directories(dir / "a_dir");
  DataTable dt;
  dt.NewCol(taBase::VT_INT, "n");
  dt.AddRows(2);
  struct Case {
    fs::path target;
    const char* reason;
  } cases[] = {{dir / "missing" / "t.dat", "No such file or directory"}, {dir / "a_dir", "Is a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    taMsgCapture cap;
    EXPECT_FALSE(dt.SaveData(c.target.c_str()));
    EXPECT_TRUE(cap.Contains(c.reason)) << cap.Last();
  }
  // nothing written aside is left behind, and the directory is still one
  int n = 0;
  for (auto& e : fs::directory_iterator(dir)) n += e.path().filename() != "a_dir";
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(fs::is_directory(dir / "a_dir"));
  fs::remove_all(dir);
}

TEST(HostileScript, ExpressionChainsPastTheDepthLimitAreCompileErrors) {
  struct Case {
    const char* what;
    taString text;
    bool compiles;
  } cases[] = {
      {"50,000 additions", "int x = " + Repeat("1+", 50000) + "1;\n", false},
      {"50,000 calls", "String s = \"a\"" + Repeat(".trim()", 50000) + ";\n", false},
      {"50,000 indexes", "int_Array* a = NULL;\nint x = a" + Repeat("[0]", 50000) + ";\n", false},
      {"chains in parentheses", "int x = " + Nested(60) + ";\n", false},
      {"300 additions", "int x = " + Repeat("1+", 299) + "1;\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZscStandaloneHost host;
    ZscScript s;
    taMsgCapture cap;
    EXPECT_EQ(s.Compile(c.text, &host), c.compiles) << cap.Last();
    if (c.compiles) {
      EXPECT_EQ(s.Run(), ZscScript::RUN_OK);
    } else {
      EXPECT_TRUE(s.error_msg().contains("nested too deeply")) << s.error_msg();
      EXPECT_GE(s.error_line(), 1);
    }
  }
}

TEST(HostileScript, ScriptsThatAskForTooMuchMemoryAreRunErrorsWithTheirLine) {
  MemLimit lim(64);
  struct Case {
    const char* what;
    const char* text;
    int line;
  } cases[] = {
      {"repeat", "int n = 1;\nString s = \"abcd\".repeat(1000000000);\n", 2},
      {"doubling", "String s = \"ab\";\nfor (int i = 0; i < 64; i++)\n  s = s + s;\n", 3},
      {"doubling with +=", "String s = \"ab\";\nwhile (true) s += s;\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZscStandaloneHost host;
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile(c.text, &host)) << cap.Last();
    EXPECT_EQ(s.Run(), ZscScript::RUN_ERROR);
    EXPECT_TRUE(s.error_msg().contains("not enough memory")) << s.error_msg();
    EXPECT_EQ(s.error_line(), c.line);
  }
}

TEST(HostileScript, NumbersAnEnumCannotHoldAreErrorsAndInRangeOnesPass) {
  // DataTable::ValType runs 0..6, so 0..7 is what it can hold
  const ScriptCase cases[] = {
      {"argument", "dt.NewCol(~DataTable::VT_FLOAT, \"x\");\n", false, "is -3, which is no value of"},
      {"argument past the top", "dt.NewCol(8, \"x\");\n", false, "is 8, which is no value of"},
      {"argument as text", "dt.NewCol(\"-3\", \"x\");\n", false, "got the String \"-3\""},
      {"local", "DataTable::ValType v = 0;\nv = -3;\n", false, "-3 is no value of"},
      {"named argument", "dt.NewCol(DataTable::VT_INT, \"x\");\n", true, ""},
      {"unnamed in range", "DataTable::ValType v = 7;\n", true, ""},
      {"huge float into an int", "int i = 1e300;\n", false, "cannot convert double 1e+300 to int (it is past the range of int"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    DataTable dt;
    ZscStandaloneHost host;
    host.SetGlobalObj("dt", &dt);
    ExpectScript(c, host);
    if (!c.ok) {
      EXPECT_EQ(dt.cols(), 0);
    }
  }
  // a number in a file is held to the same range
  const TypeDef* vt = DataTable::StatTypeDef()->FindSubType("ValType");
  ASSERT_TRUE(vt);
  bool ok = true;
  vt->GetEnumVal("-3", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vt->GetEnumVal("7", &ok), 7);
  EXPECT_TRUE(ok);
}

// a column owns its values: a second pointer to them would free them twice (it crashed at the
// next change of the table)
TEST(HostileScript, AMemberThatOwnsItsObjectCannotBeSetAndTheTableStaysWhole) {
  const ScriptCase cases[] = {
      {"another column's values", "dt.data[0].ar = dt.data[1].ar;\n", false, "owns the object it points to"},
      {"none", "dt.data[0].ar = null;\n", false, "owns the object it points to"},
      {"a plain member beside it", "dt.data[0].name = \"c\";\n", true, ""},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    DataTable dt;
    dt.NewCol(DataTable::VT_FLOAT, "a");
    dt.NewCol(DataTable::VT_FLOAT, "b");
    dt.AddRows(3);
    taMatrix* a_vals = dt.data[0]->AR();
    ZscStandaloneHost host;
    host.SetGlobalObj("dt", &dt);
    ExpectScript(c, host);
    EXPECT_EQ(dt.data[0]->AR(), a_vals);
    dt.RemoveCol("b");
    dt.AddRows(2);
    EXPECT_EQ(dt.data[0]->AR()->Frames(), 5);
  }
  // the same by path and by name
  DataTable dt;
  DataCol* col = dt.NewCol(DataTable::VT_FLOAT, "a");
  taMatrix* vals = col->AR();
  taMsgCapture cap;
  EXPECT_FALSE(col->SetValFromPath("ar", Variant((taBase*)nullptr), true));
  EXPECT_TRUE(cap.Last().contains("owns the object it points to")) << cap.Last();
  EXPECT_FALSE(col->SetMemberStr("ar", "NULL", true));
  EXPECT_EQ(col->AR(), vals);
}

TEST(HostileScript, InterruptStopsScriptsAndProgramsBetweenStatements) {
  ZscStandaloneHost host;
  ZscScript s;
  ASSERT_TRUE(s.Compile("int i = 0;\nwhile (true) i++;\n", &host));
  taInterrupt::SetStatementBudget(1000);
  EXPECT_EQ(s.Run(), ZscScript::RUN_STOPPED);
  EXPECT_TRUE(taInterrupt::Requested());
  Program prog;
  EXPECT_TRUE(prog.StopRequested());
  taInterrupt::Clear();
  EXPECT_FALSE(prog.StopRequested());
  EXPECT_EQ(taInterrupt::ExitCode(), 0);
}

TEST(HostileScript, FirstSignalAsksToStopAndTheSecondEndsTheProcess) {
  struct Case {
    int sig;
    int code;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      taInterrupt::InstallSignalHandlers();
      raise(c.sig);
      // the first one only asks: we are still here, with the request and its exit code
      if (!taInterrupt::Requested() || taInterrupt::ExitCode() != c.code) _exit(3);
      raise(c.sig);
      _exit(4);   // not reached: the second one ends the process
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), c.code);
  }
}

// Strings hold at most 2^31 - 1 characters (their positions are ints): an operation or a file
// that would pass that is refused with a message before the memory is taken, never made into
// a string whose length reads negative.
TEST(HostileStrings, PastTheMostAStringHoldsIsRefusedBeforeItIsMade) {
  const ScriptCase cases[] = {
      {"repeat past 2^31", "String s = \"abcd\".repeat(1000000000);\n", false,
       "would have 4000000000 characters, more than the 2147483647"},
      {"repeat to exactly 2^31", "String s = \"ab\".repeat(1073741824);\n", false, "2147483648 characters"},
      {"repeat within the limit", "String s = \"ab\".repeat(1000);\nint n = s.length();\n", true, ""},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    ZscStandaloneHost host;
    ExpectScript(c, host);
  }
  // the C++ calls throw, and leave the string as it was
  taString t = "ab";
  EXPECT_THROW(t.repeat(1 << 30), taString::TooLong);
  EXPECT_EQ(t, "ab");

  // a file past the most a text holds (sparse: no disk or memory is taken) is refused unread
  const fs::path big = fs::temp_directory_path() / ("calvetra_big_" + std::to_string(::getpid()) + ".csv");
  { std::ofstream(big) << "a\n1\n"; }
  fs::resize_file(big, (std::uintmax_t(1) << 31) + 10);
  taMsgCapture cap;
  taString text;
  EXPECT_FALSE(text.LoadFromFile(big.string()));
  EXPECT_TRUE(cap.Contains("holds more than 2147483647 characters")) << cap.Last();
  DataTable dt;
  EXPECT_FALSE(dt.ImportData(big.string(), true, DataTable::COMMA));
  DataTable_Group grp;
  EXPECT_FALSE(grp.Load(big.string()));
  EXPECT_EQ(cap.errors(), 3);
  fs::remove(big);
}

// A save of objects nested past what the loader reads is refused before the file changes:
// the previous file stays whole and no temporary file is left (deeper still, the recursive
// save overflowed the stack); a nesting the loader takes saves and loads back.
TEST(HostileDump, SavesNestedPastWhatTheLoaderReadsAreRefusedAndKeepThePreviousFile) {
  struct Case {
    const char* what;
    int levels;   // groups in groups; each takes two records (the group, its sub-group list)
    bool saved;
  } cases[] = {
      {"100 groups in groups", 100, true},
      // a group and its sub-group list at each level, then the table and its columns: 255
      // records deep, within the 256 the loader reads; a level more is past them
      {"126 groups in groups: the deepest of them that the loader reads", 126, true},
      {"127 groups in groups: a level past what the loader reads", 127, false},
      {"1,000 groups in groups: a file nested too deeply to load", 1000, false},
      {"10,000 groups in groups: past the stack of a recursive save", 10000, false},
  };
  const fs::path dir = fs::path(::testing::TempDir()) / ("hostile_deep_" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(dir);
    const fs::path f = dir / "groups.dump";
    std::ofstream(f) << "previous contents\n";
    taGroup<DataTable> g;
    taGroup_impl* at = &g;
    for (int i = 0; i < c.levels; ++i) at = at->NewGp_(1);
    at->New_(1, DataTable::StatTypeDef());
    taMsgCapture cap;
    EXPECT_EQ(g.SaveAs(taString(f.c_str())), c.saved) << cap.Last();
    if (c.saved) {
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      taGroup<DataTable> back;
      ASSERT_TRUE(back.Load(taString(f.c_str()))) << cap.Last();
      EXPECT_EQ(back.leaves, 1);
    } else {
      EXPECT_TRUE(cap.Contains("holds objects nested more than 256 deep")) << cap.Last();
      EXPECT_TRUE(cap.Contains("nothing was saved")) << cap.Last();
      EXPECT_LT(cap.Last().length(), 2000);
      std::ifstream is(f);
      std::string kept((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
      EXPECT_EQ(kept, "previous contents\n");
    }
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);   // no temporary file beside it
    fs::remove_all(dir);
    // the nesting goes a level at a time: a recursive teardown of 10,000 levels is no test here
    while (g.gp.size > 0) {
      taGroup_impl* last = &g;
      while (last->gp.size > 0 && last->gp.FastEl(0)->gp.size > 0) last = last->gp.FastEl(0);
      last->gp.RemoveIdx(0);
    }
  }
}

// The kept-element form of undo records ("~" and a name: the list's element of that name
// stays as it is) dropped or kept elements of a plain file silently: outside an undo load it
// is an error that names its line, and nothing is loaded.
TEST(HostileDump, AKeptElementOutsideAnUndoLoadIsAnErrorThatNamesItsLine) {
  taGroup<DataTable> tables;
  tables.New_(1, DataTable::StatTypeDef())->SetName("a");
  tables.New_(1, DataTable::StatTypeDef())->SetName("b");
  const taString good = SaveText(&tables);
  ASSERT_TRUE(good.contains("[2];\n"));
  const int line = (int)std::count(good.str().begin(), good.str().begin() + good.index("[2];\n"), '\n') + 2;
  const taString crafted = Sub(good, "[2];\n", "[3];\n~\"a\";\n");
  struct Case {
    const char* what;
    bool undo;
  } cases[] = {{"a plain load", false}, {"an undo load", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    taGroup<DataTable> back;
    back.New_(1, DataTable::StatTypeDef())->SetName("a");
    static_cast<DataTable*>(back.FastEl_(0))->desc = "kept";
    taMsgCapture cap;
    const bool prev = taMisc::is_undo_loading;
    taMisc::is_undo_loading = c.undo;
    std::istringstream is(crafted.str());
    const bool ok = back.Load_strm(is, "crafted.dump");
    taMisc::is_undo_loading = prev;
    if (c.undo) {
      EXPECT_TRUE(ok) << cap.Last();
      ASSERT_EQ(back.size, 3);
      EXPECT_EQ(static_cast<DataTable*>(back.FastEl_(0))->desc, "kept");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(cap.Contains("crafted.dump: line " + taString(line) +
                               ": a kept element (~\"name\";) belongs in undo records only"))
          << cap.Last();
      EXPECT_TRUE(cap.Contains("nothing was loaded")) << cap.Last();
      ASSERT_EQ(back.size, 1);
      EXPECT_EQ(static_cast<DataTable*>(back.FastEl_(0))->desc, "kept");
    }
  }
}

// A token of a megabyte (a member name, a type name, a value) is quoted in its message by
// its first 80 characters and its length, not whole.
TEST(HostileDump, MessagesQuoteALongTokenByItsStartAndLength) {
  const std::string big(1 << 20, 'q');
  const taString start(big.substr(0, 80));
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"member name", "DataTable \"t\" {\n" + big + " = 1;\n};\n"},
      {"type name", big + " \"t\" {\n};\n"},
      {"value", "DataTable \"t\" {\nrows = " + big + ";\n};\n"},
      {"a record that is not closed", big + " \"t\" {\n"},
      {"a word without its value", "DataTable \"t\" {\n" + big + " ;\n};\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataTable dt;
    taMsgCapture cap;
    std::istringstream is(c.text);
    dt.Load_strm(is, "long.dump");
    ASSERT_FALSE(cap.msgs.empty());
    size_t total = 0;
    for (const taMessage& m : cap.msgs) total += m.text.length();
    EXPECT_LT(total, 2000u) << cap.Last().left(300);
    EXPECT_TRUE(cap.Contains(start)) << cap.Last().left(300);
    EXPECT_TRUE(cap.Contains("... (1048576 characters)")) << cap.Last().left(300);
  }
  EXPECT_EQ(taString("short").quoted_start(), "\"short\"");
  EXPECT_EQ(taString(std::string(81, 'x')).excerpt(), taString(std::string(80, 'x')) + "... (81 characters)");
  // a control character reaches the terminal as its escape, not as an escape sequence or a bell
  EXPECT_EQ(taString("a\x1b]0;title\x07" "b\x7f\n").excerpt(), "a\\x1b]0;title\\x07b\\x7f\\n");
  EXPECT_EQ(taString("q\"\x1b[2J").quoted_start(), "\"q\\\"\\x1b[2J\"");
  EXPECT_EQ(taString(std::string(100, '\a')).excerpt(3), "\\x07\\x07\\x07... (100 characters)");
  EXPECT_EQ(taString("\x1b").quoted(), "\"\x1b\"");   // (the savers' quoting stays as it reads back)
}
