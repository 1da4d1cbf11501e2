// The script engine: expressions and statements run from text, reflection on an object
// tree (members, methods with defaults, static calls, enum constants, indexing), and the
// errors a script reports with its name and line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "ZscParser.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "float_Matrix.h"
#include "int_Array.h"
#include "String_Array.h"
#include "taList.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "zscMisc.h"

// The element type of ZscTObj::items. It has a value of its own and the name that taNBase gives
// it, so scripts can reach an element both by position and by name.
class ZscTItem : public taNBase {
 public:
  int v;
  TA_SIMPLE_BASEFUNS(ZscTItem, taNBase);
 private:
  void Initialize() { v = 0; }
  void Destroy() {}
};

// The object most scripts here work on, with one member for each kind of access the engine has to
// handle: numbers, an enum, text, an array, a matrix, a list and a pointer. Scripts use the names
// given in the registration below, so the declarations and that list must be kept in step.
class ZscTObj : public taNBase {
 public:
  enum Mode { OFF = 0, SEQUENTIAL = 1, PERMUTED = 2 };
  int n;
  float rate;
  Mode mode;
  taString label;
  int_Array idx;
  float_Matrix mat;
  taList<ZscTItem> items;
  // A plain pointer that this class does not free, so its target must outlive its use. It starts
  // null, and the null object tests rely on that.
  ZscTObj* other;
  // Raised by UpdateAfterEdit_impl, which lets a script see that its UpdateAfterEdit call reached
  // the C++ override.
  int uae_count;

  // The registration gives factor a default of 2, so a script's Scale(5) is 10 and Scale(5, 3) is
  // 15. The 25 in the reflection table is their sum.
  int Scale(int x, int factor) const { return x * factor; }
  taString Greet(const taString& who) const { return "hi " + who; }
  void Bump() { ++n; }
  // Keeps the address it is given and returns false for null. Scripts use it to pass an object as
  // an argument and then find the same object through the member other.
  bool Link(ZscTObj* o) { other = o; return o != nullptr; }
  static int Twice(int x) { return 2 * x; }
  static int made;   // a class-wide count
  // Reports from C++ code while a script is running, so that a test can check which script line
  // the report is tied to.
  void Complain(const taString& what) { taMisc::Warning("Complain", what); }
  void UpdateAfterEdit_impl() override { ++uae_count; }

  TA_SIMPLE_BASEFUNS(ZscTObj, taNBase);
 private:
  // These are the values a new object starts with. ReflectedObjects sets the same ones again
  // before each row, so a change here has to be made there too.
  void Initialize() { n = 3; rate = 0.5f; mode = SEQUENTIAL; other = nullptr; uae_count = 0; }
  void Destroy() {}
};

TA_TYPE_REG(ZscTItem, taNBase, "a test list element", "") {
  reg.Member(&ZscTItem::v, "v", "", "a value");
}

// The static member row reads this three times, 12 + 12 + 12 = 36, so changing the number breaks
// that row.
int ZscTObj::made = 12;

TA_TYPE_REG(ZscTObj, taNBase, "a test object for scripts", "") {
  // READ_ONLY is what makes the script line "ZscTObj::made += 4;" a compile error. Reading stays
  // possible, through the class name or through an object.
  reg.StaticMember(&ZscTObj::made, "made", "READ_ONLY", "a class-wide count");
  // The numbers are written out a second time here and must match the enum in the class. The text
  // "OFF" assigned to obj.mode is expected to become 0.
  reg.Enum<ZscTObj::Mode>("Mode", {{"OFF", 0}, {"SEQUENTIAL", 1}, {"PERMUTED", 2}});
  reg.Member(&ZscTObj::n, "n", "", "a counter");
  reg.Member(&ZscTObj::rate, "rate", "", "a rate");
  reg.Member(&ZscTObj::mode, "mode", "", "a mode");
  reg.Member(&ZscTObj::label, "label", "", "a label");
  reg.Member(&ZscTObj::idx, "idx", "", "an index list");
  reg.Member(&ZscTObj::mat, "mat", "", "a matrix");
  reg.Member(&ZscTObj::items, "items", "", "child items");
  reg.Member(&ZscTObj::other, "other", "", "another object");
  reg.Member(&ZscTObj::uae_count, "uae_count", "", "after-edit calls");
  // The parameter names turn up in error texts, as in "argument 1 (x) of ZscTObj::Scale". The
  // single default is written as text and belongs to the last parameter, which is why the engine
  // reports that 1 to 2 arguments are taken.
  reg.Method(&ZscTObj::Scale, "Scale", "", "x times factor", {"x", "factor"}, {"2"});
  reg.Method(&ZscTObj::Greet, "Greet", "", "a greeting", {"who"});
  reg.Method(&ZscTObj::Bump, "Bump", "", "n + 1");
  reg.Method(&ZscTObj::Complain, "Complain", "", "reports a warning", {"what"});
  reg.Method(&ZscTObj::Link, "Link", "", "set other", {"o"});
  reg.StaticMethod(&ZscTObj::Twice, "Twice", "", "2 x", {"x"});
}

namespace {

// Gives each test a fresh object, host and script. Members are destroyed in reverse order, so the
// script goes first, then the host, and last the objects whose addresses the host was given. Keep
// that order when adding members.
struct ZscFixture : ::testing::Test {
  ZscTObj obj;
  ZscTObj other;   // for the tests that hand it to the host: it must outlive the host
  ZscStandaloneHost host;
  ZscScript script;

