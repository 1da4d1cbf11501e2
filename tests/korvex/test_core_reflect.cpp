// Reflection: member lists shared between base and derived types, options, enums as text,
// nested member paths, script-callable methods, the type factory and copying.
#include <gtest/gtest.h>

#include <memory>

#include "taList.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "TypeDef.h"

// Small class families are registered by hand with TA_TYPE_REG, and the tests then reach their
// members, enums and methods by name, number, path and text. A class supplies the storage and the
// Initialize values; its registration block supplies the names and option words that lookups go
// by, so the two have to be kept in step. Expected numbers in the tests come straight from the
// Initialize bodies and the order of the reg lines. Tests that provoke failures put a taMsgCapture
// in place first, then read the count and text of what was reported.
class RflInner : public taOBase {
 public:
  int i;
  float g;
  TA_SIMPLE_BASEFUNS(RflInner, taOBase);
 private:
  void Initialize() { i = 0; g = 0.5f; }
  void Destroy() {}
};

class RflBase : public taNBase {
 public:
  enum Mode { OFF = 0, ON = 1, AUTO = 2 };
  // Each named flag is a separate bit, so a sum splits back into names in one way only: 5 can only
  // be FAST and LOUD. Zero has a name of its own, which is the text shown when no bit is set.
  enum Flags { NO_FLAGS = 0, FAST = 1, SAFE = 2, LOUD = 4 };
  int n;
  float rate;
  Mode mode;
  Flags flags;
  // Stored inline, not by pointer, so its owner is the enclosing object and must stay so when the
  // value is copied from another object.
  RflInner gc;
  taString label;

  int Scale(int x, int factor) const { return x * factor; }
  virtual taString Kind() const { return "base"; }
  // The second argument comes first in the result: who "you" with how "bye" gives "bye you". A
  // call that swapped the arguments would therefore show.
  static taString Greet(const taString& who, const taString& how) { return how + " " + who; }

  TA_SIMPLE_BASEFUNS(RflBase, taNBase);
 private:
  // Tests read mode as "ON" and flags as "NO_FLAGS" before setting anything, so these starting
  // values are part of what they check. The label is left to its own empty start.
  void Initialize() { n = 1; rate = 0.5f; mode = ON; flags = NO_FLAGS; }
  void Destroy() {}
};

// Adds two registered members to those of RflBase, and the member count test relies on that
// number.
class RflDerived : public RflBase {
 public:
  float extra;
  RflInner more;
  // Not registered again for this type: the entry made for RflBase::Kind has to reach this
  // override by virtual dispatch.
  taString Kind() const override { return "derived"; }
  TA_SIMPLE_BASEFUNS(RflDerived, RflBase);
 private:
  // The 3.0 is read back by the list path test and the factory test, where it shows that a new
  // object went through Initialize.
  void Initialize() { extra = 3.0f; }
  void Destroy() {}
};

// same base, different own members: member numbers past the base's part differ in meaning
class RflOther : public RflBase {
 public:
  // As the first own member it gets the same number as RflDerived::extra, but it is an int where
  // that one is a float. Copying by number alone would mix the two up.
  int extra_int;
  TA_SIMPLE_BASEFUNS(RflOther, RflBase);
 private:
  void Initialize() { extra_int = 0; }
  void Destroy() {}
};

