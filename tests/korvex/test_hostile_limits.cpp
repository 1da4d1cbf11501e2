// Limits a crafted project or script must not get past: chains of programs calling each other
// nested past the stack, lists and arrays grown past memory, numbers past the range of the
// type they are read into (text, indexes, literals), and values a float member cannot hold.
// Each is refused with a report that names it, and what was there stays as it was.
#include <gtest/gtest.h>

#include "DataTable_Group.h"
#include "DumpFile.h"
#include "DumpLoadFaults.h"
#include "float_Matrix.h"
#include "Program.h"
#include "ProgramCall.h"
#include "Program_Group.h"
#include "String_Array.h"
#include "UserScript.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "ProgVar.h"
#include "int_Array.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taOutOfMemory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct MemLimit {
  int prev = taMisc::max_alloc_mb;
  explicit MemLimit(int mb) { taMisc::max_alloc_mb = mb; }
  ~MemLimit() { taMisc::max_alloc_mb = prev; }
};

// n programs, each calling the next: through ProgramCall elements (Init initialises the whole
// chain from inside itself) or through a script that calls the program its variable names
// (each one is initialised when it is first called, so only the runs nest)
void MakeChain(Program_Group& grp, int n, bool by_script) {
  Program* prev = nullptr;
  for (int i = 0; i < n; ++i) {
    Program* p = grp.New(1, Program::StatTypeDef(), "p" + taString(i));
    p->vars.New(1, nullptr, "ran")->SetInt(0);
    if (by_script) p->vars.New(1, nullptr, "next")->SetObjectType(Program::StatTypeDef());
    if (prev && by_script) {
      prev->FindVarName("next")->SetObject(p);
    } else if (prev) {
      static_cast<ProgramCall*>(prev->prog_code.New(1, ProgramCall::StatTypeDef()))->target = p;
    }
    prev = p;
  }
  for (int i = 0; i < grp.size; ++i) {
    Program* p = grp.FastEl(i);
    auto* us = static_cast<UserScript*>(p->prog_code.New(1, UserScript::StatTypeDef()));
    us->script = by_script ? "ran = 1;\nif (next) next.Call(this);" : "ran = 1;";
  }
}

int Ran(Program_Group& grp) {
  int n = 0;
  for (int i = 0; i < grp.size; ++i) n += grp.FastEl(i)->GetVar("ran").toInt();
  return n;
}

// a script that must stop at line with msg in its error (ok: must run through)
struct ScriptCase {
  const char* what;
  const char* text;
  int line;   // 0: runs through
  const char* msg;
};
void ExpectScript(const ScriptCase& c, ZscStandaloneHost& host) {
  ZscScript s;
  taMsgCapture cap;
  ASSERT_TRUE(s.Compile(c.text, &host)) << cap.Last();
  const ZscScript::RunStatus st = s.Run();
  if (c.line == 0) {
    EXPECT_EQ(st, ZscScript::RUN_OK) << s.error_msg();
    return;
  }
  EXPECT_EQ(st, ZscScript::RUN_ERROR);
  EXPECT_EQ(s.error_line(), c.line) << s.error_msg();
  EXPECT_TRUE(s.error_msg().contains(c.msg)) << s.error_msg();
}

}  // namespace