  void SetUp() override {
    // This name starts the text of script errors, as in "test.zsc:2: ", and the error tests
    // compare against it.
    host.SetScriptName("test.zsc");
    obj.name = "obj";
    obj.idx.SetSize(4);
    obj.idx.FillSeq(10);   // 10 11 12 13
    // Two dimensions, of sizes 3 and 2, which makes the six cells filled on the next line.
    obj.mat.SetGeom(2, 3, 2);
    // Cell i holds i / 2, so flat cell 1 is 0.5 and cell [1, 1], which is flat 4, is 2.
    for (int i = 0; i < 6; ++i) obj.mat.SetFmDouble_Flat(i * 0.5, i);
    // The elements hold 100, 101 and 102. Only the middle one gets a name, so finding "second"
    // must give 101.
    for (int i = 0; i < 3; ++i) obj.items.New()->v = 100 + i;
    obj.items[1]->name = "second";
    // The host gets the address of obj and no copy of it, so what a script writes to obj can be
    // checked from C++, and stays there for the next script of the same test.
    host.AddVar("obj", ZscTObj::StatTypeDef(), Variant((taBase*)&obj));
    // Declared as an int, so a value of another type that a script assigns is converted: 4.7 is
    // stored as 4.
    host.AddVar("count", TypeOf<int>(), Variant(0));
  }