// holds objects in a list, for paths through list elements
class RflHolder : public taNBase {
 public:
  // The declared element type is the base, while the tests also fill the list with RflDerived
  // objects, so a path must go by the real type of the element.
  taList<RflBase> items;
  RflInner inner;
  TA_SIMPLE_BASEFUNS(RflHolder, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};

// RflEnumOwner is used only by the test below, through RflEnumUser's member: its enum must
// have its value names before anything has touched RflEnumOwner itself
class RflEnumOwner : public taNBase {
 public:
  enum Shade { PALE = 0, DARK = 1 };
  enum Marks { NO_MARKS = 0, DOT = 1, DASH = 2 };
  TA_SIMPLE_BASEFUNS(RflEnumOwner, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};

class RflEnumUser : public taNBase {
 public:
  RflEnumOwner::Shade shade;
  RflEnumOwner::Marks marks;
  TA_SIMPLE_BASEFUNS(RflEnumUser, taNBase);
 private:
  void Initialize() { shade = RflEnumOwner::PALE; marks = RflEnumOwner::NO_MARKS; }
  void Destroy() {}
};

TA_TYPE_REG(RflInner, taOBase, "inner test record", "") {
  reg.Member(&RflInner::i, "i", "DEF_0", "an integer");
  // An option word can carry a value after its prefix: asking for what follows "MAX_" here yields
  // the text "1".
  reg.Member(&RflInner::g, "g", "DEF_0.5 MIN_0 MAX_1", "a gain");
}

// These type options also count for RflDerived, which registers none itself.
TA_TYPE_REG(RflBase, taNBase, "base test type", "EXT_rfl CAT_Test") {
  reg.Enum<RflBase::Mode>("Mode", {{"OFF", 0, "off"}, {"ON", 1, "on"}, {"AUTO", 2, "automatic"}});
  // The "BITS" option is what makes this type a set of flags, with text joined by a bar. Mode
  // above lacks it and takes one name at a time.
  reg.Enum<RflBase::Flags>("Flags",
                           {{"NO_FLAGS", 0, "none"}, {"FAST", 1, ""}, {"SAFE", 2, ""}, {"LOUD", 4, ""}},
                           "BITS");
  reg.Member(&RflBase::n, "n", "DEF_1 MIN_0", "a count");
  reg.Member(&RflBase::rate, "rate", "DEF_0.5 READ_ONLY CAT_Learning", "a rate");
  reg.Member(&RflBase::mode, "mode", "", "the mode");
  reg.Member(&RflBase::flags, "flags", "", "the flags");
  reg.Member(&RflBase::gc, "gc", "", "an inline record");
  // NO_SAVE keeps the label out of the text GetValStr writes, though setting and copying it by
  // number still work.
  reg.Member(&RflBase::label, "label", "NO_SAVE", "a label");
  // One default for two arguments belongs to the last one, factor. At least one argument is
  // therefore needed, and Scale(3) runs as 3 * 2 = 6.
  reg.Method(&RflBase::Scale, "Scale", "", "x times factor", {"x", "factor"}, {"2"});
  reg.Method(&RflBase::Kind, "Kind", "", "which type");
  // The default is written as a quoted string inside the literal, and it reaches the function as
  // hello without the quotes.
  reg.StaticMethod(&RflBase::Greet, "Greet", "", "a greeting", {"who", "how"}, {"\"hello\""});
}

// The order of these lines sets the member numbers: extra takes the first number after the base's
// members, and more takes the next. The tests depend on extra being first.
TA_TYPE_REG(RflDerived, RflBase, "derived test type", "") {
  reg.Member(&RflDerived::extra, "extra", "DEF_3", "an extra value");
  reg.Member(&RflDerived::more, "more", "", "a second inline record");
}

TA_TYPE_REG(RflOther, RflBase, "another derived test type", "") {
  reg.Member(&RflOther::extra_int, "extra_int", "", "an extra integer");
}

TA_TYPE_REG(RflHolder, taNBase, "holds test objects", "") {
  reg.Member(&RflHolder::items, "items", "", "the items");
  reg.Member(&RflHolder::inner, "inner", "", "an inline record");
}

// ---------------------------------------------------------------- member lists

TA_TYPE_REG(RflEnumOwner, taNBase, "owns enums another type uses", "") {
  // The descriptions are left out here, so each value has only a name and a number.
  reg.Enum<RflEnumOwner::Shade>("Shade", {{"PALE", 0}, {"DARK", 1}});
  reg.Enum<RflEnumOwner::Marks>("Marks", {{"NO_MARKS", 0}, {"DOT", 1}, {"DASH", 2}}, "BITS");
}
TA_TYPE_REG(RflEnumUser, taNBase, "has members of another type's enums", "") {
  reg.Member(&RflEnumUser::shade, "shade", "", "");
  reg.Member(&RflEnumUser::marks, "marks", "", "");
}

// Only enum constants of RflEnumOwner appear here, and those are plain numbers that do not touch
// its type object. Creating a RflEnumOwner or asking for its type earlier in the test would defeat
// the check.
TEST(CoreReflect, EnumOfAnotherClassHasItsNamesBeforeThatClassIsUsed) {
  RflEnumUser u;
  EXPECT_TRUE(u.SetMemberStr("shade", "DARK"));
  EXPECT_EQ(u.shade, RflEnumOwner::DARK);
  EXPECT_EQ(u.GetMemberStrVal("shade"), "DARK");
  EXPECT_TRUE(u.SetMemberStr("marks", "DOT|DASH"));
  EXPECT_EQ(u.GetMemberStrVal("marks"), "DOT|DASH");
}

TEST(CoreReflect, DerivedMemberListStartsWithTheBaseMemberDefs) {
  TypeDef* bt = RflBase::StatTypeDef();
  TypeDef* dt = RflDerived::StatTypeDef();
  ASSERT_EQ(dt->MemberCount(), bt->MemberCount() + 2);
  // Comparing pointers, not names, shows that the derived list refers to the base's own MemberDef
  // objects. That is why a number found in one type can be used in the other.
  for (int i = 0; i < bt->MemberCount(); ++i) {
    SCOPED_TRACE(bt->Member(i)->name.chars());
    EXPECT_EQ(dt->Member(i), bt->Member(i));   // the very same object
    EXPECT_EQ(bt->Member(i)->idx, i);
  }
  MemberDef* extra = dt->FindMemberName("extra");
  ASSERT_NE(extra, nullptr);
  // Numbers start at 0, so the base's count is the first free number and falls to extra.
  EXPECT_EQ(extra->idx, bt->MemberCount());
  EXPECT_EQ(extra->owner_type, dt);
  EXPECT_EQ(bt->FindMemberName("extra"), nullptr);
  EXPECT_EQ(dt->FindMemberName("n")->owner_type, bt);
  // Both ends are tried, one below the first number and one past the last, and each must give
  // null.
  EXPECT_EQ(dt->Member(-1), nullptr);
  EXPECT_EQ(dt->Member(dt->MemberCount()), nullptr);
}

TEST(CoreReflect, MemberCopyByNumberBetweenBaseAndDerived) {
  RflBase b;
  RflDerived d;
  b.n = 42;
  b.gc.i = 9;
  b.label = "from base";
  // The numbers are looked up in the base object and then used on the derived one, which works
  // because the base part is numbered alike in both.
  int n_no = b.FindMemberName("n")->idx;
  int gc_no = b.FindMemberName("gc")->idx;
  int lbl_no = b.FindMemberName("label")->idx;
  EXPECT_TRUE(d.MemberCopyFrom(n_no, &b));
  EXPECT_TRUE(d.MemberCopyFrom(gc_no, &b));
  EXPECT_TRUE(d.MemberCopyFrom(lbl_no, &b));
  EXPECT_EQ(d.n, 42);
  EXPECT_EQ(d.gc.i, 9);
  EXPECT_EQ(d.label, "from base");
  EXPECT_EQ(d.gc.owner, &d);   // an inline copy keeps its own owner

  // and back from derived to base
  d.rate = 0.125f;
  EXPECT_TRUE(b.MemberCopyFrom(b.FindMemberName("rate")->idx, &d));
  EXPECT_FLOAT_EQ(b.rate, 0.125f);

  // a number the source does not have, or holds another member at, copies nothing
  int extra_no = d.FindMemberName("extra")->idx;
  d.extra = 7.0f;
  // For b this number equals its member count, one past its last member, so there is nothing to
  // read.
  EXPECT_FALSE(d.MemberCopyFrom(extra_no, &b));
  EXPECT_FLOAT_EQ(d.extra, 7.0f);
  RflOther o;
  o.extra_int = 5;
  // Here the number is in range on both sides but stands for a float in one type and an int in the
  // other. The copy has to compare the members themselves, not just the range.
  EXPECT_FALSE(d.MemberCopyFrom(extra_no, &o));
  EXPECT_FALSE(o.MemberCopyFrom(extra_no, &d));
  EXPECT_EQ(o.extra_int, 5);
  EXPECT_FALSE(d.MemberCopyFrom(-1, &b));
  EXPECT_FALSE(d.MemberCopyFrom(n_no, nullptr));
}

TEST(CoreReflect, OptionsAndDefaults) {
  TypeDef* bt = RflBase::StatTypeDef();
  MemberDef* rate = bt->FindMemberName("rate");
  ASSERT_NE(rate, nullptr);
  EXPECT_TRUE(rate->HasOption("READ_ONLY"));
  EXPECT_FALSE(rate->HasOption("READ"));          // whole words only
  EXPECT_EQ(rate->GetDefault(), "0.5");
  EXPECT_EQ(rate->GetCat(), "Learning");
  EXPECT_EQ(rate->desc, "a rate");
  MemberDef* g = RflInner::StatTypeDef()->FindMemberName("g");
  EXPECT_EQ(g->OptionAfter("MIN_"), "0");
  EXPECT_EQ(g->OptionAfter("MAX_"), "1");
  EXPECT_EQ(g->OptionAfter("NOPE_"), "");
  // A member without a DEF_ word gives empty text, not a null or a zero.
  EXPECT_EQ(bt->FindMemberName("mode")->GetDefault(), "");
  // type options are inherited by derived types
  TypeDef* dt = RflDerived::StatTypeDef();
  EXPECT_TRUE(dt->HasOption("CAT_Test"));
  EXPECT_EQ(dt->OptionAfter("EXT_"), "rfl");
  EXPECT_EQ(dt->desc, "derived test type");
  // Options pass down from base to derived only; the parent type does not pick them up.
  EXPECT_FALSE(taNBase::StatTypeDef()->HasOption("CAT_Test"));
}

// ---------------------------------------------------------------- values as text

TEST(CoreReflect, EnumAndFlagsTextRoundTrip) {
  RflBase b;
  taMsgCapture cap;
  EXPECT_EQ(b.GetMemberStrVal("mode"), "ON");
  EXPECT_TRUE(b.SetMemberStr("mode", "AUTO"));
  EXPECT_EQ(b.mode, RflBase::AUTO);
  // The value name may also be written with its class in front.
  EXPECT_TRUE(b.SetMemberStr("mode", "RflBase::OFF"));
  EXPECT_EQ(b.mode, RflBase::OFF);
  EXPECT_TRUE(b.SetMemberStr("mode", "2"));
  EXPECT_EQ(b.mode, RflBase::AUTO);

  EXPECT_EQ(b.GetMemberStrVal("flags"), "NO_FLAGS");
  // Combining two enum values with | yields an int, so the cast back is needed. The result is 1 +
  // 4 = 5.
  b.flags = RflBase::Flags(RflBase::FAST | RflBase::LOUD);
  taString txt = b.GetMemberStrVal("flags");
  EXPECT_EQ(txt, "FAST|LOUD");
  // Cleared first, so that the next set has to restore both bits from the text alone.
  b.flags = RflBase::NO_FLAGS;
  EXPECT_TRUE(b.SetMemberStr("flags", txt));
  EXPECT_EQ((int)b.flags, RflBase::FAST | RflBase::LOUD);
  // Order and blanks around the bar do not matter: 2 | 1 gives 3.
  EXPECT_TRUE(b.SetMemberStr("flags", "SAFE | FAST"));
  EXPECT_EQ((int)b.flags, RflBase::FAST | RflBase::SAFE);
  EXPECT_EQ(cap.errors(), 0);

  // a name that is not a value is refused and changes nothing
  EXPECT_FALSE(b.SetMemberStr("mode", "SIDEWAYS"));
  EXPECT_EQ(b.mode, RflBase::AUTO);
  // One unknown name spoils the whole text. FAST alone would leave 1, but the flags must still be
  // 3 from the set before.
  EXPECT_FALSE(b.SetMemberStr("flags", "FAST|BOGUS"));
  EXPECT_EQ((int)b.flags, RflBase::FAST | RflBase::SAFE);
  EXPECT_EQ(cap.errors(), 2);

  TypeDef* mt = RflBase::StatTypeDef()->FindSubType("Mode");
  ASSERT_NE(mt, nullptr);
  // A nested enum is also found in the global table, under its qualified name, and both lookups
  // give the same TypeDef.
  EXPECT_EQ(TypeDef::FindGlobalTypeName("RflBase::Mode"), mt);
  EXPECT_EQ(RflDerived::StatTypeDef()->FindSubType("Flags")->IsBitFlags(), true);
  EXPECT_FALSE(mt->IsBitFlags());
}

TEST(CoreReflect, NumberTextWithLeadingZeroIsDecimal) {
  RflBase b;
  // Read as octal this would give 8; only a 0x prefix changes the base.
  EXPECT_TRUE(b.SetMemberStr("n", "010"));
  EXPECT_EQ(b.n, 10);
  EXPECT_TRUE(b.SetMemberStr("n", "0x10"));
  EXPECT_EQ(b.n, 16);
  EXPECT_TRUE(b.SetMemberStr("n", "-007"));
  EXPECT_EQ(b.n, -7);
  // a number written as a float still sets an integer; one past any integer's range is refused
  EXPECT_TRUE(b.SetMemberStr("n", "2.5e1"));
  EXPECT_EQ(b.n, 25);
  // The value 25 from the previous set is the marker: each refused text must leave it as it was.
  for (const char* past : {"5.5e69", "-1e300", "nan"}) {
    EXPECT_FALSE(b.SetMemberStr("n", past)) << past;
    EXPECT_EQ(b.n, 25) << past;
  }
}

TEST(CoreReflect, NestedMemberPathAsText) {
  RflDerived d;
  taMsgCapture cap;
  EXPECT_TRUE(d.SetMemberStr("gc.i", "7"));
  EXPECT_TRUE(d.SetMemberStr("more.g", "0.25"));
  EXPECT_EQ(d.gc.i, 7);
  EXPECT_FLOAT_EQ(d.more.g, 0.25f);
  EXPECT_EQ(d.GetMemberStrVal("gc.i"), "7");
  EXPECT_EQ(d.GetMemberStrVal("more.g"), "0.25");
  EXPECT_EQ(cap.errors(), 0);

  // The path is looked up from the type without any object, and the result can then be applied to
  // an object of that type.
  MemberPath mp = RflDerived::StatTypeDef()->FindMemberPathStatic("more.i");
  ASSERT_TRUE(mp.valid());
  EXPECT_EQ(mp.GetAddr(&d), &d.more.i);   // resolved once to an offset

  struct Bad { const char* path; };
  // In turn: an unknown name inside a record, an unknown first name, a step below a plain int, an
  // empty last step, and a step through owner, which is not inline storage.
  for (Bad c : {Bad{"gc.nope"}, Bad{"nope"}, Bad{"n.i"}, Bad{"gc."}, Bad{"owner.name"}}) {
    SCOPED_TRACE(c.path);
    cap.Clear();
    EXPECT_FALSE(d.SetMemberStr(c.path, "1"));
    EXPECT_EQ(d.GetMemberStrVal(c.path), "");
    // The failed set and the failed get report one error each. The set ran first, so its text is
    // at msgs[0].
    ASSERT_EQ(cap.errors(), 2);
    EXPECT_EQ(cap.msgs[0].text,
              taString("SetMemberStr member path: ") + c.path + " names nothing in type RflDerived");
  }
  // a bad value for a good path is an error too
  cap.Clear();
  EXPECT_FALSE(d.SetMemberStr("gc.i", "seven"));
  EXPECT_EQ(d.gc.i, 7);
  EXPECT_EQ(cap.Last(taMisc::MSG_ERROR), "SetMemberStr value: seven is not valid for member gc.i");
}

TEST(CoreReflect, ValueFromPathThroughListsAndInlineMembers) {
  RflHolder h;
  h.items.New(2, RflDerived::StatTypeDef());
  RflBase* it1 = h.items[1];
  taMsgCapture cap;
  EXPECT_TRUE(h.SetValFromPath("items[1].gc.i", Variant(11)));
  EXPECT_EQ(it1->gc.i, 11);
  EXPECT_TRUE(h.SetValFromPath("inner.g", Variant(0.75)));
  EXPECT_FLOAT_EQ(h.inner.g, 0.75f);
  MemberDef* md = nullptr;
  EXPECT_EQ(h.GetValFromPath("items[1].gc.i", md).toInt(), 11);
  // The out parameter receives the member named by the last step, here i of RflInner, not one of
  // the steps before it.
  EXPECT_EQ(md, RflInner::StatTypeDef()->FindMemberName("i"));
  // RflBase has no such member, so the lookup must have used the element's real type.
  EXPECT_EQ(h.GetValFromPath("items[1].extra", md).toFloat(), 3.0f);
  EXPECT_EQ(cap.errors() + cap.warnings(), 0);

  // paths that name nothing: reported, nothing written (a value member has nothing below it)
  int n_before = it1->n;
  // The bad step comes at different depths: below a float, past the end of a list of two, below a
  // float in a nested record, and at an unknown last name.
  for (const char* p : {"items[1].rate.n", "items[5].n", "items[1].gc.g.i", "inner.zz", "items[1].nope"}) {
    SCOPED_TRACE(p);
    cap.Clear();
    EXPECT_FALSE(h.SetValFromPath(p, Variant(3)));
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().startsWith("SetValFromPath path:"));
    cap.Clear();
    // A failed read is a warning and gives back an invalid Variant, whereas the failed write above
    // is an error.
    EXPECT_FALSE(h.GetValFromPath(p, md).isValid());
    EXPECT_EQ(cap.warnings(), 1);
    EXPECT_EQ(cap.Last(), taString("GetValFromPath path: ") + p + " names nothing in RflHolder");
  }
  EXPECT_EQ(it1->n, n_before);
  EXPECT_EQ(it1->gc.i, 11);
}

TEST(CoreReflect, PathRoundTripThroughListsAndInlineMembers) {
  RflHolder h;
  h.name = "root";
  h.items.New(3);
  h.items[2]->name = "third";
  RflBase* it = h.items[2];
  // The path is relative to the object passed in, so the name "root" does not appear and the text
  // starts with a dot.
  EXPECT_EQ(it->GetPath(&h), ".items[2]");
  EXPECT_EQ(it->gc.GetPath(&h), ".items[2].gc");
  EXPECT_EQ(it->GetPathNames(&h), ".items[\"third\"]");
  MemberDef* md = nullptr;
  // The path from GetPath goes straight back in, so the leading dot has to be accepted by
  // FindFromPath.
  EXPECT_EQ(h.FindFromPath(it->GetPath(&h), md), it);
  EXPECT_EQ(h.FindFromPath(it->gc.GetPath(&h), md), &it->gc);
  EXPECT_EQ(md, RflBase::StatTypeDef()->FindMemberName("gc"));
  EXPECT_EQ(h.FindFromPath(it->GetPathNames(&h), md), it);
  EXPECT_EQ(h.FindFromPath(h.inner.GetPath(&h), md), &h.inner);
  // With three elements the last index is 2, so 3 is the first one out of range.
  EXPECT_EQ(h.FindFromPath(".items[3]", md), nullptr);
  EXPECT_EQ(h.FindFromPath(".items[-1]", md), nullptr);
  EXPECT_EQ(h.FindFromPath(".items[2", md), nullptr);
  EXPECT_EQ(h.FindFromPath(".items..x", md), nullptr);
  EXPECT_EQ(h.FindFromPath(".items[\"nobody\"]", md), nullptr);
}

TEST(CoreReflect, ObjectValueTextRoundTrip) {
  RflBase a;
  a.n = 5;
  a.mode = RflBase::AUTO;
  a.gc.g = 0.125f;
  a.label = "not saved";
  taString txt = a.GetValStr();
  EXPECT_FALSE(txt.contains("label"));
  RflBase b;
  EXPECT_TRUE(b.SetValStr(txt));
  EXPECT_EQ(b.n, 5);
  EXPECT_EQ(b.mode, RflBase::AUTO);
  EXPECT_FLOAT_EQ(b.gc.g, 0.125f);
  // Label was set in the source object, so the empty value here shows that nothing was carried
  // over for it.
  EXPECT_EQ(b.label, "");
  EXPECT_FALSE(b.SetValStr("n=3"));        // no braces
  EXPECT_FALSE(b.SetValStr("{n=\"open}"));  // unterminated quote
}

// ---------------------------------------------------------------- methods

TEST(CoreReflect, MethodCallWithDefaultsAndBadCounts) {
  RflDerived d;
  MethodDef* m = RflDerived::StatTypeDef()->FindMethodName("Scale");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ArgCount(), 2);
  EXPECT_EQ(m->MinArgs(), 1);
  taMsgCapture cap;
  EXPECT_EQ(m->Call(&d, {Variant(3)}).toInt(), 6);
  EXPECT_EQ(m->Call(&d, {Variant(3), Variant(5)}).toInt(), 15);
  // Text "4" and double 2.0 are each turned into the int the parameter needs, giving 4 * 2 = 8.
  EXPECT_EQ(m->Call(&d, {Variant("4"), Variant(2.0)}).toInt(), 8);  // converted to int
  EXPECT_EQ(cap.errors(), 0);