// 3000 programs calling each other ended the process by SIGSEGV as soon as the first ran; a
// chain is bounded, in its Init and in its run, with one report, and nothing of it runs past
// the bound
TEST(HostileProgram, CallChainsPastTheBoundAreOneErrorAndRunNothingPastIt) {
  const int kMax = Program::kMaxCallDepth;
  struct Case {
    const char* what;
    int n;
    bool by_script;
    int rv;        // what the first program's Run gives
    int ran;       // how many programs ran their code
    const char* msg;
  } cases[] = {
      {"the deepest chain of calls there may be", kMax, false, Program::RV_OK, kMax, ""},
      {"one past it, initialised from inside each other", kMax + 1, false, Program::RV_INIT_ERR, 0,
       "program p100 was not initialised -- programs calling each other nest more than 100 deep here (the chain "
       "starts at p0; p99 calls p100) -- a chain of calls that deep is not supported: shorten it"},
      {"3000, initialised from inside each other", 3000, false, Program::RV_INIT_ERR, 0,
       "program p100 was not initialised -- programs calling each other nest more than 100 deep"},
      {"the deepest chain of runs", kMax, true, Program::RV_OK, kMax, ""},
      {"3000, each run from the one before", 3000, true, Program::RV_RUNTIME_ERR, kMax,
       "program p100 was not run -- programs calling each other nest more than 100 deep here (the chain starts at "
       "p0; p99 calls p100)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program_Group grp;
    MakeChain(grp, c.n, c.by_script);
    Program* first = grp.FastEl(0);
    taMsgCapture cap;
    EXPECT_EQ(first->Run(), c.rv) << cap.Last();
    EXPECT_EQ(Ran(grp), c.ran);
    if (*c.msg == 0) {
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      continue;
    }
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    // the callers end without a report each: the one that says why, and the outermost
    // program's own failure
    EXPECT_LE(cap.errors(), 2) << cap.Last();
    for (int i = 0; i < grp.size; ++i) EXPECT_FALSE(grp.FastEl(i)->IsRunning()) << grp.FastEl(i)->name;
    // the same programs run again once the chain is short enough
    if (c.by_script) grp.FastEl(kMax - 1)->FindVarName("next")->SetObject(nullptr);
    else grp.FastEl(kMax - 1)->prog_code.RemoveIdx(0);
    cap.Clear();
    EXPECT_EQ(first->Run(), Program::RV_OK) << cap.Last();
  }
}

// SetSize(2000000000) on a program's objects ended the process by SIGABRT under a memory
// limit (and took the machine's memory without one); a size whose memory does not fit is
// refused before anything is made, as an error of the statement
TEST(HostileData, ListAndArraySizesPastMemoryAreRefusedBeforeAnythingIsMade) {
  MemLimit lim(64);
  const ScriptCase cases[] = {
      {"a program's objects", "prog.objs.SetSize(2000000000);\n", 1,
       "SetSize not enough memory for 2000000000 elements of taNBase"},
      {"new objects", "int n = 2000000000;\nprog.objs.NewEl(n);\n", 2, "NewEl not enough memory for 2000000000 elements"},
      {"a program's variables", "prog.vars.SetSize(100000000);\n", 1, "elements of ProgVar"},
      {"a data group", "tables.NewEl(2000000000);\n", 1, "elements of DataTable"},
      {"a list past what one holds", "prog.objs.SetSize(2);\nprog.objs.NewEl(2147483647);\n", 2,
       "a list holds at most 2147483647 -- it keeps its 2"},
      {"an int array", "ints.SetSize(2000000000);\n", 1, "SetSize not enough memory for 2000000000 elements of int"},
      {"a String array", "strs.SetSize(100000000);\n", 1, "elements of taString"},
      {"sizes that fit", "prog.objs.SetSize(1000);\nints.SetSize(100000);\nprog.objs.SetSize(3);\n", 0, ""},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    Program prog;
    DataTable_Group tables;
    int_Array ints;
    String_Array strs;
    ZscStandaloneHost host;
    host.SetGlobalObj("prog", &prog);
    host.SetGlobalObj("tables", &tables);
    host.SetGlobalObj("ints", &ints);
    host.SetGlobalObj("strs", &strs);
    ExpectScript(c, host);
    if (c.line == 0) {
      EXPECT_EQ(prog.objs.size, 3);
      EXPECT_EQ(ints.size, 100000);
      continue;
    }
    EXPECT_LE(prog.objs.size, 2);
    EXPECT_EQ(prog.vars.size, 0);
    EXPECT_EQ(tables.leaves, 0);
    EXPECT_EQ(ints.size, 0);
    EXPECT_EQ(strs.size, 0);
  }
  // called from C++: reported, and nothing made
  Program prog;
  taMsgCapture cap;
  EXPECT_EQ(prog.objs.New_(1000000000), nullptr);
  EXPECT_EQ(prog.objs.size, 0);
  EXPECT_TRUE(cap.Contains("not enough memory for 1000000000 elements of taNBase")) << cap.Last();
}

// Text past the range of the int it is read into wrapped ("4294967297" gave 1), as did an
// index past it (m[4294967297] read m[1]) and a literal past 64 bits (read as -1)
TEST(HostileScript, IntegersPastTheRangeOfTheirTypeAreErrorsNamingThem) {
  const ScriptCase cases[] = {
      {"toInt past the range", "int i = \"4294967297\".toInt();\n", 1,
       "toInt: \"4294967297\" is past the range of an int (-2147483648 to 2147483647)"},
      {"toInt below it", "int i = 0;\ni = \"-2147483649\".toInt();\n", 2, "\"-2147483649\" is past the range"},
      {"toInt at the ends", "int a = \"2147483647\".toInt();\nint b = \"-2147483648\".toInt();\n"
                            "if (a != 2147483647 || b != -2147483647 - 1) taMisc::Error(\"wrong\");\n", 0, ""},
      {"text into an int", "int i = 0;\ni = \"4294967297\";\n", 2,
       "cannot convert String \"4294967297\" to int (it is past the range of int, -2147483648 to 2147483647)"},
      {"text with a fraction into an int", "int i = \"2.5\";\n", 1, "cannot convert String \"2.5\" to int (it is no whole number)"},
      {"text past 64 bits into a long", "long l = \"99999999999999999999\";\n", 1, "(it is past the range of int64_t)"},
      {"text into a byte", "byte b = \"300\";\n", 1, "past the range of byte, 0 to 255)"},
      {"whole text into an int", "int i = \"3.0\";\nint j = \"1e3\";\nif (i != 3 || j != 1000) taMisc::Error(\"wrong\");\n", 0, ""},
      {"an array index", "int x = ints[4294967297];\n", 1, "index out of range: 4294967297 in int_Array of size 3"},
      {"a negative index past the range", "int x = ints[-4294967295];\n", 1, "index out of range: -4294967295 in int_Array"},
      {"a list index", "taBase* o = prog.vars[4294967297];\n", 1, "index out of range: 4294967297 in ProgVar_List of size 2"},
      {"a String index", "String s = \"abc\";\nString c = s[4294967296];\n", 2, "index out of range: 4294967296 in a String"},
      {"a matrix index", "float f = mat[0, 4294967296];\n", 1, "index out of range: 4294967296 in a matrix of geometry"},
      {"an index from a huge float", "int x = ints[1e300];\n", 1, "index out of range"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    int_Array ints;
    ints.SetSize(3);
    Program prog;
    prog.vars.SetSize(2);
    float_Matrix mat;
    mat.SetGeom(2, 2, 2);
    ZscStandaloneHost host;
    host.SetGlobalObj("ints", &ints);
    host.SetGlobalObj("prog", &prog);
    host.SetGlobalObj("mat", &mat);
    ExpectScript(c, host);
  }
  // a literal past 64 bits is no number of the script: nothing of it runs
  ZscStandaloneHost host;
  ZscScript s;
  taMsgCapture cap;
  EXPECT_FALSE(s.Compile("taMisc::Info(\"ran\");\nlong x = 99999999999999999999;\n", &host));
  EXPECT_EQ(s.error_line(), 2);
  EXPECT_TRUE(s.error_msg().contains("the number 99999999999999999999: it is past the range of a long")) << s.error_msg();
  EXPECT_TRUE(s.Compile("long x = 9223372036854775807;\nlong y = 0xffffffffffffffff;\nif (y != -1) taMisc::Error(\"y\");\n", &host))
      << s.error_msg();
  EXPECT_EQ(s.Run(), ZscScript::RUN_OK) << s.error_msg();
}

// A project member read from a file: an int past the int range loaded as its wrapped value,
// and a float took any text that reads as nan or infinity ("NaN", "1e999") without a word; each
// is a bad value of the load now, which keeps the member as it was. The saver's own forms of a
// non-finite value read back as they were written.
TEST(HostileDump, MemberValuesTheirTypeCannotHoldAreBadValues) {
  ProgVar v;
  v.name = "n";
  v.SetInt(7);
  v.real_val = 0.5;
  std::ostringstream os;
  ASSERT_TRUE(v.Save_strm(os));
  const taString good = os.str();
  ASSERT_TRUE(good.contains("int_val = 7;") && good.contains("real_val = 0.5;")) << good;
  struct Case {
    const char* member;
    const char* value;
    const char* expected;   // "" when the value loads
  } cases[] = {
      {"int_val", "4294967297", "bad value \"4294967297\" for member int_val of ProgVar n: expected a value of type int, "
                                "from -2147483648 to 2147483647 -- it keeps \"7\""},
      {"int_val", "-2147483649", "from -2147483648 to 2147483647"},
      {"int_val", "99999999999999999999", "bad value \"99999999999999999999\""},
      {"int_val", "-2147483648", ""},
      {"real_val", "NaN", "bad value \"NaN\" for member real_val of ProgVar n: expected a value of type double within "
                          "its range (nan, inf and -inf as written) -- it keeps \"0.5\""},
      {"real_val", "infinity", "expected a value of type double within its range"},
      {"real_val", "+inf", "expected a value of type double within its range"},
      {"real_val", "1e999", "expected a value of type double within its range"},
      {"real_val", "1e300", ""},
      {"real_val", "nan", ""},
      {"real_val", "-nan", ""},
      {"real_val", "inf", ""},
      {"real_val", "-inf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(taString(c.member) + " = " + c.value);
    const taString from = taString(c.member) + (taString(c.member) == "int_val" ? " = 7;" : " = 0.5;");
    taString text = good;
    text.repl(from, taString(c.member) + " = " + c.value + ";");
    ProgVar back;
    back.SetInt(7);
    back.real_val = 0.5;
    taMsgCapture cap;
    {
      DumpLoadFaults::Scope faults;
      ASSERT_TRUE(DumpFile::LoadText(text, &back, "v.dump"));
      EXPECT_EQ(faults.count(), *c.expected ? 1 : 0);
    }
    if (*c.expected) {
      EXPECT_TRUE(cap.Contains(c.expected)) << cap.Last();
      EXPECT_EQ(back.int_val, 7);
      EXPECT_EQ(back.real_val, 0.5);
    } else {
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      // (as text: a nan is equal to nothing, its text is)
      EXPECT_EQ(back.GetTypeDef()->FindMemberName(c.member)->GetValStr(&back), taString(taString(c.value).toDouble()));
    }
  }
  // a float's largest value reads back, one past it is infinite in a float
  float f = 0.0f;
  const TypeDef* ft = TypeOf<float>();
  EXPECT_TRUE(ft->SetValStr(taString(3.4028235e38f), &f));
  EXPECT_EQ(f, 3.4028235e38f);
  EXPECT_FALSE(ft->SetValStr("3.41e38", &f));
  EXPECT_FALSE(ft->SetValStr("NAN", &f));
  EXPECT_EQ(f, 3.4028235e38f);
  EXPECT_TRUE(ft->SetValStr(taString(-std::numeric_limits<float>::infinity()), &f));
  EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
}

// The names a block declares are found through an index once there are many: each one still
// resolves to its own slot, an inner block's shadows it, and a name declared twice is refused
TEST(HostileScript, ManyDeclarationsInOneBlockResolveAndRepeatsAreRefused) {
  taString text;
  for (int i = 0; i < 40; ++i) text += "int v" + taString(i) + " = " + taString(i) + ";\n";
  text += "int sum = 0;\n";
  for (int i = 0; i < 40; ++i) text += "sum += v" + taString(i) + ";\n";
  text += "{ int v7 = 1000; sum += v7; }\nsum += v7;\nreturn sum;\n";
  ZscStandaloneHost host;
  ZscScript s;
  ASSERT_TRUE(s.Compile(text, &host)) << s.error_msg();
  ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << s.error_msg();
  EXPECT_EQ(s.return_value().toInt(), 780 + 1000 + 7);

  text += "int v33 = 1;\n";
  EXPECT_FALSE(s.Compile(text, &host));
  EXPECT_TRUE(s.error_msg().contains("variable 'v33' is already declared in this block")) << s.error_msg();
}

// A number given to a variable, member or argument whose type cannot hold it became another:
// 2147483648 into an int gave -2147483648, 1e30 into one -1 (a conversion undefined in C++),
// 1e39 into a float infinity, and text reading as nan or inf went in as such. Each is an error
// of its line, in the typed locals' fast path, the Variant path and a call's arguments alike.
TEST(HostileScript, NumbersPastTheRangeOfTheirTypeAreErrorsOfTheirLine) {
  const ScriptCase cases[] = {
      {"a long literal into an int", "int d = 2147483648;\n", 1,
       "cannot convert int64 2147483648 to int (it is past the range of int, -2147483648 to 2147483647) in the declaration of 'd'"},
      {"one below the range", "int d = -2147483649;\n", 1, "cannot convert int64 -2147483649 to int (it is past the range"},
      {"a float into an int", "float f = 1e30;\nint i = f;\n", 2,
       "cannot convert float 1e+30 to int (it is past the range of int, -2147483648 to 2147483647) in the declaration of 'i'"},
      {"assigned", "double d = -1e10;\nint i = 0;\ni = d;\n", 3, "wrong type: cannot convert double -1e+10 to int (it is past the range of int, -2147483648 to 2147483647) (variable 'i')"},
      {"added to", "int i = 5;\ni += 1e30;\n", 2, "cannot convert double 1e+30 to int"},
      {"nan into an int", "double d = \"nan\".toDouble();\nint i = d;\n", 2, "cannot convert double nan to int (it is no number)"},
      {"a Variant into an int", "Variant v = 1e30;\nint i = v;\n", 2, "cannot convert double 1e+30 to int"},
      {"a long into an int64 past it", "long l = 1e19;\n", 1, "cannot convert double 1e+19 to int64_t (it is past the range of int64_t)"},
      {"a double into a float", "double d = 1e39;\nfloat f = d;\n", 2,
       "cannot convert double 1e+39 to float (it is past the range of float, -3.40282e+38 to 3.40282e+38)"},
      {"a float literal", "float f = 1e39;\n", 1, "to float (it is past the range of float"},
      {"text into a float", "float f = \"1e39\";\n", 1,
       "cannot convert String \"1e39\" to float (it is past the range of float, -3.40282e+38 to 3.40282e+38)"},
      {"text into a double", "double d = \"1e999\";\n", 1,
       "cannot convert String \"1e999\" to double (it is past the range of double, -1.79769e+308 to 1.79769e+308)"},
      {"nan as text", "float f = \"nan\";\n", 1, "cannot convert String \"nan\" to float (it is no finite number)"},
      {"inf as text", "double d = \"-inf\";\n", 1, "cannot convert String \"-inf\" to double (it is no finite number)"},
      {"a member", "ints.SetSize(1);\nints[0] = 3e9;\n", 2, "cannot convert double 3e+09 to int"},
      {"a matrix element", "mat[0, 0] = 1e300;\n", 1, "cannot convert double 1e+300 to float (it is past the range of float"},
      {"an int argument", "float f = 1e30;\nints.SetSize(f);\n", 2,
       "wrong argument type: argument 1 (sz) of taArray_impl::SetSize: cannot convert float 1e+30 to int"},
      {"in range, at the ends", "int a = -2147483648;\nint b = 2147483647.0;\nfloat f = 3.4028235e38;\nfloat g = 1e300 * 0.0;\n"
                                "long l = -9223372036854775807;\nints.SetSize(2.0);\nif (a + 1 != -2147483647 || b != 2147483647) taMisc::Error(\"wrong\");\n", 0, ""},
      {"a cast wraps an integer as C does", "long l = 4294967297;\nint i = int(l);\nif (i != 1) taMisc::Error(\"wrong\");\n", 0, ""},
      {"but no float past the range", "int i = int(1e30);\n", 1, "cannot convert double 1e+30 to int (it is past the range"},
      {"int arithmetic still wraps", "int i = 2147483647;\ni++;\nint j = 2147483647;\nj = j + 1;\n"
                                     "if (i != -2147483647 - 1 || j != i) taMisc::Error(\"wrong\");\n", 0, ""},
      {"a non-finite float stays one", "float f = 1e38;\nf = f * 10.0f;\ndouble d = f;\nfloat g = d;\n", 0, ""},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    int_Array ints;
    float_Matrix mat;
    mat.SetGeom(2, 2, 2);
    ZscStandaloneHost host;
    host.SetGlobalObj("ints", &ints);
    host.SetGlobalObj("mat", &mat);
    ExpectScript(c, host);
    EXPECT_EQ(mat.SafeEl(0, 0), 0.0f);
  }
  // the same in a host variable (a program's) and a program variable set from C++
  ZscStandaloneHost host;
  host.AddVar("n", TypeOf<int>(), Variant(7));
  ExpectScript({"a host variable", "n = 2147483648;\n", 1, "cannot convert int64 2147483648 to int"}, host);
  EXPECT_EQ(host.GetVar("n").toInt(), 7);
  ProgVar v;
  v.SetInt(7);
  EXPECT_FALSE(v.SetVar(Variant(1e30)));
  EXPECT_FALSE(v.SetVar(Variant(2147483648LL)));
  EXPECT_TRUE(v.SetVar(Variant(-2147483648LL)));
  EXPECT_EQ(v.int_val, INT_MIN);
  v.SetReal(0.5);
  for (const char* t : {"nan", "inf", "1e999", "-1e999"}) EXPECT_FALSE(v.SetVar(Variant(t))) << t;
  EXPECT_EQ(v.real_val, 0.5);
}

// A file written with CR line ends (old Mac editors) lost every statement after a // comment to
// it, without a word, and its errors named line 1; a UTF-8 byte-order mark at the start was
// "the character 'ï'". A lone CR ends a line as LF and CR LF do, and the mark is skipped.
TEST(HostileScript, EveryKindOfLineEndEndsALineAndAByteOrderMarkIsSkipped) {
  struct Case {
    const char* what;
    const char* text;
    int n;          // what n holds after the run
    int err_line;   // 0: runs through
    const char* msg;
  } cases[] = {
      {"a comment before CR", "// comment\rn = 1;\r", 1, 0, ""},
      {"CR lines counted", "n = 1;\rn = 2;\r\rn = n / 0;\r", 2, 4, "division by zero"},
      {"CR LF counted once", "n = 1;\r\nn = 2;\r\n\r\nn = n / 0;\r\n", 2, 4, "division by zero"},
      {"mixed", "n = 1; // one\r\nn += 1; // two\rn += 1; // three\nn = n / 0;", 3, 4, "division by zero"},
      {"a block comment over CR lines", "/* a\rb\r*/ n = 5;\rn = n / 0;", 5, 4, "division by zero"},
      {"a string does not run past a CR", "n = 1;\rString s = \"abc\rn = 2;\r", 0, 2, "an unterminated string"},
      {"a byte-order mark", "\xEF\xBB\xBFn = 7;\nn = n / 0;\n", 7, 2, "division by zero"},
      {"a mark elsewhere is still no text", "n = 7;\n\xEF\xBB\xBFn = 8;\n", 0, 2, "the character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZscStandaloneHost host;
    host.AddVar("n", TypeOf<int>(), Variant(0));
    ZscScript s;
    taMsgCapture cap;
    const bool compiled = s.Compile(c.text, &host);
    if (compiled) s.Run();
    EXPECT_EQ(host.GetVar("n").toInt(), c.n);
    EXPECT_EQ(s.error_line(), c.err_line) << s.error_msg();
    EXPECT_TRUE(s.error_msg().contains(c.msg)) << s.error_msg();
  }
}

namespace {
bool UnderSanitizer() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#endif
  return false;
}
double HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return (double)(m.uordblks + m.hblkhd);
}
// what the process has mapped, in bytes
double MappedBytes() {
  unsigned long long pages = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f && std::fscanf(f, "%llu", &pages) != 1) pages = 0;
  if (f) std::fclose(f);
  return (double)pages * (double)sysconf(_SC_PAGESIZE);
}
}  // namespace

// 30 million objects passed the size check at 80 bytes each and took 3.4 GB (past a process's
// address-space limit, where the default limit was the machine's memory). What a list is about
// to make is counted as the elements will take it: a size whose real memory is past the limit is
// refused, one that fits is made.
TEST(HostileData, AListSizeIsCountedAtTheMemoryItsElementsReallyTake) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizer's allocator keeps its own books: the heap's count says nothing";
  const struct {
    TypeDef* td;
    int n;
  } cases[] = {{taNBase::StatTypeDef(), 400000}, {ProgVar::StatTypeDef(), 200000}, {Program::StatTypeDef(), 20000}};
  for (const auto& c : cases) {
    TypeDef* td = c.td;
    const int n = c.n;
    SCOPED_TRACE(td->name);
    // what n of them take, made as SetSize makes them
    double took = 0;
    {
      taList<taNBase> l;
      l.SetBaseType(td);
      const double before = HeapBytes();
      l.New(n, td);
      took = HeapBytes() - before;
    }
    ASSERT_GT(took, n * (double)td->size);
    taList<taNBase> l;
    l.SetBaseType(td);
    taMsgCapture cap;
    {
      MemLimit lim((int)std::floor(took / (1024 * 1024)) - 1);   // a little less than that
      l.SetSize(n);
    }
    EXPECT_EQ(l.size, 0);
    EXPECT_TRUE(cap.Contains("not enough memory for " + taString(n) + " elements of " + td->name)) << cap.Last();
    MemLimit lim((int)std::ceil(took * 1.5 / (1024 * 1024)));   // room for it
    l.SetSize(n);
    EXPECT_EQ(l.size, n) << cap.Last();
  }
}