  // runs text and gives the value it returns; fails the test on any report
  Variant RunOk(const taString& text) {
    // Made before the compile so that it covers both steps. The checks below do not end the
    // function, so after a failure the caller still gets a value and may report a second mismatch.
    taMsgCapture cap;
    EXPECT_TRUE(script.Compile(text, &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    return script.return_value();
  }
};

// One script and what it must return. Text alone cannot tell an int 3 from a float 3, so the type
// is compared as well.
struct ValCase {
  const char* what;
  const char* text;
  const char* expect;        // the returned value as text
  Variant::VarType type;     // its type, T_Invalid: not checked
};

// Each row is compiled and run by itself, but all rows share one fixture, so the host variable
// count keeps its value from row to row. A row that uses it must set it first.
TEST_F(ZscFixture, ExpressionsAndStatements) {
  // Some results worth tracing: the increments give a = 5, b = 7 and i = 6, so 576. In the bit row
  // shift binds before &, and & before ^, so it is 60 ^ 4 = 56. The loop local t is 0 again on
  // each pass, so s is 0 + 1 + 2 = 3, where a t that lived on would give 4. An int x keeps 2 of
  // 2.9, and adding 1.8 gives 3.8, kept as 3.
  const ValCase cases[] = {
    {"int division truncates", "return 7 / 2;", "3", Variant::T_Int},
    {"negative int division", "return -7 / 2;", "-3", Variant::T_Int},
    {"modulo", "return 17 % 5;", "2", Variant::T_Int},
    {"float division", "return 7.0 / 2;", "3.5", Variant::T_Double},
    {"float literal with f", "return 1.5f * 2;", "3", Variant::T_Float},
    {"precedence", "return 2 + 3 * 4 - (1 + 1) * 2;", "10", Variant::T_Int},
    {"unary minus and not", "return -(3 - 5) + !0;", "3", Variant::T_Int},
    {"comparison and logic", "return 1 < 2 && 3 >= 3 && !(2 == 3) || false;", "true", Variant::T_Bool},
    {"short circuit skips the right side", "int c = 0; bool b = false && (c++ > 0); return c;", "0", Variant::T_Int},
    {"string concat with numbers", "return \"n=\" + 3 + \" r=\" + 0.25;", "n=3 r=0.25", Variant::T_String},
    {"string escapes", "return \"a\\\"b\\\\c\\nd\";", "a\"b\\c\nd", Variant::T_String},
    {"+= on strings", "String s = \"ab\"; s += \"cd\"; s += 5; return s;", "abcd5", Variant::T_String},
    {"int variable stays int", "int x = 2.9; x += 1.8; return x;", "3", Variant::T_Int},
    {"float variable", "float f = 1; f /= 4; return f;", "0.25", Variant::T_Float},
    {"compound operators", "int x = 10; x -= 3; x *= 4; x /= 5; x %= 4; return x;", "1", Variant::T_Int},
    {"pre and post increment", "int i = 5; int a = i++; int b = ++i; i--; return a * 100 + b * 10 + i;", "576", Variant::T_Int},
    {"conditional", "int x = 4; return x > 3 ? \"big\" : \"small\";", "big", Variant::T_String},
    {"nested conditional", "int x = 2; return x == 1 ? 10 : x == 2 ? 20 : 30;", "20", Variant::T_Int},
    {"if else without braces", "int x = 1; if (x > 1) x = 10; else x = 20; return x;", "20", Variant::T_Int},
    {"else if chain", "int x = 5; String r; if (x < 3) { r = \"a\"; } else if (x < 6) { r = \"b\"; } else r = \"c\"; return r;", "b", Variant::T_String},
    {"for loop sum", "int s = 0; for (int i = 0; i < 5; i++) s += i; return s;", "10", Variant::T_Int},
    {"for with host variable", "for (count = 0; count < 4; count += 2) {} return count;", "4", Variant::T_Int},
    {"while with break", "int i = 0; while (true) { if (i >= 7) break; i++; } return i;", "7", Variant::T_Int},
    {"continue skips", "int s = 0; for (int i = 0; i < 6; i++) { if (i % 2) continue; s += i; } return s;", "6", Variant::T_Int},
    {"do while runs once", "int i = 10; do { i++; } while (i < 5); return i;", "11", Variant::T_Int},
    {"break leaves only the inner loop", "int n = 0; for (int i = 0; i < 3; i++) { for (int j = 0; j < 10; j++) { if (j == 2) break; n++; } } return n;", "6", Variant::T_Int},
    {"return leaves loops", "for (int i = 0; ; i++) { if (i == 4) return i * 2; } return -1;", "8", Variant::T_Int},
    {"comments and several statements per line", "int a = 1; /* a /* b */ int b = 2; // rest ignored\nreturn a + b; // done", "3", Variant::T_Int},
    {"block opened and closed on other lines", "int x = 0;\n{ // open\nx = 5;\n}\nreturn x;", "5", Variant::T_Int},
    {"inner block local shadows", "int x = 1; { int x = 2; x = 3; } return x;", "1", Variant::T_Int},
    {"declaration list", "int a = 1, b = a + 1, c; return a + b + c;", "3", Variant::T_Int},
    {"loop local starts fresh each pass", "int s = 0; for (int i = 0; i < 3; i++) { int t; t += i; s += t; } return s;", "3", Variant::T_Int},
    {"casts", "return int(\"12\") + int(2.7) + String(5).length();", "15", Variant::T_Int},
    {"hex and bit operators", "return (0xF0 | 0x0F) & 0x3C ^ 1 << 2;", "56", Variant::T_Int},
    {"string comparison", "String a = \"abc\"; return a == \"abc\" && a < \"abd\" && a != \"x\";", "true", Variant::T_Bool},
    {"string methods", "String nm = \"trial_name_3\"; return nm.after(\"_\") + \"|\" + nm.before(\"_\") + \"|\" + nm.after(\"_\", -1) + \"|\" + nm.contains(\"name\") + \"|\" + nm.length();", "name_3|trial|3|true|12", Variant::T_String},
    {"empty string method", "String e; return e.empty() && !\"x\".empty();", "true", Variant::T_Bool},
    {"editing string method writes back", "String s = \"a-b-c\"; s.gsub(\"-\", \"+\"); return s;", "a+b+c", Variant::T_String},
    {"string index", "String s = \"xyz\"; return s[1];", "y", Variant::T_String},
  };
  for (const ValCase& c : cases) {
    // All rows fail on the same source lines, so the row's name is needed to tell which one it
    // was.
    SCOPED_TRACE(c.what);
    Variant r = RunOk(c.text);
    EXPECT_EQ(r.toString(), taString(c.expect));
    if (c.type != Variant::T_Invalid) {
      EXPECT_EQ(r.type(), c.type) << r.typeName();
    }
  }
}

// Covers access to C++ objects. The rows write to obj and other, so the loop puts most of their
// state back before each one.
TEST_F(ZscFixture, ReflectedObjects) {
  other.name = "other";
  // Known to scripts as oth, so that a row can compare the pointer Link stored in obj.other with
  // the host's own variable.
  host.AddVar("oth", ZscTObj::StatTypeDef(), Variant((taBase*)&other));
  // How some values come about: writing 7.9 to n stores 7, and 7 plus the rate 2 is a float 9. In
  // the index row 10 + 50 + size 4 is 64. I % size is 9 % 4 = 1, which picks 11. The list row adds
  // 100, 5 and size 3. In the Link row oth.n is 8 and the true comparison adds 1.
  const ValCase cases[] = {
    {"member read by . and ->", "return obj.n + obj->n;", "6", Variant::T_Int},
    {"member write converts to the member type", "obj.n = 7.9; obj->rate = 2; return obj.n + obj.rate;", "9", Variant::T_Float},
    {"member increment", "obj.n++; obj.n += 10; return obj.n;", "14", Variant::T_Int},
    {"string member", "obj.label = \"L\"; obj.label += \"x\"; return obj.label;", "Lx", Variant::T_String},
    {"method with default argument", "return obj.Scale(5) + obj.Scale(5, 3);", "25", Variant::T_Int},
    {"method returning text", "return obj.Greet(\"bob\");", "hi bob", Variant::T_String},
    {"void method", "obj.Bump(); obj->Bump(); return obj.n;", "5", Variant::T_Int},
    {"static method", "return ZscTObj::Twice(21);", "42", Variant::T_Int},
    {"static member, as it is now", "int a = ZscTObj::made; return a + ZscTObj::made + obj.made;", "36", Variant::T_Int},
    {"enum constants", "obj.mode = ZscTObj::PERMUTED; return obj.mode == ZscTObj::PERMUTED && ZscTObj::Mode::OFF == 0;", "true", Variant::T_Bool},
    {"enum member from its name", "obj.mode = \"OFF\"; return obj.mode;", "0", Variant::T_Int},
    {"array index read and write", "obj.idx[2] = 50; return obj.idx[0] + obj.idx[2] + obj.idx.size;", "64", Variant::T_Int},
    {"array methods", "obj.idx.SetSize(6); obj.idx.FillSeq(); return obj.idx[5] + obj.idx.size;", "11", Variant::T_Int},
    {"array index through an expression", "int I = 9; return obj.idx[I % obj.idx.size ];", "11", Variant::T_Int},
    // geometry [3,2], innermost first: [1, 1] is flat 1 + 1 * 3
    {"matrix flat and by dims", "obj.mat[5] = 7; return obj.mat[1] + obj.mat[1, 1] + obj.mat[5];", "9.5", Variant::T_Float},
    {"list element and its member", "obj.items[2].v = 5; return obj.items[0].v + obj.items[2].v + obj.items.size;", "108", Variant::T_Int},
    {"list element by name", "return obj.items[\"second\"].v;", "101", Variant::T_Int},
    {"object pointer variable", "ZscTObj* o = obj; o.n = 40; return obj.n;", "40", Variant::T_Int},
    {"object argument and pointer member", "obj.Link(oth); obj.other.n = 8; return oth.n + (obj.other == oth);", "9", Variant::T_Int},
    {"null pointer tests", "ZscTObj* o = NULL; return o == NULL && obj.other == NULL && obj != NULL;", "true", Variant::T_Bool},
    {"generic taBase calls", "obj.UpdateAfterEdit(); return obj.GetName() + obj.uae_count;", "obj1", Variant::T_String},
    {"taMisc call", "return taMisc::Choice(\"go?\", \"Yes\", \"No\");", "0", Variant::T_Int},
  };
  for (const ValCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a row would see what earlier rows wrote, such as n = 14 after the increments.
    // The matrix and the list are not restored: mat[5] stays 7 and items[2].v stays 5 after their
    // rows, so later rows must not count on the values from SetUp there.
    obj.n = 3; obj.rate = 0.5f; obj.mode = ZscTObj::SEQUENTIAL; obj.label = ""; obj.other = nullptr;
    obj.uae_count = 0;
    // The size has to be set again too, because the array methods row leaves six entries. Filling
    // from 10 then restores 10 to 13.
    obj.idx.SetSize(4);
    obj.idx.FillSeq(10);
    // The Link row writes 8 to this object through obj.other.
    other.n = 1;
    Variant r = RunOk(c.text);
    EXPECT_EQ(r.toString(), taString(c.expect));
    if (c.type != Variant::T_Invalid) {
      EXPECT_EQ(r.type(), c.type) << r.typeName();
    }
  }
}

// A host variable's type is fixed by AddVar, and an assignment in a script converts to it. The
// values are read back through the host, after the script has ended.
TEST_F(ZscFixture, HostVariablesKeepTheirType) {
  host.AddVar("nm", TypeOf<taString>(), Variant("a"));
  // Added without a value, so it holds no object until the script assigns one.
  host.AddVar("ptr", ZscTObj::StatTypeDef());
  // The order matters: count is already cut to 4 when it is appended to nm, so the text is "a4"
  // and not "a4.7".
  RunOk("count = 4.7; nm += count; ptr = obj;");
  EXPECT_EQ(host.GetVar("count").type(), Variant::T_Int);
  EXPECT_EQ(host.GetVar("count").toInt(), 4);
  EXPECT_EQ(host.GetVar("nm").toString(), taString("a4"));
  EXPECT_EQ(host.GetVar("ptr").toBase(), &obj);
  // a compiled script runs again with the values the variables have then
  ASSERT_TRUE(script.Compile("count = count * 2;", &host));
  // Compiled once and run twice. The first run takes count from 4 to 8 and the second from 8 to
  // 16, so values must not be fixed at compile time.
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK);
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK);
  EXPECT_EQ(host.GetVar("count").toInt(), 16);
}

TEST_F(ZscFixture, RandomStaticCallStaysInRange) {
  // The script counts the draws outside 0 to 4 itself and returns the count. Any sequence of draws
  // within the range gives 0, so no seed is needed.
  Variant r = RunOk("int bad = 0; for (int i = 0; i < 200; i++) { int k = Random::IntZeroN(5); if (k < 0 || k >= 5) bad++; } return bad;");
  EXPECT_EQ(r.toInt(), 0);
}

// One faulty script together with the place, the text and the stage of its error.
struct ErrCase {
  const char* what;
  const char* text;
  // Counted from 1 in the script's text.
  int line;
  const char* piece;   // must be in the message
  // True if Compile must refuse the text, false if it must compile and then fail in Run.
  bool at_compile;
};

TEST_F(ZscFixture, ErrorsCarryNameAndLine) {
  // An object variable with no object, so that member and method access compile, since the type is
  // known, and fail only when run.
  host.AddVar("nobody", ZscTObj::StatTypeDef());
  const ErrCase cases[] = {
    // a ';' missing at a line's end is named at that line, not at the next one's first word
    {"missing semicolon", "int a = 1;\nint b = 2\nint c = 3;", 2,
     "syntax error: expected ';' after the declaration at the end of this line (found 'int' on line 3)", true},
    {"missing semicolon at the end", "int a = 1;\nint b = 2", 2, "syntax error: expected ';' after the declaration", true},
    {"missing semicolon in a line", "int a = 1 int b = 2;", 1, "syntax error: expected ';' after the declaration, found 'int'", true},
    {"unclosed block", "int a = 1;\n{\na = 2;", 3, "expected '}' to close the block opened on line 2", true},
    {"unterminated string", "String s = \"abc;\n", 1, "unterminated string", true},
    {"unknown name", "int a = 1;\nb = 2;", 2, "unknown name 'b'", true},
    {"unknown member", "int a;\na = obj.nosuch;", 2, "unknown member 'nosuch' of type ZscTObj", true},
    {"unknown method", "\n\nobj.NoSuch(1);", 3, "unknown method 'NoSuch' of type ZscTObj", true},
    {"close member name", "float r = obj.rtae;", 1, "unknown member 'rtae' of type ZscTObj (did you mean rate?)", true},
    {"close method name", "obj.scal(1);", 1, "unknown method 'scal' of type ZscTObj (did you mean Scale?)", true},
    {"close local name", "int count_n = 1;\ncoutn_n = 2;", 2, "unknown name 'coutn_n' (did you mean count_n?)", true},
    {"swapped letters", "int hid = 1;\nint x = hdi;", 2, "unknown name 'hdi' (did you mean hid?)", true},
    {"close class name", "ZscTObk* o = NULL;", 1, "unknown name 'ZscTObk' (did you mean ZscTObj?)", true},
    {"close static name", "int t = ZscTObj::Twise(1);", 1, "unknown method ZscTObj::Twise (did you mean Twice?)", true},
    {"word for a number argument", "obj.Scale(\"five\");", 1,
     "argument 1 (x) of ZscTObj::Scale must be int, got the String \"five\"", false},
    {"wrong argument count", "obj.Scale();", 1, "wrong number of arguments: ZscTObj::Scale takes 1 to 2 arguments, got 0", true},
    {"wrong static argument count", "int x =\n ZscTObj::Twice(1, 2);", 2, "ZscTObj::Twice takes 1 argument, got 2", true},
    {"unknown enum value", "int m = ZscTObj::RANDOM;", 1, "unknown enum value or static method ZscTObj::RANDOM", true},
    {"assign to a static member", "\nZscTObj::made += 4;", 2, "static member ZscTObj::made is read-only in scripts", true},
    {"unknown type", "int m = NoType::X;", 1, "unknown type 'NoType'", true},
    {"break outside a loop", "int a;\nbreak;", 2, "'break' outside a loop", true},
    {"assign to a literal", "3 = 4;", 1, "needs a variable", true},
    {"integer division by zero", "int z = 0;\nint a = 5 / z;", 2, "division by zero", false},
    {"modulo by zero", "int z = 0;\n\nint a = 5 % z;", 3, "modulo by zero", false},
    {"float division by zero", "float z = 0;\nfloat a = 1.5 / z;", 2, "division by zero", false},
    {"null object member", "int a = 0;\na = nobody.n;", 2, "null object: cannot read member 'n' of 'nobody'", false},
    {"null object method", "\nnobody.Bump();", 2, "null object: cannot call method 'Bump' of 'nobody'", false},
    {"null object write", "nobody.n = 1;", 1, "null object: cannot set member 'n'", false},
    {"array index out of range", "int a = 0;\na = obj.idx[4];", 2, "index out of range: 4 in int_Array of size 4", false},
    {"negative index", "obj.idx[-1] = 3;", 1, "index out of range: -1", false},
    {"list index out of range", "int v = obj.items[3].v;", 1, "index out of range: 3", false},
    {"matrix index out of range", "float f = obj.mat[3, 0];", 1, "index out of range in a matrix", false},
    {"wrong type for int", "int a = \"abc\";", 1, "cannot convert String \"abc\" to int", false},
    {"wrong object type", "ZscTObj* o = obj.items[0];", 1, "cannot convert an object of type ZscTItem to ZscTObj*", false},
    {"wrong argument type", "obj.Link(obj.items[0]);", 1, "argument 1 (o) of ZscTObj::Link must be ZscTObj*, got ZscTItem", false},
    {"number where object expected", "obj.other = 5;", 1, "cannot convert int 5 to ZscTObj*", false},
    {"operator on an object", "int a = obj + 1;", 1, "operator '+' cannot take ZscTObj and int", false},
    // a void method's result would be NULL or 0 without a word
    {"void result declared", "ZscTObj* o = obj.Bump();", 1,
     "ZscTObj::Bump returns nothing (void), so it cannot give a value to 'o': call it as a statement of its own", false},
    {"void result into a number", "int a = 0;\na = obj.Bump();", 2, "ZscTObj::Bump returns nothing (void), so it cannot give a value to 'a'", false},
    {"void result into a member", "\nobj.label = obj.Bump();", 2, "ZscTObj::Bump returns nothing (void), so it cannot give a value to 'label'", false},
  };
  for (const ErrCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each row, so that the count of one error below belongs to this row alone.
    taMsgCapture cap;
    bool ok = script.Compile(c.text, &host);
    EXPECT_EQ(ok, !c.at_compile);
    // Only a text that compiled is run. For the others the compile error is the one to look at.
    if (ok) {
      EXPECT_EQ(script.Run(), ZscScript::RUN_ERROR);
    }
    // One fault must give one report, with no follow-up errors. This check ends the whole test
    // when it fails, so the rows after it are not tried.
    ASSERT_EQ(cap.errors(), 1);
    // The argument picks the kind of report. The shell test below reads an Info with 0, a Warning
    // with 1 and errors with 2.
    taString msg = cap.Last(2);
    EXPECT_TRUE(msg.startsWith("test.zsc:" + taString(c.line) + ": ")) << msg;
    EXPECT_TRUE(msg.contains(c.piece)) << msg;
    // The line must be available as a number too, not only inside the message.
    EXPECT_EQ(script.error_line(), c.line);
  }
}

TEST_F(ZscFixture, ReportsFromACalledMethodNameTheScriptLineThatCalledIt) {
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile("int a = 1;\nobj.Complain(\"too loud\");\nobj.other.Bump();", &host));
  EXPECT_EQ(script.Run(), ZscScript::RUN_ERROR);
  // Must hold before the two messages are taken by index.
  ASSERT_EQ(cap.msgs.size(), 2u);
  EXPECT_EQ(cap.msgs[0].text, "Complain too loud");
  // For a report from called C++ code the place is kept apart from the text, which stays as the
  // method gave it.
  EXPECT_EQ(cap.msgs[0].where, "test.zsc:2");
  // the script's own error names its place in its text, once
  EXPECT_TRUE(cap.msgs[1].text.startsWith("test.zsc:3: null object")) << cap.msgs[1].text;
  // The place is already at the start of this text. If it were set here as well, it would be shown
  // twice.
  EXPECT_EQ(cap.msgs[1].where, "");
  // after the run, and outside any script, a report has no place
  obj.Complain("again");
  // The place must be cleared even though the run ended in an error. Otherwise later reports from
  // plain C++ code would point at a script line that has nothing to do with them.
  EXPECT_EQ(cap.msgs.back().where, "");
}