  EXPECT_FALSE(m->Call(&d, {}).isValid());
  EXPECT_EQ(cap.Last(taMisc::MSG_ERROR), "method RflBase::Scale takes 1 to 2 arguments, got 0");
  EXPECT_FALSE(m->Call(&d, {Variant(1), Variant(2), Variant(3)}).isValid());
  EXPECT_EQ(cap.errors(), 2);
  // With a string passed as third argument the message goes there, so the captured count stays at
  // 2.
  taString err;
  EXPECT_FALSE(m->Call(&d, {}, &err).isValid());
  EXPECT_EQ(err, "method RflBase::Scale takes 1 to 2 arguments, got 0");
  EXPECT_EQ(cap.errors(), 2);   // given back, not reported

  // virtual dispatch through the base's registration
  MethodDef* k = RflDerived::StatTypeDef()->FindMethodName("Kind");
  EXPECT_EQ(k->Call(&d, {}).toString(), "derived");
  RflBase b;
  EXPECT_EQ(k->Call(&b, {}).toString(), "base");

  MethodDef* g = RflBase::StatTypeDef()->FindMethodName("Greet");
  ASSERT_TRUE(g->is_static);
  // A static method needs no object, so null is accepted in its place. The missing second argument
  // is filled from the registered default.
  EXPECT_EQ(g->Call(nullptr, {Variant("you")}).toString(), "hello you");
  EXPECT_EQ(g->Call(nullptr, {Variant("you"), Variant("bye")}).toString(), "bye you");
}

