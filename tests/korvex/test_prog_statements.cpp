// The statement and call elements a program is built from besides loops and conditions:
// assignment, print, a method call on an object variable and a static method call -- their
// text, their run, what they write and report when not set up, and the typed code they are
// made from.

#include <gtest/gtest.h>

#include <functional>

#include "AssignExpr.h"
#include "DataTable.h"
#include "MethodCall.h"
#include "PrintExpr.h"
#include "Random.h"
#include "StaticMethodCall.h"
#include "Program.h"
#include "taMsgSink.h"

namespace {

struct StatementsFixture {
  Program prog;
  DataTable tbl;
  ProgVar* x;
  ProgVar* n;
  ProgVar* tv;
  StatementsFixture() {
    prog.name = "Statements";
    x = prog.vars.New(1, nullptr, "x");
    x->SetInt(0);
    n = prog.vars.New(1, nullptr, "n");
    n->SetInt(-1);
    tv = prog.vars.New(1, nullptr, "tbl");
    tv->SetObjectType(DataTable::StatTypeDef());
    tv->SetObject(&tbl);
  }
  template <class T> T* Add() { return static_cast<T*>(prog.prog_code.New(1, T::StatTypeDef())); }
};

}  // namespace

TEST(ProgStatements, AssignPrintAndMethodCallRunAsWritten) {
  StatementsFixture f;
  auto* as = f.Add<AssignExpr>();
  as->result_var = f.x;
  as->expr = "2 * 3 + 1";
  auto* mc = f.Add<MethodCall>();
  mc->obj = f.tv;
  mc->method = "AddRows";
  mc->UpdateAfterEdit();
  ASSERT_EQ(mc->meth_args.size, 1);   // n, with its default 1
  mc->meth_args.FastEl(0)->expr = "x - 4";
  auto* row = f.Add<MethodCall>();   // the result into a variable, the argument-less form
  row->obj = f.tv;
  row->method = "AddBlankRow";
  row->result_var = f.n;
  row->UpdateAfterEdit();
  auto* pr = f.Add<PrintExpr>();
  pr->expr = "\"x is\", x, \"rows\", tbl->rows";
  f.prog.GenScript();
  const std::vector<ProgLine>& ls = f.prog.main_lines();
  ASSERT_EQ(ls.size(), 4u) << Program::LinesText(ls);
  EXPECT_EQ(ls[0].code, taString("x = 2 * 3 + 1;"));
  EXPECT_EQ(ls[1].code, taString("tbl->AddRows(x - 4);"));
  EXPECT_EQ(ls[2].code, taString("n = tbl->AddBlankRow();"));
  EXPECT_EQ(ls[3].code, taString("taMisc::Info(\"x is\", x, \"rows\", tbl->rows);"));
  for (const ProgLine& l : ls) EXPECT_TRUE(l.IsMainLine()) << l.code;

  taMsgCapture cap;
  ASSERT_EQ(f.prog.Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(f.prog.GetVar("x").toInt(), 7);
  EXPECT_EQ(f.tbl.rows, 4);
  EXPECT_EQ(f.prog.GetVar("n").toInt(), 3);   // the new row's index
  EXPECT_TRUE(cap.Contains("x is 7 rows 4")) << cap.Last();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();

  // an argument left empty takes its default: one more row
  mc->meth_args.FastEl(0)->expr = "";
  ASSERT_EQ(f.prog.Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(f.tbl.rows, 6);
}

TEST(ProgStatements, UnsetPartsWriteACommentAndFailTheCheck) {
  struct Case {
    const char* what;
    std::function<ProgEl*(StatementsFixture&)> make;
    const char* line;
    const char* check;
  } cases[] = {
      {"assignment without a variable", [](StatementsFixture& f) {
         auto* a = f.Add<AssignExpr>();
         a->expr = "1";
         return a;
       }, "// AssignExpr ERROR: result_var not set", "result_var is NULL"},
      {"assignment without an expression", [](StatementsFixture& f) {
         auto* a = f.Add<AssignExpr>();
         a->result_var = f.x;
         return a;
       }, "// AssignExpr ERROR: expr is empty", "expression is empty"},
      {"method call without an object", [](StatementsFixture& f) {
         auto* m = f.Add<MethodCall>();
         m->method = "AddRows";
         return m;
       }, "// MethodCall ERROR: obj not set", "obj is NULL"},
      {"method call of a method the type lacks", [](StatementsFixture& f) {
         auto* m = f.Add<MethodCall>();
         m->obj = f.tv;
         m->method = "Fly";
         return m;
       }, "// MethodCall ERROR: no method Fly of tbl", "no method Fly of tbl (DataTable)"},
      {"print of more than nine pieces", [](StatementsFixture& f) {
         auto* p = f.Add<PrintExpr>();
         p->expr = "1, 2, 3, 4, 5, 6, 7, 8, 9, f(10, 11)";
         return p;
       }, "taMisc::Info(1, 2, 3, 4, 5, 6, 7, 8, 9, f(10, 11));", "print takes at most nine pieces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementsFixture f;
    ProgEl* el = c.make(f);
    f.prog.GenScript();
    ASSERT_EQ(f.prog.main_lines().size(), 1u) << Program::LinesText(f.prog.main_lines());
    EXPECT_EQ(f.prog.main_lines()[0].code, taString(c.line));
    taMsgCapture cap;
    EXPECT_FALSE(el->CheckConfig(false));
    EXPECT_TRUE(cap.Contains(c.check)) << cap.Last();
  }
  // a configured element passes
  StatementsFixture f;
  auto* a = f.Add<AssignExpr>();
  a->result_var = f.x;
  a->expr = "x + 1";
  taMsgCapture cap;
  EXPECT_TRUE(a->CheckConfig(false)) << cap.Last();
}

TEST(ProgStatements, MadeFromTypedCode) {
  StatementsFixture f;
  auto* as = f.Add<AssignExpr>();
  auto* mc = f.Add<MethodCall>();
  auto* pr = f.Add<PrintExpr>();
  struct Case {
    const char* code;
    bool assign, call, print;
  } cases[] = {
      {"x = n + 1;", true, false, false},
      {"x = tbl->rows + f(1)", true, false, false},
      {"x == 1", false, false, false},          // a comparison
      {"int x = 1;", false, false, false},      // a declaration is a script line
      {"tbl.rows = 2", false, false, false},    // a member: a script line
      {"x += 2", false, false, false},
      {"nobody = 3", false, false, false},      // no such variable
      {"n = tbl->AddBlankRow()", false, true, false},
      {"tbl.AddRows(3);", false, true, false},
      {"tbl.Fly()", false, false, false},
      {"x.AddRows(1)", false, false, false},    // x holds no object
      {"print x, n", false, false, true},
      {"taMisc::Info(\"a\", x);", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(as->CanCvtFmCode(c.code, as), c.assign);
    EXPECT_EQ(mc->CanCvtFmCode(c.code, mc), c.call);
    EXPECT_EQ(pr->CanCvtFmCode(c.code, pr), c.print);
  }
  ASSERT_TRUE(as->CvtFmCode("x = n + 1;"));
  EXPECT_EQ(as->result_var.ptr(), f.x);
  EXPECT_EQ(as->expr, taString("n + 1"));
  ASSERT_TRUE(mc->CvtFmCode("n = tbl.AddRows(f(1, 2))"));
  EXPECT_EQ(mc->obj.ptr(), f.tv);
  EXPECT_EQ(mc->method, taString("AddRows"));
  EXPECT_EQ(mc->result_var.ptr(), f.n);
  ASSERT_EQ(mc->meth_args.size, 1);
  EXPECT_EQ(mc->meth_args.FastEl(0)->expr, taString("f(1, 2)"));
  ASSERT_TRUE(pr->CvtFmCode("print \"x\", x;"));
  EXPECT_EQ(pr->expr, taString("\"x\", x"));
}

// A static call typed as code becomes the element (the result into its variable, the arguments
// as typed, a trailing one left to its default), writes its line and runs; code that is no
// static call of a known type is not taken, and an argument without a default left empty
// fails the check
TEST(ProgStatements, StaticMethodCallFromTypedCode) {
  StatementsFixture f;
  auto* sc = f.Add<StaticMethodCall>();
  const struct {
    const char* code;
    bool call;
  } cases[] = {
      {"x = Random::IntZeroN(1);", true},
      {"Random::IntMinMax(2, 3)", true},
      {"Random::Fly(1)", false},     // no such method
      {"Nowhere::IntZeroN(1)", false},   // no such type
      {"tbl.AddRows(1)", false},     // a method of an object
      {"x = 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(sc->CanCvtFmCode(c.code, sc), c.call);
  }
  ASSERT_TRUE(sc->CvtFmCode("x = Random::IntMinMax(n + 8, 8)"));
  EXPECT_EQ(sc->object_type, Random::StatTypeDef());
  EXPECT_EQ(sc->method, taString("IntMinMax"));
  EXPECT_EQ(sc->result_var.ptr(), f.x);
  ASSERT_EQ(sc->meth_args.size, 3);
  EXPECT_EQ(sc->meth_args.FastEl(0)->expr, taString("n + 8"));
  EXPECT_EQ(sc->meth_args.FastEl(2)->expr, taString(""));
  f.prog.GenScript();
  ASSERT_EQ(f.prog.main_lines().size(), 1u) << Program::LinesText(f.prog.main_lines());
  EXPECT_EQ(f.prog.main_lines()[0].code, taString("x = Random::IntMinMax(n + 8, 8);"));
  taMsgCapture cap;
  ASSERT_EQ(f.prog.Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(f.prog.GetVar("x").toInt(), 7);   // the only integer in 7 .. 7

  sc->meth_args.FastEl(1)->expr = "";
  EXPECT_FALSE(sc->CheckConfig(false));
  EXPECT_TRUE(cap.Contains("argument max of IntMinMax has no value and no default")) << cap.Last();
}