// Under an address-space limit (ulimit -v) the default limit, the machine's memory, let sizes
// through that could only end in a failed allocation: what is left of the limit bounds them too
TEST(HostileData, AnAddressSpaceLimitBoundsWhatOneObjectMayTake) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit near it can hold";
  MemLimit lim(0);
  struct rlimit prev;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &prev), 0);
  const double mb = 1024.0 * 1024.0;
  EXPECT_TRUE(taMisc::FitsInMemory(1024 * mb));
  struct rlimit rl = prev;
  rl.rlim_cur = (rlim_t)(MappedBytes() + 512 * mb);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &rl), 0);
  const bool fits_400 = taMisc::FitsInMemory(400 * mb), fits_600 = taMisc::FitsInMemory(600 * mb);
  Program prog;
  taMsgCapture cap;
  prog.objs.SetSize(6000000);   // some 700 MB
  ASSERT_EQ(setrlimit(RLIMIT_AS, &prev), 0);
  EXPECT_TRUE(fits_400);
  EXPECT_FALSE(fits_600);
  EXPECT_EQ(prog.objs.size, 0);
  EXPECT_TRUE(cap.Contains("SetSize not enough memory for 6000000 elements of taNBase")) << cap.Last();
}

// An allocation that fails where nothing refused its size first (a worker thread, a function
// that cannot throw, the report of an earlier failure) aborted the process with the runtime's
// "terminate called after throwing an instance of 'std::bad_alloc'": it ends the run as a failed
// one, with a message, and the handler needs no memory to say it
TEST(HostileDeathTest, AnAllocationThatFailsUnrefusedEndsTheRunWithExitTwo) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit near it can hold";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run_out = [] {
    taOutOfMemory::InstallHandler();
    struct rlimit rl;
    getrlimit(RLIMIT_AS, &rl);
    rl.rlim_cur = (rlim_t)(MappedBytes() + 64.0 * 1024 * 1024);
    setrlimit(RLIMIT_AS, &rl);
    // everything there is taken, down to the smallest blocks
    for (size_t sz = 1 << 20; sz >= 16; sz /= 4)
      while (void* p = std::malloc(sz)) static_cast<volatile char*>(p)[0] = 1;
    [&]() noexcept { static_cast<volatile char*>(new char[1 << 20])[0] = 1; }();
  };
  EXPECT_EXIT(run_out(), ::testing::ExitedWithCode(taOutOfMemory::kExitCode),
              "not enough memory: an allocation failed where nothing could refuse it first, and the run cannot go on");
  // any other end is the runtime's, as before
  EXPECT_DEATH({
    taOutOfMemory::InstallHandler();
    void (*volatile other)() = [] { throw std::runtime_error("other"); };
    [&]() noexcept { other(); }();
  }, "terminate called after throwing an instance of 'std::runtime_error'");
}