TEST(CoreReflect, MethodCallOnWrongObjectIsRefused) {
  MethodDef* m = RflBase::StatTypeDef()->FindMethodName("Scale");
  // This type has no relation to RflBase, so running Scale on it would treat its memory as another
  // class. The call must stop before that and name the type it was given.
  RflInner wrong;
  taMsgCapture cap;
  EXPECT_FALSE(m->Call(&wrong, {Variant(3)}).isValid());
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Last().contains("RflInner"));
  EXPECT_FALSE(m->Call(nullptr, {Variant(3)}).isValid());
  EXPECT_EQ(cap.errors(), 2);
}

// ---------------------------------------------------------------- factory and copying

TEST(CoreReflect, TypeFactoryByName) {
  TypeDef* td = TypeDef::FindGlobalTypeName("RflDerived");
  ASSERT_EQ(td, RflDerived::StatTypeDef());
  EXPECT_EQ(taMisc::FindTypeName("RflDerived"), td);
  EXPECT_EQ(TypeDef::FindGlobalTypeName("NoSuchTypeHere"), nullptr);
  // The new object has no list or owner to delete it, so the test does so itself below.
  taBase* obj = td->MakeToken();
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetTypeDef(), td);
  EXPECT_TRUE(obj->InheritsFrom(RflBase::StatTypeDef()));
  EXPECT_FLOAT_EQ(static_cast<RflDerived*>(obj)->extra, 3.0f);   // Initialize ran
  EXPECT_EQ(static_cast<RflDerived*>(obj)->more.owner, obj);
  delete obj;
  EXPECT_TRUE(RflBase::StatTypeDef()->FindChild("RflDerived") == td);
  EXPECT_TRUE(taBase::StatTypeDef()->IsAbstract());
  // An abstract type cannot be created, and the factory answers null, so callers must check the
  // result.
  EXPECT_EQ(taBase::StatTypeDef()->MakeToken(), nullptr);
}

