// Variant: every value type through its text form and back, conversions, and the reference
// count an object value holds.
#include <gtest/gtest.h>

#include "taNBase.h"
#include "Variant.h"

#include <climits>

// Values are put into a Variant, turned into text or another type and read back, with checks on
// both the type tag and the value. Numbers and strings go through a table of cases; pointers and
// objects are tested apart, because an object value also holds a reference count. That count must
// follow each copy, move, assignment and end of scope.
TEST(CoreVariant, TextRoundTripForEachValueType) {
  struct Case { Variant v; Variant::VarType type; const char* text; };
  // Several entries sit at limits: -9007199254740993 has no exact double, so a detour through
  // floating point would change its last digit, and "007" must stay a string with its zeros.
  const Case cases[] = {
      {Variant(true), Variant::T_Bool, "true"},
      {Variant(false), Variant::T_Bool, "false"},
      {Variant(-42), Variant::T_Int, "-42"},
      {Variant(INT_MIN), Variant::T_Int, "-2147483648"},
      {Variant(4000000000u), Variant::T_UInt, "4000000000"},
      {Variant(-9007199254740993LL), Variant::T_Int64, "-9007199254740993"},
      {Variant(18446744073709551615ULL), Variant::T_UInt64, "18446744073709551615"},
      {Variant(0.1), Variant::T_Double, "0.1"},
      {Variant(1.0 / 3.0), Variant::T_Double, "0.3333333333333333"},
      {Variant(-2.5e-300), Variant::T_Double, "-2.5e-300"},
      {Variant(0.1f), Variant::T_Float, "0.1"},
      {Variant(16777216.0f), Variant::T_Float, "16777216"},
      {Variant('x'), Variant::T_Char, "x"},
      {Variant("text with spaces"), Variant::T_String, "text with spaces"},
      {Variant(taString("007")), Variant::T_String, "007"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.v.type(), c.type);
    EXPECT_EQ(c.v.toString(), c.text);
    Variant back = Variant::FromString(c.type, c.v.toString());
    EXPECT_EQ(back.type(), c.type);
    EXPECT_TRUE(back == c.v);
    // exact values, not only equal by the loose comparison
    switch (c.type) {
      case Variant::T_UInt64: EXPECT_EQ(back.toUInt64(), c.v.toUInt64()); break;
      case Variant::T_Double: EXPECT_EQ(back.toDouble(), c.v.toDouble()); break;
      case Variant::T_Float: EXPECT_EQ(back.toFloat(), c.v.toFloat()); break;
      case Variant::T_String: EXPECT_EQ(back.toString(), c.v.toString()); break;
      // Bool, char and the remaining integer types all fit in 64 signed bits, so one comparison
      // serves them.
      default: EXPECT_EQ(back.toInt64(), c.v.toInt64());
    }
  }
}

TEST(CoreVariant, ConversionsBetweenTypes) {
  // The fraction is cut off, not rounded, or this would be 4.
  EXPECT_EQ(Variant(3.7).toInt(), 3);
  EXPECT_DOUBLE_EQ(Variant("3.5").toDouble(), 3.5);
  EXPECT_EQ(Variant("12").toInt(), 12);
  EXPECT_TRUE(Variant("yes").toBool());
  EXPECT_FALSE(Variant("").toBool());
  EXPECT_EQ(Variant(65).toChar(), 'A');
  Variant v(2.0);
  v.ChangeType(Variant::T_String);
  EXPECT_EQ(v.type(), Variant::T_String);
  EXPECT_EQ(v.toString(), "2");
  v.ChangeType(Variant::T_Int);
  EXPECT_EQ(v.type(), Variant::T_Int);
  EXPECT_EQ(v.toInt(), 2);
  EXPECT_TRUE(Variant("2") == Variant(2));
  EXPECT_FALSE(Variant("a") == Variant("b"));

  Variant inv;
  EXPECT_TRUE(inv.isInvalid());
  EXPECT_TRUE(inv.isNull());
  EXPECT_EQ(inv.toString(), "");
  EXPECT_EQ(inv.toInt(), 0);
  // An invalid value converts to 0 yet does not equal it.
  EXPECT_FALSE(inv == Variant(0));
  EXPECT_TRUE(Variant("").isNull());
  EXPECT_FALSE(Variant(0).isNull());
}

TEST(CoreVariant, PointerAndObjectValues) {
  int x = 0;
  Variant p((void*)&x);
  EXPECT_EQ(p.type(), Variant::T_Ptr);
  EXPECT_EQ(p.toPtr(), &x);
  EXPECT_EQ(p.toBase(), nullptr);
  EXPECT_TRUE(Variant(nullptr).isNull());

  taNBase obj;
  obj.name = "held";
  EXPECT_EQ(obj.GetRefn(), 0);
  {
    Variant b(&obj);
    EXPECT_EQ(b.type(), Variant::T_Base);
    EXPECT_TRUE(b.isBaseType());
    EXPECT_EQ(b.toBase(), &obj);
    EXPECT_EQ(obj.GetRefn(), 1);
    Variant b2 = b;
    EXPECT_EQ(obj.GetRefn(), 2);
    // A move hands the reference over, so the count stays at 2, where a copy would make it 3.
    Variant b3 = std::move(b2);
    EXPECT_EQ(obj.GetRefn(), 2);
    EXPECT_TRUE(b3 == b);
    // Only b lets go; b3 still holds the object, which leaves 1.
    b = Variant(5);              // releases the object
    EXPECT_EQ(obj.GetRefn(), 1);
    EXPECT_TRUE(b3.toString().contains("held"));
  }
  EXPECT_EQ(obj.GetRefn(), 0);
  // A typed null pointer keeps the object type but counts as null.
  Variant nb((taBase*)nullptr);
  EXPECT_EQ(nb.type(), Variant::T_Base);
  EXPECT_TRUE(nb.isNull());
  EXPECT_EQ(nb.toString(), "NULL");
}