TEST_F(ZscFixture, SuggestionsOnlyForCloseNamesAndNumberTextStillConverts) {
  taMsgCapture cap;
  // No member name is near "nosuch", so the error must come without a suggestion, unlike "rtae" in
  // the table above.
  EXPECT_FALSE(script.Compile("int a = obj.nosuch;", &host));
  EXPECT_FALSE(cap.Last(2).contains("did you mean")) << cap.Last(2);
  // Text that reads as a number is accepted for an int parameter, blanks around it included: 4 * 3
  // = 12. The word "five" in the error table is refused.
  EXPECT_EQ(RunOk("return obj.Scale(\"4\", \" 3 \");").toInt(), 12);
}

TEST_F(ZscFixture, TopSettingsReplaceTopLevelInitialisersOnly) {
  // Pairs of a variable name and its new value as text. They are set before RunOk because that
  // compiles and runs in one go.
  script.top_settings = {{"n", "5"}, {"lr", "0.25"}, {"tag", "a b"}, {"unused", "1"}};
  // The n at top level becomes 5 in place of 3, while the n inside the loop's block keeps its 7
  // and hands it to inner. The variable inner has no setting and keeps what the script gives it.
  Variant r = RunOk("int n = 3;\nfloat lr = 0.5;\nString tag = \"none\";\n"
                    "int inner = 0;\nfor (int i = 0; i < 1; i++) { int n = 7; inner = n; }\n"
                    "return tag + \":\" + n + \":\" + lr + \":\" + inner;");
  EXPECT_EQ(r.toString(), taString("a b:5:0.25:7"));
  // One flag for each setting, in the same order. The last is false because the script declares no
  // variable of that name, which is how a caller can find a mistyped setting.
  EXPECT_EQ(script.top_settings_used, (std::vector<bool>{true, true, true, false}));

  // a value of the wrong kind fails on the declaration's line
  script.top_settings = {{"n", "abc"}};
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile("float x = 1;\nint n = 3;\n", &host));
  EXPECT_EQ(script.Run(), ZscScript::RUN_ERROR);
  EXPECT_EQ(cap.Last(2), taString("test.zsc:2: cannot convert String \"abc\" to int in the declaration of 'n'"));
}

