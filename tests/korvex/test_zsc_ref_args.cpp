// Methods that take objects by value or by reference, and values by non-const reference,
// called from scripts: an object argument is the script's object itself, a reference to a
// value is a variable (local, host variable, member or element) that takes back what the
// method wrote, and an object returned by value lives as long as the script holds it.
#include <gtest/gtest.h>

#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "TypeRegRef.h"
#include "int_Array.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taNBase.h"
#include "taVector3i.h"

// Checks how script arguments reach C++ parameters of different kinds and how results come back.
// ZscRefObj offers small methods with easily checked arithmetic, and the fixture hands two such
// objects and an int to the script host. Two tests walk tables of script texts, one comparing
// return values and the other error messages, while the last test calls registered methods
// directly with Variant arrays. The objects and the host live across the rows of a table, so the
// first table restores their state before each script.
class ZscRefObj : public taNBase {
 public:
  int n;
  int_Array idx;
  taVector3i corner;
  ZscRefObj* other;

  // half and rest are pure outputs whose old values are not read; x = 7 gives 3 and 1.
  void Split(int x, int& half, int& rest) const {
    half = x / 2;
    rest = x % 2;
  }
  void Grow(taVector3i& v, int by) const { v.x += by, v.y += by, v.z += by; }
  int Sum(const taVector3i& v) const { return v.x + v.y + v.z; }
  int SumDoubled(taVector3i v) const {   // a copy: the caller's object keeps its values
    v.x *= 2, v.y *= 2, v.z *= 2;
    return v.x + v.y + v.z;
  }
  taVector3i Corner() const { return corner; }
  // Reads both arguments before writing them, so the caller's values must travel in as well as
  // out.
  void Toggle(bool& on, float& level) const {
    on = !on;
    level += 0.5f;
  }
  // Exchanges the two pointers and leaves the objects they point to alone.
  static void Swap(ZscRefObj*& a, ZscRefObj*& b) { std::swap(a, b); }

  TA_SIMPLE_BASEFUNS(ZscRefObj, taNBase);
 private:
  void Initialize() { n = 0; corner.SetXYZ(1, 2, 3); other = nullptr; }
  void Destroy() {}
};

TA_TYPE_REG(ZscRefObj, taNBase, "a test object with reference arguments", "") {
  reg.Member(&ZscRefObj::n, "n", "", "a counter");
  reg.Member(&ZscRefObj::idx, "idx", "", "an index list");
  reg.Member(&ZscRefObj::corner, "corner", "", "a corner");
  reg.Member(&ZscRefObj::other, "other", "", "another object");
  RegRefMethod(reg, &ZscRefObj::Split, "Split", "", "x / 2 and x % 2", {"x", "half", "rest"});
  // The single default belongs to the last parameter, by, so Grow(v) adds 1 to each coordinate.
  RegRefMethod(reg, &ZscRefObj::Grow, "Grow", "", "v + by", {"v", "by"}, {"1"});
  RegRefMethod(reg, &ZscRefObj::Sum, "Sum", "", "x + y + z", {"v"});
  RegRefMethod(reg, &ZscRefObj::SumDoubled, "SumDoubled", "", "2 (x + y + z)", {"v"});
  RegRefMethod(reg, &ZscRefObj::Corner, "Corner", "", "a copy of corner");
  RegRefMethod(reg, &ZscRefObj::Toggle, "Toggle", "", "flips on, level + 0.5", {"on", "level"});
  RegRefStaticMethod(reg, &ZscRefObj::Swap, "Swap", "", "swaps a and b", {"a", "b"});
}