TEST(CoreReflect, CloneAndCopyFromRelatedTypes) {
  RflDerived d;
  d.name = "dd";
  d.n = 4;
  d.gc.i = 2;
  d.extra = 9.0f;
  d.more.i = 8;
  // The clone belongs to the caller, and the unique_ptr frees it even if an ASSERT leaves the test
  // early.
  std::unique_ptr<taBase> c(d.Clone());
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetTypeDef(), RflDerived::StatTypeDef());
  auto* cd = static_cast<RflDerived*>(c.get());
  EXPECT_EQ(cd->name, "dd");
  EXPECT_EQ(cd->n, 4);
  EXPECT_EQ(cd->gc.i, 2);
  EXPECT_FLOAT_EQ(cd->extra, 9.0f);
  EXPECT_EQ(cd->more.i, 8);
  EXPECT_EQ(cd->gc.owner, cd);

  // base from derived: the common part
  RflBase b;
  EXPECT_TRUE(b.CopyFrom(&d));
  EXPECT_EQ(b.n, 4);
  EXPECT_EQ(b.gc.i, 2);
  EXPECT_EQ(b.gc.owner, &b);
  // derived from base: the common part, its own members stay
  RflDerived d2;
  // Neither the 3.0 from Initialize nor a value in the source, so finding 1.5 afterwards shows
  // that the copy left it alone.
  d2.extra = 1.5f;
  RflBase b2;
  b2.n = 12;
  b2.mode = RflBase::OFF;
  EXPECT_TRUE(d2.CopyFrom(&b2));
  EXPECT_EQ(d2.n, 12);
  EXPECT_EQ(d2.mode, RflBase::OFF);
  EXPECT_FLOAT_EQ(d2.extra, 1.5f);
  // siblings and unrelated types are refused
  taMsgCapture cap;
  RflOther o;
  o.n = 77;
  // Both types derive from RflBase, but neither derives from the other, so not even the common
  // part is copied and n keeps its 77.
  EXPECT_FALSE(o.CopyFrom(&d));
  EXPECT_EQ(o.n, 77);
  RflInner in;
  EXPECT_FALSE(in.CopyFrom(&d));
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_EQ(cap.Last(), "Cannot copy RflDerived to RflInner -- the types are not related");
  // Copying an object onto itself also returns false, so that result does not always mean
  // unrelated types.
  EXPECT_FALSE(d.CopyFrom(&d));
  EXPECT_FALSE(d.CopyFrom(nullptr));
}