// An error ends the run but does not take back what was done before it.
TEST_F(ZscFixture, RunStopsAtTheErrorAndTheProcessGoesOn) {
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile("count = 1;\nint z = 0;\ncount = 5 / z;\ncount = 3;", &host));
  EXPECT_EQ(script.Run(), ZscScript::RUN_ERROR);
  // The first line's 1 is kept and the last line's 3 never arrives, so the run ended at the
  // division.
  EXPECT_EQ(host.GetVar("count").toInt(), 1);
  // the same compiled script runs again after an error
  EXPECT_EQ(script.Run(), ZscScript::RUN_ERROR);
  // One error from each of the two runs.
  EXPECT_EQ(cap.errors(), 2);
}

// a host that asks to stop after a number of polls
class StopAfterHost : public ZscStandaloneHost {
 public:
  int polls = 0;
  int limit = 50;
  // Counts first and then compares, so with a limit of 50 the first 50 calls return false and the
  // 51st is the first to ask for a stop.
  bool StopRequested() override { return ++polls > limit; }
};

// A loop that would never end must be left when the host asks. That counts as a result of its own,
// RUN_STOPPED, and reports no error.
TEST(ZscStop, StopRequestEndsAnEndlessLoopQuietly) {
  StopAfterHost host;
  host.AddVar("k", TypeOf<int>(), Variant(0));
  ZscScript s;
  taMsgCapture cap;
  // The variable k lives in the host, so the number of passes can still be read after the run was
  // cut short.
  ASSERT_TRUE(s.Compile("while (true) { k++; }", &host));
  EXPECT_EQ(s.Run(), ZscScript::RUN_STOPPED);
  EXPECT_EQ(cap.errors(), 0);
  int k = host.GetVar("k").toInt();
  // The bounds leave room for how often the engine polls. With one poll in each pass, 50 refusals
  // allow no more than 50 increments; with several polls in a pass k is lower, but must still get
  // past 10.
  EXPECT_GT(k, 10);
  EXPECT_LE(k, 50);
}