namespace {

struct ZscRefArgs : ::testing::Test {
  ZscRefObj obj, other;
  ZscStandaloneHost host;
  ZscScript script;
  void SetUp() override {
    host.SetScriptName("ref.zsc");
    // Gives idx an element 2, which one of the scripts passes by reference.
    obj.idx.SetSize(3);
    host.AddVar("obj", ZscRefObj::StatTypeDef(), Variant((taBase*)&obj));
    host.AddVar("oth", ZscRefObj::StatTypeDef(), Variant((taBase*)&other));
    host.AddVar("count", TypeOf<int>(), Variant(0));
  }
};

TEST_F(ZscRefArgs, ReferenceArgumentsTakeTheMethodsValuesAndObjectsArePassedAsThemselves) {
  // Several scripts pack their results into one number, so that a single string compare covers
  // them. In the copy case c starts as 1, 2, 3, gets x = 50, and Grow makes it 51, 3, 4, while
  // obj.corner keeps 1, 2, 3: 51 * 1000 + 1 * 10 + 6 = 51016.
  struct Case {
    const char* what;
    const char* text;
    const char* expect;
  } cases[] = {
      {"typed locals", "int h = 0; int r = 9; obj.Split(7, h, r); return h * 10 + r;", "31"},
      {"a Variant local and a host variable", "Variant h; obj.Split(9, h, count); return h * 10 + count;", "41"},
      {"a member and an array element", "obj.Split(5, obj.n, obj.idx[2]); return obj.n * 10 + obj.idx[2];", "21"},
      {"bool and float", "bool on = false; float lv = 1; obj.Toggle(on, lv); obj.Toggle(on, lv); obj.Toggle(on, lv); return String(on) + \" \" + lv;",
       "true 2.5"},
      {"an object by reference is changed in place", "obj.Grow(obj.corner, 2); obj.Grow(obj.corner); return obj.corner.x * 100 + obj.corner.z;", "406"},
      {"an object by const reference", "return obj.Sum(obj.corner);", "6"},
      {"an object by value is copied", "int s = obj.SumDoubled(obj.corner); return s * 10 + obj.corner.x;", "121"},
      {"an object returned by value is a copy the script keeps",
       "taVector3i* c = obj.Corner(); c.x = 50; obj.Grow(c, 1); return c.x * 1000 + obj.corner.x * 10 + obj.Sum(obj.Corner());", "51016"},
      {"a returned object passed on at once", "return obj.SumDoubled(obj.Corner());", "12"},
      {"pointers by reference in a static call", "ZscRefObj* a = obj; ZscRefObj* b = oth; ZscRefObj::Swap(a, b); return a == oth && b == obj;", "true"},
      {"a pointer member by reference", "ZscRefObj* a = oth; ZscRefObj::Swap(a, obj.other); return obj.other == oth && a == NULL;", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    obj.n = 0;
    obj.idx.SetSize(3);
    obj.idx.InitVals(0);
    // The in-place Grow case leaves corner at 4, 5, 6; without this reset the next case would sum
    // to 15 instead of 6.
    obj.corner.SetXYZ(1, 2, 3);
    // The pointer member case needs a null here: its Swap moves the null into a and oth into
    // other.
    obj.other = nullptr;
    host.SetVar("count", Variant(0));
    taMsgCapture cap;
    // A failed ASSERT leaves the whole test, so the remaining cases are not run; the trace above
    // names the case that stopped it.
    ASSERT_TRUE(script.Compile(c.text, &host)) << cap.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(script.return_value().toString(), taString(c.expect));
  }
}

TEST_F(ZscRefArgs, AValueForAReferenceOrANullForAnObjectIsAnErrorOfTheLine) {
  struct Case {
    const char* what;
    const char* text;
    int line;
    const char* piece;
  } cases[] = {
      {"a literal for a reference", "int h;\nobj.Split(7, h, 3);", 2,
       "argument 3 (rest) of ZscRefObj::Split is passed by reference, so that the method can set it: give a variable, a member or an element, not a value"},
      {"an expression for a reference", "int h; int r;\n\nobj.Split(7, h + 1, r);", 3, "argument 2 (half) of ZscRefObj::Split is passed by reference"},
      {"null for an object by reference", "taVector3i* v = NULL;\nobj.Grow(v);", 2,
       "wrong argument type: argument 1 (v) of ZscRefObj::Grow must be an object of type taVector3i, got NULL"},
      {"another type for an object by value", "int s = obj.SumDoubled(oth);", 1,
       "argument 1 (v) of ZscRefObj::SumDoubled must be an object of type taVector3i, got ZscRefObj"},
      {"a number for an object", "int s = obj.Sum(3);", 1, "argument 1 (v) of ZscRefObj::Sum must be an object of type taVector3i, got int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    obj.n = 0;
    taMsgCapture cap;
    // These texts do compile; the bad argument is refused when its line runs, so the failure is
    // expected from Run.
    ASSERT_TRUE(script.Compile(c.text, &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_ERROR);
    // cap is new for each case, so this means one error for this script alone.
    ASSERT_EQ(cap.errors(), 1);
    const taString msg = cap.Last(2);
    EXPECT_TRUE(msg.startsWith("ref.zsc:" + taString(c.line) + ": ")) << msg;
    EXPECT_TRUE(msg.contains(c.piece)) << msg;
  }
}

// outside scripts (method dialogs, C++ callers): a null object is refused before the call,
// and what a reference argument took comes back in the values passed, defaults or not
TEST(MethodRefArgs, CallRefusesANullObjectAndReturnsReferenceValues) {
  ZscRefObj obj;
  TypeDef* td = ZscRefObj::StatTypeDef();
  {
    taMsgCapture cap;
    // The second argument is valid, which leaves the null as the only cause of the error.
    Variant args[2] = {Variant((taBase*)nullptr), Variant(2)};
    td->FindMethodName("Grow")->Call(&obj, args, 2);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Contains("Grow argument 1 (v) must be an object of type taVector3i, got NULL")) << cap.Last();
  }
  // The two zeros are overwritten by Call: 11 / 2 gives 5 and 11 % 2 gives 1.
  Variant args[3] = {Variant(11), Variant(0), Variant(0)};
  td->FindMethodName("Split")->Call(&obj, args, 3);
  EXPECT_EQ(args[1].toInt(), 5);
  EXPECT_EQ(args[2].toInt(), 1);
  taVector3i v(1, 1, 1);
  // Built from the address of v, so Grow changes v itself and the result is read there, not from
  // the array.
  Variant one[1] = {Variant((taBase*)&v)};
  td->FindMethodName("Grow")->Call(&obj, one, 1);   // the default by = 1
  EXPECT_EQ(v.x, 2);
}

}  // namespace