// ---------------------------------------------------------------- null object arguments

// a family whose steps have no meaning without their objects, and a plain type
class RflSteps : public taNBase {
 public:
  // Counts entries into the method bodies, which tells a call that was refused from one that ran
  // and returned the same value.
  int runs = 0;
  // With i = 5 in both arguments the result is 5 + 5 + 1 = 11. The added 1 keeps a run with two
  // nulls from looking like a refusal, which gives 0.
  int Both(RflInner* a, RflInner* b) { ++runs; return (a ? a->i : 0) + (b ? b->i : 0) + 1; }
  bool Second(RflInner* a, RflInner* b) { ++runs; return true; }
  void Any(RflInner* a) { ++runs; }
  TA_SIMPLE_BASEFUNS(RflSteps, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
// Has no methods or options of its own, so the null check must work through what it inherits.
class RflStepsDerived : public RflSteps {
 public:
  TA_SIMPLE_BASEFUNS(RflStepsDerived, RflSteps);
 private:
  void Initialize() {}
  void Destroy() {}
};
class RflPlain : public taNBase {
 public:
  int runs = 0;
  void Take(RflInner* a) { ++runs; }
  TA_SIMPLE_BASEFUNS(RflPlain, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
// NEEDS_OBJ_ARGS turns on the refusal of null objects for the whole family; methods relax it with
// their own options.
TA_TYPE_REG(RflSteps, taNBase, "steps that need their objects", "NEEDS_OBJ_ARGS") {
  reg.Method(&RflSteps::Both, "Both", "", "", {"a", "b"});
  // The number in NULL_OK_1 counts from 0, so it excuses b while a is still required. The default
  // NULL for b would be refused without it.
  reg.Method(&RflSteps::Second, "Second", "NULL_OK_1", "", {"a", "b"}, {"NULL"});
  reg.Method(&RflSteps::Any, "Any", "NULL_OK", "", {"a"});
}
TA_TYPE_REG(RflStepsDerived, RflSteps, "derived steps", "") {}
TA_TYPE_REG(RflPlain, taNBase, "null is an ordinary argument here", "") {
  reg.Method(&RflPlain::Take, "Take", "", "", {"a"});
}

TEST(Reflect, NullObjectsAreRefusedOnlyWhereTheFamilyNeedsThem) {
  RflInner in;
  in.i = 5;
  struct Case {
    const char* meth;
    std::vector<Variant> args;
    bool runs;
    // An invalid Variant here means the result is not compared. Refused calls still give a zero or
    // false of the return type, unlike calls with a wrong argument count.
    Variant result;
    const char* msg;
  } cases[] = {
      {"Both", {Variant(&in), Variant(&in)}, true, Variant(11), ""},
      {"Both", {Variant(&in), Variant((taBase*)nullptr)}, false, Variant(0), "Both needs b (RflInner), got null"},
      {"Both", {Variant((taBase*)nullptr), Variant((taBase*)nullptr)}, false, Variant(0),
       "Both needs a (RflInner), b (RflInner), got null"},
      {"Second", {Variant((taBase*)nullptr), Variant((taBase*)nullptr)}, false, Variant(false),
       "Second needs a (RflInner), got null"},
      {"Second", {Variant(&in), Variant((taBase*)nullptr)}, true, Variant(true), ""},   // NULL_OK_1
      {"Second", {Variant(&in)}, true, Variant(true), ""},                             // default NULL
      {"Any", {Variant((taBase*)nullptr)}, true, Variant(), ""},                       // NULL_OK
  };
  for (TypeDef* td : {RflSteps::StatTypeDef(), RflStepsDerived::StatTypeDef()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(td->name + "::" + c.meth + " " + taString((int)c.args.size()));
      // A fresh object for each case, so runs starts at 0 and can be compared with 0 or 1.
      std::unique_ptr<taBase> obj(td->MakeToken());
      auto* s = static_cast<RflSteps*>(obj.get());
      taMsgCapture cap;
      Variant r = td->FindMethodName(c.meth)->Call(s, c.args);
      EXPECT_EQ(s->runs, c.runs ? 1 : 0);
      EXPECT_EQ(cap.errors(), c.runs ? 0 : 1);
      if (!c.runs) { EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last(); }
      if (c.result.isValid()) { EXPECT_EQ(r.toString(), c.result.toString()); }
    }
  }
  // This type lacks NEEDS_OBJ_ARGS, so the same null goes through to the body without a report.
  RflPlain p;
  taMsgCapture cap;
  RflPlain::StatTypeDef()->FindMethodName("Take")->Call(&p, {Variant((taBase*)nullptr)});
  EXPECT_EQ(p.runs, 1);
  EXPECT_EQ(cap.errors(), 0);
}