TEST(ZscShell, CompileRunClearFilesAndStrings) {
  // The shell is shared by the whole process, so this test uses the existing one and does not make
  // its own.
  zscShell* sh = zscMisc::TopShell;
  // Ends the test if there is no shell, since all the steps below go through the pointer.
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(sh, zscMisc::GetTopShell());
  {
    taMsgCapture cap;
    // A file that does not exist gives false and no message of any kind, while a file that exists
    // but fails is reported, as the second script shows.
    EXPECT_FALSE(sh->CompileRunClear("/nonexistent/dir/.calvetrarc"));
    EXPECT_TRUE(cap.msgs.empty());
  }
  taString fname = ::testing::TempDir() + "zsc_shell_test.zsc";
  {
    // The inner braces close the stream, so the text is fully written before the shell opens the
    // file.
    std::ofstream out(fname.str());
    // The loop adds 1 + 2 + 3 + 4, so the message must be "sum 10".
    out << "// start-up\nint n = 0;\nfor (int i = 1; i <= 4; i++) n += i;\ntaMisc::Info(\"sum\", n);\n";
  }
  {
    taMsgCapture cap;
    EXPECT_TRUE(sh->CompileRunClear(fname));
    EXPECT_EQ(cap.Last(0), taString("sum 10"));
    // The shell drops the compiled script once it has run, so nothing is left over from the file.
    EXPECT_FALSE(sh->src_prog.script.compiled());
  }
  {
    // Opening the same name again empties the file, so the first script is gone.
    std::ofstream out(fname.str());
    out << "int a = 1;\nint b = a / 0;\n";
  }
  {
    taMsgCapture cap;
    EXPECT_FALSE(sh->CompileRunClear(fname));
    EXPECT_TRUE(cap.Last(2).startsWith(fname + ":2: ")) << cap.Last(2);
  }
  std::remove(fname.chars());
  {
    taMsgCapture cap;
    EXPECT_TRUE(sh->RunString("taMisc::Warning(\"w\", 1 + 1);"));
    EXPECT_EQ(cap.Last(1), taString("w 2"));
    // Text that has no file is reported under the name "shell", with lines counted from 1.
    EXPECT_FALSE(sh->RunString("x = ;"));
    EXPECT_TRUE(cap.Last(2).startsWith("shell:1: ")) << cap.Last(2);
  }
}

// Each input here could bring down or mislead a simple parser or evaluator. What is wanted is an
// ordinary error with a clear text, or a normal end for the last one.
TEST(ZscGuards, PathologicalInputIsAnErrorNotACrash) {
  ZscStandaloneHost host;
  ZscScript s;
  taMsgCapture cap;
  // 5000 nested parentheses. A parser that calls itself for each level could run out of stack, so
  // the depth has to be limited and the limit reported.
  taString deep = "int a = " + taString("(").repeat(5000) + "1" + taString(")").repeat(5000) + ";";
  EXPECT_FALSE(s.Compile(deep, &host));
  EXPECT_TRUE(cap.Last(2).contains("nesting too deep")) << cap.Last(2);
  EXPECT_FALSE(s.Compile("int a = 1; @", &host));
  EXPECT_TRUE(cap.Last(2).contains("cannot read the character '@'")) << cap.Last(2);
  // a compressed project given as a script: its first byte is named, not shown
  EXPECT_FALSE(s.Compile(taString("\x1f\x8b\x08"), &host));
  EXPECT_TRUE(cap.Last(2).contains("cannot read the byte 0x1f, which is no text")) << cap.Last(2);
  EXPECT_FALSE(s.Compile("/* never closed", &host));
  EXPECT_TRUE(cap.Last(2).contains("unterminated /* comment")) << cap.Last(2);
  EXPECT_FALSE(s.Compile("int x = this.n;", &host));
  // The compile before this one failed, so there is nothing to run, and Run must say so with a
  // status of its own.
  EXPECT_EQ(s.Run(), ZscScript::RUN_NOT_COMPILED);
  // The smallest int is built by a subtraction because 2147483648 does not fit an int. Dividing it
  // by -1 overflows, which is undefined in C++ and stops the process on some processors, and the
  // same goes for the remainder. Only the status is checked, not the value.
  s.Compile("int m = -2147483647 - 1; int r = m / -1; return r % -1;", &host);
  EXPECT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last(2);
}

// Numeric locals and temporaries are computed on typed values; their results, types and errors
// must be those of the Variant path, which a Variant local or host variable still takes.
struct TypedRun {
  ZscScript::RunStatus st;
  taString val, err;
  Variant::VarType type;
};

// Runs one text in a script of its own and returns all there is to compare, without failing the
// test itself. The capture takes in the reports, since many of the combinations below are meant to
// fail.
TypedRun RunQuiet(ZscStandaloneHost& host, const taString& text) {
  ZscScript s;
  taMsgCapture cap;
  // These values are what the caller gets if the text does not compile.
  TypedRun r{ZscScript::RUN_NOT_COMPILED, "", "", Variant::T_Invalid};
  if (!s.Compile(text, &host)) return r;
  r.st = s.Run();
  r.val = s.return_value().toString();
  r.type = s.return_value().type();
  r.err = s.error_msg();
  return r;
}

// Runs each operation twice, once on typed locals and once through Variants, and compares the two.
// There are no expected values in the test: the Variant path is the reference. 14 values in
// ordered pairs, with 18 operators and 13 statements, make 196 * 31 = 6076 comparisons.
TEST(ZscTyped, NumericLocalsGiveTheResultsTypesAndErrorsOfVariants) {
  struct Val {
    const char* type;
    const char* text;
  };
  // Picked to reach the edges: zeros for division and modulo, the largest int for overflow, an
  // int64_t too wide for an int, negative numbers, and a double far beyond the range of float.
  const Val vals[] = {
      {"bool", "true"},      {"bool", "false"},        {"int", "7"},          {"int", "-3"},
      {"int", "0"},          {"int", "2147483647"},    {"int64_t", "-5"},     {"int64_t", "9000000000"},
      {"float", "2.5f"},     {"float", "-0.1f"},       {"float", "0"},        {"double", "1e300"},
      {"double", "-7.25"},   {"double", "0.1"},
  };
  const char* ops[] = {"+", "-", "*", "/", "%", "<", "<=", "==", "!=", ">", ">=", "&", "|", "^", "<<", ">>", "&&", "||"};
  // These all write to a, so they also test the conversion back to the type of a. With an int a of
  // 7 and a float b of 2.5, "a += b;" computes 9.5 and must store it as an int.
  const char* stmts[] = {"a += b;", "a -= b;", "a *= b;", "a /= b;", "a %= b;", "a = b;", "a++;", "--a;",
                         "a = -b;", "a = !b;", "a = ~b;", "a = b > 0 ? b : a;", "a = int(b) + float(b);"};
  for (const Val& x : vals) {
    for (const Val& y : vals) {
      // The value is cast to its type, as in "int a = int(7); ", so that the Variant version below
      // starts from a value of exactly the same type and differs only in how the variable is
      // declared.
      const taString decl_typed = taString(x.type) + " a = " + x.type + "(" + x.text + "); " + y.type + " b = " + y.type + "(" + y.text + "); ";
      const taString decl_var = taString("Variant a = ") + x.type + "(" + x.text + "); Variant b = " + y.type + "(" + y.text + "); ";
      for (const char* op : ops) {
        // A new host for each operator, so that no combination can affect the next.
        ZscStandaloneHost host;
        const taString expr = taString("return a ") + op + " b;";
        TypedRun t = RunQuiet(host, decl_typed + expr), v = RunQuiet(host, decl_var + expr);
        SCOPED_TRACE((decl_typed + expr).chars());
        // Two texts that both fail to compile would compare as equal and prove nothing, so the
        // reference must have compiled.
        ASSERT_NE(v.st, ZscScript::RUN_NOT_COMPILED);
        EXPECT_EQ(t.st, v.st);
        // Failing pairs count as well: a division by zero must give the same message on both
        // paths. Both texts are a single line, so the line number in the message agrees.
        EXPECT_EQ(t.err, v.err);
        EXPECT_EQ(t.val, v.val);
        EXPECT_EQ(t.type, v.type);
      }
      for (const char* st : stmts) {
        // the reference keeps a in a host variable of the same type, whose writes convert
        ZscStandaloneHost typed_host, var_host;
        const taString body = taString(st) + " return a;";
        TypedRun t = RunQuiet(typed_host, decl_typed + body);
        // Lets the engine itself compute the start value with the same cast as the typed text, so
        // no second conversion in C++ can differ from it.
        ZscScript init;
        ASSERT_TRUE(init.Compile(taString("return ") + x.type + "(" + x.text + ");", &var_host));
        ASSERT_EQ(init.Run(), ZscScript::RUN_OK);
        // Has to come before the next run, because that text does not declare a and finds it in
        // the host. The type is looked up from the name used in the typed declaration.
        var_host.AddVar("a", ZscParser::BuiltinTypeName(x.type), init.return_value());
        TypedRun v = RunQuiet(var_host, taString("Variant b = ") + y.type + "(" + y.text + "); " + body);
        SCOPED_TRACE((decl_typed + body).chars());
        EXPECT_EQ(t.st, v.st);
        EXPECT_EQ(t.err, v.err);
        EXPECT_EQ(t.val, v.val);
        EXPECT_EQ(t.type, v.type);
      }
    }
  }
}

// Mixes typed locals with host variables and method calls inside loops, this time against fixed
// results.
TEST(ZscTyped, LoopsOverTypedLocalsAndHostVariables) {
  // Declared before the host, which is given its address, so it is destroyed after it.
  int_Array arr;
  ZscStandaloneHost host;
  host.AddVar("arr", int_Array::StatTypeDef(), Variant((taBase*)&arr));
  host.AddVar("n", TypeOf<int>(), Variant(1000));
  host.AddVar("scale", TypeOf<double>(), Variant(0.5));
  // The float sum adds 0.1f a thousand times and must be rounded to float at each step, which ends
  // just below 100. The double sum is 0.5 * 499500 = 249750. For bool, k is 1 + 1 = 2 and b stays
  // 1 after b++, so 21. The while loop ends at i = 6, when d reaches 3, and the do loop counts
  // down to 3. The last row stores 21 at index 2 and adds the size 4.
  const ValCase cases[] = {
      {"float sum rounds at every step", "float s = 0; for (int i = 0; i < n; i++) s += 0.1f; return s;", "99.999", Variant::T_Float},
      {"double sum", "double s = 0; for (int i = 0; i < n; i++) { s += i * scale; } return s;", "249750", Variant::T_Double},
      {"int overflow wraps", "int x = 2147483647; x++; return x;", "-2147483648", Variant::T_Int},
      {"int64 keeps its width", "int64_t x = 2147483647; x++; return x;", "2147483648", Variant::T_Int64},
      {"bool counts as a number", "bool b = true; int k = b + b; b++; return k * 10 + b;", "21", Variant::T_Int},
      {"while and do over typed tests", "int i = 0; double d = 0; while (i < 10 && d < 3.0) { d += 0.5; i++; } do { i--; } while (i > 3); return i;", "3", Variant::T_Int},
      {"typed values passed to methods", "int k = 3; arr.SetSize(k + 1); arr.Set(k - 1, k * 7); return arr[2] + arr.size;", "25", Variant::T_Int},
  };
  for (const ValCase& c : cases) {
    SCOPED_TRACE(c.what);
    TypedRun r = RunQuiet(host, c.text);
    EXPECT_EQ(r.st, ZscScript::RUN_OK) << r.err;
    // Only the start of the text is compared, because the float sum has more digits than the table
    // gives. The type check below is still exact.
    EXPECT_TRUE(r.val.startsWith(c.expect)) << r.val;
    EXPECT_EQ(r.type, c.type);
  }
}

}  // namespace
