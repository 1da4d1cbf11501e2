// Dump files: round trips with references, loading over existing trees, malformed files,
// unknown members, converters for older files, the save/load hooks.

#include <gtest/gtest.h>

#include "DumpFile.h"
#include "DumpLoadFaults.h"
#include "DumpFileCvt.h"
#include "DumpFileCvtList.h"
#include "String_Array.h"
#include "float_Array.h"
#include "float_Matrix.h"
#include "String_Matrix.h"
#include "int_Array.h"
#include "taFBase.h"
#include "taGroup.h"
#include "taList.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taSmartRef.h"
#include "TypeRegistry.h"

#include <cstdio>
#include <istream>
#include <sstream>

// Builds small trees of registered types, writes them as dump text, loads the text back and
// compares values, pointers and messages. The TA_TYPE_REG blocks fix the names under which members
// stand in the text, so they must agree with the literal dumps in the tests. fill_tree fills a
// root, and save_text and load_text carry it through string streams; several tests then save the
// loaded object again and expect identical text. A taMsgCapture has to exist before the load whose
// errors and warnings are counted. Tests that change shared state, such as taMisc::version or the
// post_order counter, restore it afterwards or reset it before use.
class IoTSpec : public taNBase {
 public:
  float gain;
  int n_steps;
  TA_SIMPLE_BASEFUNS(IoTSpec, taNBase);
 private:
  void Initialize() { gain = 1.0f; n_steps = 10; }
  void Destroy() {}
};

class IoTSpec_List : public taList<IoTSpec> {
 public:
  TA_BASEFUNS_NOCOPY(IoTSpec_List, taList<IoTSpec>);
 private:
  void Initialize() {}
  void Destroy() {}
};

class IoTItem : public taNBase {
 public:
  enum Mode { LOW = 0, HIGH = 1 };
  int count;
  float rate;
  double precise;
  bool on;
  Mode mode;
  taString label;
  char ch;
  Variant var;
  int_Array vals;
  String_Array words;
  IoTSpec spec;                     // inline object
  IoTItem* partner;                 // plain pointer into the tree
  taSmartRefT<IoTSpec> spec_ref;    // smart reference into the tree
  MemberDef* picked;                // a member of some type, saved by name
  int scratch;                      // NO_SAVE
  TA_SIMPLE_BASEFUNS(IoTItem, taNBase);
 private:
  // Tests lean on these defaults: a rejected rate must leave 0.5, and a loaded scratch must be 0
  // although the saved item held 99.
  void Initialize() {
    count = 0; rate = 0.5f; precise = 0.0; on = false; mode = LOW; ch = 'a';
    partner = nullptr; picked = nullptr; scratch = 0;
  }
  void Destroy() {}
};

class IoTItem_List : public taList<IoTItem> {
 public:
  TA_BASEFUNS_NOCOPY(IoTItem_List, taList<IoTItem>);
 private:
  void Initialize() {}
  void Destroy() {}
};

class IoTRoot : public taFBase {
 public:
  IoTSpec_List specs;
  IoTItem_List items;
  IoTSpec* main_spec;
  TA_SIMPLE_BASEFUNS(IoTRoot, taFBase);
 private:
  void Initialize() { main_spec = nullptr; }
  void Destroy() {}
};

TA_TYPE_REG(IoTSpec, taNBase, "test spec", "") {
  reg.Member(&IoTSpec::gain, "gain", "", "");
  // AKA_steps lets text that says "steps = 4" load into n_steps, which the unknown-member test
  // relies on.
  reg.Member(&IoTSpec::n_steps, "n_steps", "AKA_steps", "");
}
TA_TYPE_REG(IoTSpec_List, taList_impl, "test specs", "") {}
TA_TYPE_REG(IoTItem, taNBase, "test item", "") {
  // Registers the names beside the numbers so that text such as "mode = HIGH" can be turned into
  // the value 1.
  reg.Enum<IoTItem::Mode>("Mode", {{"LOW", 0}, {"HIGH", 1}});
  reg.Member(&IoTItem::count, "count", "", "");
  reg.Member(&IoTItem::rate, "rate", "", "");
  reg.Member(&IoTItem::precise, "precise", "", "");
  reg.Member(&IoTItem::on, "on", "", "");
  reg.Member(&IoTItem::mode, "mode", "", "");
  reg.Member(&IoTItem::label, "label", "", "");
  reg.Member(&IoTItem::ch, "ch", "", "");
  reg.Member(&IoTItem::var, "var", "", "");
  reg.Member(&IoTItem::vals, "vals", "", "");
  reg.Member(&IoTItem::words, "words", "", "");
  reg.Member(&IoTItem::spec, "spec", "", "");
  reg.Member(&IoTItem::partner, "partner", "", "");
  reg.Member(&IoTItem::spec_ref, "spec_ref", "", "");
  reg.Member(&IoTItem::picked, "picked", "", "");
  reg.Member(&IoTItem::scratch, "scratch", "NO_SAVE", "");
}
TA_TYPE_REG(IoTItem_List, taList_impl, "test items", "") {}
TA_TYPE_REG(IoTRoot, taFBase, "test root", "") {
  reg.Member(&IoTRoot::specs, "specs", "", "");
  reg.Member(&IoTRoot::items, "items", "", "");
  reg.Member(&IoTRoot::main_spec, "main_spec", "", "");
}

namespace {

// Uses EXPECT_TRUE because a gtest ASSERT needs a void function; after a failed save the caller
// still gets whatever text was written.
taString save_text(taBase* obj) {
  std::ostringstream os;
  EXPECT_TRUE(obj->Save_strm(os));
  return taString(os.str());
}

// Hands the load's result back unchecked so that failing loads can be tested too. The name
// "test.dump" turns up in the error messages, and tests that compare a whole message depend on it.
bool load_text(taBase* obj, const taString& text) {
  std::istringstream is(text.str());
  return obj->Load_strm(is, "test.dump");
}

// a tree with references across its branches and every kind of value
void fill_tree(IoTRoot& r) {
  // The tree must come in empty, since the references below are set by index and expect exactly
  // the elements made here.
  r.name = "root";
  IoTSpec* s0 = r.specs.New(1, nullptr, "fast");
  IoTSpec* s1 = r.specs.New(1, nullptr, "slow");
  s0->gain = 2.5f;
  // 0.1f has no exact binary value, so the exact comparison after a round trip fails if too few
  // digits are written.
  s1->gain = 0.1f;
  s1->n_steps = 7;
  // Points at the second spec, so a loader that simply took the first one would be noticed.
  r.main_spec = s1;
  for (int i = 0; i < 3; ++i) {
    IoTItem* it = r.items.New(1, nullptr, "item" + taString(i));
    // Gives -3, -2 and -1. The malformed-file test edits the text "count = -3;", which therefore
    // meets item 0 alone.
    it->count = -3 + i;
    it->rate = 0.1f * (float)(i + 1);
    it->precise = 1.0 / 3.0 + i;
    it->on = i % 2 == 1;
    it->mode = i == 2 ? IoTItem::HIGH : IoTItem::LOW;
    // Holds the characters the dump syntax itself uses: quotes, a semicolon, braces and line
    // breaks. A reader that looked for the next ';' without minding the quotes would cut the label
    // short.
    it->label = "say \"hi\";\n\t{x}";
    it->ch = ';';
    it->var = Variant(i * 10);
    it->vals.Add(i);
    it->vals.Add(42);
    it->words.Add("a b");
    it->words.Add("c;d");
    it->spec.gain = 3.0f + i;
    it->spec.name = "inl" + taString(i);
    // Any value other than the default 0 would do; it shows that scratch is neither saved nor
    // restored.
    it->scratch = 99;
    // an inherited member reads back as the one its declaring type holds
    if (i > 0) it->picked = (i == 1 ? IoTSpec::StatTypeDef() : IoTItem::StatTypeDef())->FindMemberName(i == 1 ? "gain" : "name");
  }
  // Set after the loop because item 2 must exist first. Items 0 and 2 point at each other, so the
  // text holds one forward and one backward reference, and item 1 points at itself.
  r.items.FastEl(0)->partner = r.items.FastEl(2);
  r.items.FastEl(2)->partner = r.items.FastEl(0);
  r.items.FastEl(1)->partner = r.items.FastEl(1);
  r.items.FastEl(0)->spec_ref = s1;
  r.items.FastEl(1)->spec_ref = &r.items.FastEl(2)->spec;   // an inline member
}

}  // namespace

// Loads through LoadNew, which makes the top object from the type named in the text, rather than
// filling one that is already there.
TEST(IoDump, RoundTripRestoresValuesAndCrossReferences) {
  IoTRoot src;
  fill_tree(src);
  taString text = save_text(&src);
  EXPECT_TRUE(text.startsWith(DumpFile::VersionLine() + "\n"));
  EXPECT_FALSE(text.contains("scratch"));   // NO_SAVE

  taMsgCapture cap;
  std::istringstream is(text.str());
  taBase* made = DumpFile::LoadNew(is, "mem");
  ASSERT_NE(made, nullptr);
  // The reference taken here is the one unRefDone gives up at the end of the test.
  taBase::Ref(made);
  // The cast that follows is static and checks nothing, so the type has to be asserted first.
  ASSERT_TRUE(made->InheritsFrom(IoTRoot::StatTypeDef()));
  IoTRoot& r = *static_cast<IoTRoot*>(made);
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();

  ASSERT_EQ(r.specs.size, 2);
  ASSERT_EQ(r.items.size, 3);
  EXPECT_EQ(r.name, "root");
  EXPECT_EQ(r.specs.FastEl(1)->n_steps, 7);
  EXPECT_FLOAT_EQ(r.specs.FastEl(0)->gain, 2.5f);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    IoTItem* a = src.items.FastEl(i);
    IoTItem* b = r.items.FastEl(i);
    EXPECT_EQ(b->name, a->name);
    EXPECT_EQ(b->count, a->count);
    EXPECT_EQ(b->rate, a->rate);         // exact: floats are saved in full
    EXPECT_EQ(b->precise, a->precise);
    EXPECT_EQ(b->on, a->on);
    EXPECT_EQ(b->mode, a->mode);
    EXPECT_EQ(b->label, a->label);
    EXPECT_EQ(b->ch, ';');
    // The type is checked as well as the value, since a string "10" would also convert to the
    // number 10.
    EXPECT_EQ(b->var.type(), Variant::T_Int);
    EXPECT_EQ(b->var.toInt(), i * 10);
    EXPECT_EQ(b->vals.ToDelimString(","), a->vals.ToDelimString(","));
    ASSERT_EQ(b->words.size, 2);
    EXPECT_EQ(b->words.FastEl(1), "c;d");
    EXPECT_EQ(b->spec.gain, a->spec.gain);
    EXPECT_EQ(b->spec.name, a->spec.name);
    EXPECT_EQ(b->scratch, 0);
    // Comparing pointers is right here: a MemberDef belongs to the registered type, not to the
    // tree, so both trees must name the same one. Item 0 was given none and must come back null.
    EXPECT_EQ(b->picked, a->picked);
  }
  EXPECT_TRUE(text.contains("picked = IoTSpec::gain;"));
  EXPECT_TRUE(text.contains("picked = taNBase::name;"));
  // references point into the new tree, at the same places
  EXPECT_EQ(r.main_spec, r.specs.FastEl(1));
  EXPECT_EQ(r.items.FastEl(0)->partner, r.items.FastEl(2));
  EXPECT_EQ(r.items.FastEl(2)->partner, r.items.FastEl(0));
  EXPECT_EQ(r.items.FastEl(1)->partner, r.items.FastEl(1));
  EXPECT_EQ(r.items.FastEl(0)->spec_ref.ptr(), r.specs.FastEl(1));
  EXPECT_EQ(r.items.FastEl(1)->spec_ref.ptr(), &r.items.FastEl(2)->spec);
  // Item 2 was never given a reference, so null has to survive the round trip as well.
  EXPECT_EQ(r.items.FastEl(2)->spec_ref.ptr(), nullptr);
  // and saving again gives the very same text
  EXPECT_EQ(save_text(&r), text);
  // r is a reference to this object, so nothing may use it after this call.
  taBase::unRefDone(made);
}

TEST(IoDump, LoadOverExistingTreeMatchesTheFile) {
  IoTRoot src;
  fill_tree(src);
  taString text = save_text(&src);

  // The target starts with five items and one spec while the file has three and two, so one list
  // must shrink and the other grow in the same load.
  IoTRoot dst;
  IoTItem* keep = dst.items.New(1, nullptr, "old0");   // same type at index 0: loaded in place
  dst.items.New(4);                                      // extra elements go
  dst.specs.New(1);
  // Starts at spec 0 while the file names spec 1, so the pointer has to be moved by the load.
  dst.main_spec = dst.specs.FastEl(0);
  ASSERT_TRUE(load_text(&dst, text));
  EXPECT_EQ(dst.items.size, 3);
  EXPECT_EQ(dst.items.FastEl(0), keep);
  EXPECT_EQ(keep->name, "item0");
  EXPECT_EQ(dst.main_spec, dst.specs.FastEl(1));
  EXPECT_EQ(save_text(&dst), text);
}

// a list of links only, and one that mixes owned elements and links
class IoTLinks : public taNBase {
 public:
  // Owns the specs the other two lists link to. Being declared first, it is destroyed after them,
  // as C++ destroys members in reverse order.
  IoTSpec_List own;
  IoTSpec_List picks;
  IoTSpec_List mixed;
  TA_SIMPLE_BASEFUNS(IoTLinks, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(IoTLinks, taNBase, "test links", "") {
  reg.Member(&IoTLinks::own, "own", "", "");
  reg.Member(&IoTLinks::picks, "picks", "", "");
  reg.Member(&IoTLinks::mixed, "mixed", "", "");
}

TEST(IoDump, LinkedElementsComeBackInTheirOrder) {
  IoTLinks src;
  for (const char* nm : {"a", "b", "c", "d"}) src.own.New(1, nullptr, nm);
  // Links in the order 2, 0, 3, 1, which differs from the owner's order; the expected names are
  // therefore "c a d b".
  for (int i : {2, 0, 3, 1}) src.picks.Link_(src.own.FastEl(i));
  // Links and owned elements alternate: d, m0, a, b, m1. Indices 1 and 4 are owned and 0, 2 and 3
  // are links, so order and ownership must both be kept.
  src.mixed.Link_(src.own.FastEl(3));
  src.mixed.New(1, nullptr, "m0");
  src.mixed.Link_(src.own.FastEl(0));
  src.mixed.Link_(src.own.FastEl(1));
  src.mixed.New(1, nullptr, "m1");
  const taString text = save_text(&src);
  IoTLinks dst;
  ASSERT_TRUE(load_text(&dst, text));
  auto names = [](const IoTSpec_List& l) {
    taString s;
    for (int i = 0; i < l.size; ++i) s += l.FastEl(i)->name + " ";
    return s;
  };
  EXPECT_EQ(names(dst.picks), "c a d b ");
  EXPECT_EQ(names(dst.mixed), "d m0 a b m1 ");
  // Equal names would not be enough: the link must lead to the element in the loaded object's own
  // list, not to a copy.
  EXPECT_EQ(dst.picks.FastEl(0), dst.own.FastEl(2));
  EXPECT_TRUE(dst.mixed.IsOwned(dst.mixed.FastEl(1)));
  EXPECT_FALSE(dst.mixed.IsOwned(dst.mixed.FastEl(2)));
  EXPECT_EQ(save_text(&dst), text);   // and so saving again gives the same text
}

TEST(IoDump, GroupsKeepSubGroupsAndLeafCounts) {
  taGroup<IoTSpec> g;
  // Two leaves here, three in "sub" and one in "subsub" give the root 6 leaves, of which "sub"
  // counts 4 with its subgroup.
  g.New(2);
  taGroup_impl* sub = g.NewGp_(1, nullptr, "sub");
  sub->New_(3, IoTSpec::StatTypeDef());
  sub->NewGp_(1, nullptr, "subsub");
  sub->gp.FastEl(0)->New_(1, IoTSpec::StatTypeDef());
  ASSERT_EQ(g.leaves, 6);
  taString text = save_text(&g);

  taGroup<IoTSpec> h;
  ASSERT_TRUE(load_text(&h, text));
  EXPECT_EQ(h.leaves, 6);
  ASSERT_EQ(h.gp.size, 1);
  taGroup_impl* hs = h.gp.FastEl(0);
  // The back pointers must lead to the new parents, at both levels.
  EXPECT_EQ(hs->super_gp, &h);
  EXPECT_EQ(hs->leaves, 4);
  EXPECT_EQ(hs->gp.FastEl(0)->super_gp, hs);
  // Leaf_ counts through the whole tree: 0 and 1 are the root's own, 2 to 4 belong to "sub", and 5
  // is the single leaf of "subsub".
  EXPECT_EQ(h.Leaf_(5), hs->gp.FastEl(0)->FastEl_(0));
  EXPECT_EQ(save_text(&h), text);
}

TEST(IoDump, MalformedFileIsReportedAndChangesNothing) {
  IoTRoot src;
  fill_tree(src);
  taString good = save_text(&src);
  int mid = good.index("item1");
  // Most texts are the good dump with one edit. Changing "[3];" to "[4];" over three items, for
  // instance, must give "announces 4 elements but holds 3".
  struct Case {
    const char* what;
    taString text;
    const char* msg;   // a piece the error must contain
  } cases[] = {
      {"truncated in the middle", good.before(mid), "end of the file"},
      {"truncated before the last ';'", good.before(good.length() - 2), "expected ';'"},
      {"missing ';' after a value", taString(good).gsub("count = -3;", "count = -3"), "expected ';'"},
      {"unknown element type", taString(good).gsub("IoTSpec \"slow\"", "NoSuchType \"slow\""), "unknown type: NoSuchType"},
      {"count does not match", taString(good).gsub("[3];", "[4];"), "announces 4 elements but holds 3"},
      {"unclosed string", DumpFile::VersionLine() + "\nIoTRoot {\n name = \"abc;\n};\n", "quoted string"},
      {"text after the record", good + "IoTRoot { };\n", "after the end"},
      {"empty file", "", "no object record"},
      {"wrong top type", DumpFile::VersionLine() + "\nIoTSpec \"x\" {\n gain = 2;\n};\n", "cannot be loaded into"},
      {"stray brace", DumpFile::VersionLine() + "\nIoTRoot {\n name = \"x\";\n}}\n", "expected ';'"},
      {"newer format", "// calvetra dump v9 app=x version=99.0.0\nIoTRoot { };\n", "newer than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IoTRoot dst;
    fill_tree(dst);
    // The target otherwise holds the same tree as the file, so a load that changed part of it
    // before failing could go unseen; 1234 in place of -3 makes such a change show.
    dst.items.FastEl(0)->count = 1234;
    taString before = save_text(&dst);
    taMsgCapture cap;
    EXPECT_FALSE(load_text(&dst, c.text));
    // Exactly one error is wanted for each failed load, with no trail of follow-up messages.
    ASSERT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last(2).contains(c.msg)) << cap.Last(2);
    EXPECT_TRUE(cap.Last(2).contains("nothing was loaded")) << cap.Last(2);
    EXPECT_EQ(save_text(&dst), before);
  }
}

// an unknown member (an older or newer version's) is a warning; a bad value is the file's
// fault, an error that says where and what to do, and the load goes on
TEST(IoDump, UnknownMembersAreWarnedAndBadValuesAreErrorsBothSkipped) {
  taString text = DumpFile::VersionLine() +
                  "\nIoTItem \"x\" {\n"
                  "  bogus = 3;\n"
                  "  count = 17;\n"
                  "  deep = IoTSpec {\n    gain = 2;\n  };\n"
                  "  rate = notanumber;\n"
                  "  mode = HIGH;\n"
                  "  spec = IoTSpec {\n    steps = 4;\n  };\n"   // old member name through AKA_
                  "  partner = &\".nothing[9]\";\n"
                  "};\n";
  IoTItem it;
  taMsgCapture cap;
  // The load still succeeds: a bad value or an unknown member costs that member alone, not the
  // whole object.
  ASSERT_TRUE(load_text(&it, text));
  ASSERT_EQ(cap.errors(), 1);
  EXPECT_EQ(cap.Last(2), taString("Load: test.dump: line 8: bad value \"notanumber\" for member rate of IoTItem: expected a value "
                                   "of type float -- it keeps \"0.5\"; correct the value in the file and load it again"));
  EXPECT_EQ(it.count, 17);
  // mode stands after the rejected rate, so it shows that reading picked up again at the right
  // place.
  EXPECT_EQ(it.mode, IoTItem::HIGH);
  EXPECT_EQ(it.rate, 0.5f);
  EXPECT_EQ(it.spec.n_steps, 4);
  EXPECT_EQ(it.partner, nullptr);
  // The three are bogus, deep and the unresolved partner. The old name steps raises none.
  EXPECT_EQ(cap.warnings(), 3);
  EXPECT_TRUE(cap.Contains("unknown member bogus of type IoTItem skipped"));
  EXPECT_TRUE(cap.Contains("unknown member deep"));
  EXPECT_TRUE(cap.Contains("could not resolve the reference"));
  EXPECT_TRUE(cap.Contains("line 3: unknown member bogus"));
}

// the loader reads the common int and bool texts itself: every text must come out as the
// type's own conversion makes it, in a file that also lists members out of their order
TEST(IoDump, IntAndBoolValuesLoadAsTheirTypesConvertThem) {
  // Covers both limits of a 32-bit int and the step from nine digits, which always fit, to ten,
  // which may not; also a leading zero, a hex form, a sign alone and the empty text.
  const char* ints[] = {"7", "-7", "0", "-0", "00", "010", "0x1f", "+5", "2147483647", "-2147483648",
                        "999999999", "-999999999", "1000000000", "99999999999", "1e3", "12abc", "-", ""};
  const char* bools[] = {"true", "false", "TRUE", "1", "0", "yes", "off", "maybe", ""};
  // Writes the given member between label and rate, then count once more at the end. When the
  // member is count, the text under test therefore stands in the file twice.
  auto load_one = [](const taString& member, const taString& text, IoTItem& it) {
    // rate before count, and count after the member it is looked for after: out of order
    return load_text(&it, DumpFile::VersionLine() + "\nIoTItem \"x\" {\n  label = \"l\";\n  " + member + " = " + text +
                              ";\n  rate = 2;\n  count = " + (member == "count" ? text : taString("5")) + ";\n};\n");
  };
  for (const char* t : ints) {
    SCOPED_TRACE(t);
    int want = 11;
    // The expected result is taken from the type's own conversion rather than written out here, so
    // the two ways of reading cannot drift apart unnoticed.
    const bool ok = TypeOf<int>()->SetValStr(t, &want);
    IoTItem it;
    // Starts at the same 11 as want, the value that must remain when the text is refused.
    it.count = 11;
    taMsgCapture cap;
    ASSERT_TRUE(load_one("count", t, it));
    EXPECT_EQ(it.count, ok ? want : 11);
    // Two errors, not one, because load_one writes a text for count in two places.
    EXPECT_EQ(cap.errors(), ok ? 0 : 2);   // a bad value is the file's fault
    // rate comes after the first tested value, so a refused text must not swallow the line that
    // follows.
    EXPECT_EQ(it.rate, 2.0f);
  }
  for (const char* t : bools) {
    SCOPED_TRACE(t);
    bool want = true;
    const bool ok = TypeOf<bool>()->SetValStr(t, &want);
    IoTItem it;
    it.on = true;
    taMsgCapture cap;
    ASSERT_TRUE(load_one("on", t, it));
    EXPECT_EQ(it.on, ok ? want : true);
    EXPECT_EQ(cap.errors(), ok ? 0 : 1);
    EXPECT_EQ(it.count, 5);
  }
}

TEST(IoDump, ConvertersApplyOnlyToOlderFiles) {
  // taMisc::version is shared by the whole program, so it is kept here and put back at the end of
  // the test.
  taString prev_version = taMisc::version;
  // Set above the 8.1.9 of the second case, which makes that file an older one.
  taMisc::version = "8.2.0";
  auto* cvt = new DumpFileCvt("IoTest", "IoTOldItem");
  cvt->repl_strs.Add(NameVar("IoTOldItem", "IoTItem"));
  // With the next pair this turns "old_count = 5" into "count = 5" and then "count = 15", so the
  // loaded 15 proves that both were applied.
  cvt->repl_strs.Add(NameVar("old_count", "count"));
  cvt->repl_strs.Add(NameVar("count = ", "count = 1"));   // pairs run in order
  taMisc::file_converters().Add(cvt);
  taString body = "IoTOldItem \"x\" {\n  old_count = 5;\n};\n";
  struct Case {
    const char* what;
    taString head;
    bool converted;
  } cases[] = {
      {"no version line", "", true},
      {"older version", "// calvetra dump v1 app=x version=8.1.9\n", true},
      {"current version", DumpFile::VersionLine() + "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IoTItem it;
    taMsgCapture cap;
    bool ok = load_text(&it, c.head + body);
    // Unconverted text still names IoTOldItem, a type that is not registered, so the load must
    // fail.
    EXPECT_EQ(ok, c.converted);
    if (c.converted) EXPECT_EQ(it.count, 15);
    else EXPECT_TRUE(cap.Last(2).contains("unknown type: IoTOldItem")) << cap.Last(2);
  }
  taString t = "a IoTOldItem";
  // The result is the number of replacements made, here the single type name.
  EXPECT_EQ(taMisc::file_converters().ConvertOlder(t), 1);
  EXPECT_EQ(t, "a IoTItem");
  // names and texts users wrote are quoted: they keep what they say, escapes included
  taString q = "IoTOldItem \"IoTOldItem \\\" old_count\" { desc = \"old_count\"; old_count = 2; };";
  // Three replacements: the type name, old_count outside the quotes, and the "count = " that this
  // produces, which turns 2 into 12. The same words inside quotes are not counted.
  EXPECT_EQ(taMisc::file_converters().ConvertOlder(q), 3);
  EXPECT_EQ(q, "IoTItem \"IoTOldItem \\\" old_count\" { desc = \"old_count\"; count = 12; };");
  EXPECT_EQ(taMisc::file_converters().FindFamily("IoTest"), cvt);
  // Left in the list, the converter would also be applied in later tests that load older text.
  taMisc::file_converters().RemoveEl(cvt);
  taMisc::version = prev_version;
}

// --- hooks

class IoTBlob : public taNBase {
 public:
  float_Array data;     // not saved as a member: written as the blob's own block
  bool save_flag;
  int flagged;          // saved only when save_flag is set
  // One counter shared by the blobs and their list. Each Dump_Load_post takes the current number
  // and moves it on, so comparing the numbers tells which hook ran first.
  static int post_order;
  int post_seq;
  // Lets the base class write the registered members first, then adds the block. Data of 0.5 and
  // -2 gives "{ data = {0.5; -2; };" followed by "};" on its own line. Dump_Load_Value must be
  // changed along with this form.
  int Dump_Save_Value(std::ostream& strm, int indent) override {
    inherited::Dump_Save_Value(strm, indent);
    strm << taMisc::Indent(indent) << "{ data = {";
    for (int i = 0; i < data.size; ++i) strm << data.FastEl(i) << "; ";
    strm << "};\n" << taMisc::Indent(indent) << "};\n";
    return 1;
  }
  // Returns 1 when the block was read, 0 when the text is not in the expected form, and -1 when
  // the stream ends too early.
  int Dump_Load_Value(std::istream& strm) override {
    // the block in the form written above, read with the lexer helpers
    if (taMisc::read_till_lbracket(strm) == EOF) return -1;
    taMisc::read_word(strm);
    if (TestWarning(taMisc::LexBuf != "data", "Dump_Load_Value", "expected data, got:", taMisc::LexBuf)) return 0;
    // Each call takes the next non-blank character from the stream, so the order of the two tests
    // matters: '=' first, then '{'.
    if (taMisc::skip_white(strm) != '=' || taMisc::skip_white(strm) != '{') return 0;
    // Emptied before the numbers are added, so loading over a filled blob replaces its data
    // instead of extending it.
    data.Reset();
    while (true) {
      int c = taMisc::read_till_rb_or_semi(strm);
      if (c == EOF) return -1;
      // For "{0.5; -2; }" the last read stops at '}' with only a blank in LexBuf. Without this
      // test atof would turn that blank into an extra 0.
      if (taMisc::LexBuf.trim().nonempty()) data.Add((float)atof(taMisc::LexBuf.chars()));
      // Tested after the add, so a number directly before the brace, with no semicolon, is still
      // kept.
      if (c == '}') break;
    }
    return 1;
  }
  // Decides for each object, not for the type: flagged is written only while this blob's save_flag
  // is set, and the other members pass.
  bool Dump_QuerySaveMember(MemberDef* md) override { return md->name != "flagged" || save_flag; }
  void Dump_Load_post() override { post_seq = post_order++; }
  TA_SIMPLE_BASEFUNS(IoTBlob, taNBase);
 private:
  void Initialize() { save_flag = false; flagged = 0; post_seq = -1; }
  void Destroy() {}
};
int IoTBlob::post_order = 0;

class IoTBlob_List : public taList<IoTBlob> {
 public:
  static int post_order_seen;
  // Draws from the blobs' counter, so a number above theirs means the list's hook ran after its
  // elements' hooks.
  void Dump_Load_post() override { post_order_seen = IoTBlob::post_order++; }
  TA_BASEFUNS_NOCOPY(IoTBlob_List, taList<IoTBlob>);
 private:
  void Initialize() {}
  void Destroy() {}
};
int IoTBlob_List::post_order_seen = -1;

class IoTVersioned : public taNBase {
 public:
  static taString seen;   // the loading version while an object is made
  TA_BASEFUNS_NOCOPY(IoTVersioned, taNBase);
 private:
  // Runs for each object made, so seen holds the loading version at the time of the latest one.
  void Initialize() { seen = taMisc::loading_version.toString(); }
  void Destroy() {}
};
taString IoTVersioned::seen;

TA_TYPE_REG(IoTBlob, taNBase, "test blob", "") {
  reg.Member(&IoTBlob::data, "data", "NO_SAVE", "");
  reg.Member(&IoTBlob::save_flag, "save_flag", "", "");
  reg.Member(&IoTBlob::flagged, "flagged", "", "");
}
TA_TYPE_REG(IoTBlob_List, taList_impl, "test blobs", "") {}
TA_TYPE_REG(IoTVersioned, taNBase, "test version probe", "") {}

TEST(IoDump, ScriptsSaveAndLoadObjectsThroughFiles) {
  IoTRoot src;
  fill_tree(src);
  const taString fname = taString(testing::TempDir().c_str()) + "io_dump_script.dump";
  // Looks the methods up by name in the type and calls them with Variant arguments, instead of
  // calling them directly from C++.
  MethodDef* save = IoTRoot::StatTypeDef()->FindMethodName("SaveAs");
  MethodDef* load = IoTRoot::StatTypeDef()->FindMethodName("Load");
  ASSERT_NE(save, nullptr);
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(save->Call(&src, {Variant(fname)}).toBool());
  IoTRoot dst;
  EXPECT_TRUE(load->Call(&dst, {Variant(fname)}).toBool());
  EXPECT_EQ(save_text(&dst), save_text(&src));
  EXPECT_EQ(dst.file_name, fname);
  taMsgCapture cap;
  // A path that does not exist must give false and a single error through the scripted call too.
  EXPECT_FALSE(load->Call(&dst, {Variant(fname + ".missing")}).toBool());
  EXPECT_EQ(cap.errors(), 1);
  std::remove(fname.chars());
}

TEST(IoDump, SaveAndLoadHooks) {
  IoTBlob_List src;
  IoTBlob* a = src.New(1, nullptr, "a");
  IoTBlob* b = src.New(1, nullptr, "b");
  a->data.Add(0.5f);
  a->data.Add(-2.0f);
  a->flagged = 7;
  b->save_flag = true;
  b->flagged = 9;
  taString text = save_text(&src);
  // Only b has save_flag set, so its flagged is the one match; the name save_flag does not contain
  // the searched word.
  EXPECT_EQ(text.freq("flagged"), 1);

  IoTBlob_List dst;
  // Reset here so that the two blobs and the list are numbered from 0 for this load.
  IoTBlob::post_order = 0;
  taMsgCapture cap;
  ASSERT_TRUE(load_text(&dst, text));
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  ASSERT_EQ(dst.size, 2);
  EXPECT_EQ(dst.FastEl(0)->data.ToDelimString(","), "0.5,-2");
  EXPECT_EQ(dst.FastEl(1)->data.size, 0);
  // The 7 set on the source was held back by Dump_QuerySaveMember, so the loaded blob keeps its
  // default.
  EXPECT_EQ(dst.FastEl(0)->flagged, 0);
  EXPECT_EQ(dst.FastEl(1)->flagged, 9);
  // children before their owner
  EXPECT_LT(dst.FastEl(0)->post_seq, IoTBlob_List::post_order_seen);
  EXPECT_LT(dst.FastEl(1)->post_seq, IoTBlob_List::post_order_seen);
  // The flag must be off again once the load is over.
  EXPECT_FALSE(taMisc::is_loading);
}

// a list that drops, once loaded, the items labelled "drop" (as a window frame drops a view
// whose data is gone): an item goes with the inline objects the loader also held
class IoTDropList : public taList<IoTItem> {
 public:
  void Dump_Load_post() override {
    // Goes from the back, because removing an element moves the later ones down and a forward loop
    // would step over the next.
    for (int i = size - 1; i >= 0; --i)
      if (FastEl(i)->label == "drop") RemoveIdx(i);
  }
  TA_BASEFUNS_NOCOPY(IoTDropList, taList<IoTItem>);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(IoTDropList, taList_impl, "test list that drops items", "") {}

// run under the address sanitizer too: the loader lets go of the inline objects before the
// objects that hold them, never after a dropped item took them along
TEST(IoDump, AnItemALoadHookDropsGoesWithItsInlineObjects) {
  IoTDropList src;
  src.New(1, nullptr, "kept");
  src.New(1, nullptr, "dropped")->label = "drop";
  const taString text = save_text(&src);
  IoTDropList dst;
  ASSERT_TRUE(load_text(&dst, text));
  ASSERT_EQ(dst.size, 1);
  EXPECT_EQ(dst.FastEl(0)->name, "kept");
}

TEST(IoDump, LoadingVersionIsSetWhileObjectsAreMade) {
  taList<IoTVersioned> l;
  IoTVersioned::seen = "";
  ASSERT_TRUE(load_text(&l, "// calvetra dump v1 app=x version=6.3.4\ntaList_impl {\n  [1];\n  IoTVersioned { };\n};\n"));
  EXPECT_EQ(IoTVersioned::seen, "6.3.4");
  // With no version line the loading version must be 0.0.0, not the 6.3.4 of the load before. The
  // list already holds one element, which can be loaded in place, so the second entry makes sure a
  // new object is made and seen is set again.
  ASSERT_TRUE(load_text(&l, "taList_impl {\n  [2];\n  IoTVersioned { };\n  IoTVersioned { };\n};\n"));
  EXPECT_EQ(IoTVersioned::seen, "0.0.0");
  // Two elements, not three: the second load replaces the list's content and does not add to it.
  EXPECT_EQ(l.size, 2);
}

class IoTGrid : public taNBase {
 public:
  float_Matrix vals;
  String_Matrix labels;
  TA_SIMPLE_BASEFUNS(IoTGrid, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(IoTGrid, taNBase, "test grid", "") {
  reg.Member(&IoTGrid::vals, "vals", "", "");
  reg.Member(&IoTGrid::labels, "labels", "", "");
}

TEST(IoDump, MatricesKeepGeometryAndCells) {
  IoTGrid g;
  // The first argument is the number of dimensions, so this is a 3 by 2 matrix of six cells,
  // filled below with -1 to 1.5 in steps of 0.5.
  g.vals.SetGeom(2, 3, 2);
  for (int i = 0; i < g.vals.size; ++i) g.vals.SetFmVar_Flat(Variant(0.5 * i - 1.0), i);
  g.labels.SetGeom(1, 2);
  g.labels.SetFmVar_Flat(Variant("a \"b\"; c"), 0);
  taString text = save_text(&g);
  IoTGrid h;
  // A different shape to begin with, so the load has to change the geometry as well as the cells.
  h.vals.SetGeom(1, 7);
  taMsgCapture cap;
  ASSERT_TRUE(load_text(&h, text));
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  ASSERT_EQ(h.vals.size, 6);
  EXPECT_EQ(h.vals.GetDataAsText(), g.vals.GetDataAsText());
  EXPECT_EQ(h.labels.GetDataAsText(), g.labels.GetDataAsText());
  // The edit turns "[3,2]" into "[9,3,2]", which calls for 54 cells while the text holds six
  // values. The load goes on, and the error quotes the matrix text.
  EXPECT_TRUE(load_text(&h, taString(text).gsub("matrix_data = \"[", "matrix_data = \"[9,")));
  EXPECT_TRUE(cap.Contains("bad matrix data \"[9,3,2] -1 -0.5")) << cap.Last();
}

// matrix data that is no geometry and values for its matrix is the file's fault as a bad
// value is: collected by the load's scope, named by file, line, member and (the start of) the
// text; the matrix keeps what it had
TEST(IoDump, BadMatrixDataIsAnErrorLikeABadValue) {
  IoTGrid g;
  g.vals.SetGeom(1, 2);
  // One label cell, so its text starts with "[1]" and the edit below, which looks for "[2] 0 0",
  // touches vals alone.
  g.labels.SetGeom(1, 1);
  const taString text = save_text(&g);
  ASSERT_TRUE(text.contains("matrix_data = \"[2] 0 0\";")) << text;
  // Announces 70 cells but gets 69 values. The text is also long enough for the message to cut it
  // short.
  taString many = "[70]";
  for (int i = 0; i < 69; ++i) many += " 1";
  struct Case { const char* what; taString data; const char* shown; };
  const Case cases[] = {
      {"no geometry", "0 0", "\"0 0\""},
      {"a value of another type", "[2] 1 x", "\"[2] 1 x\""},
      {"more values than the geometry", "[2] 1 2 3", "\"[2] 1 2 3\""},
      {"fewer values, shown by its start", many, "\"[70] 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1...\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IoTGrid h;
    // Shape and values differ from the file's, so "[3] 0 7 0" at the end can only be the matrix as
    // it was before the load.
    h.vals.SetGeom(1, 3);
    h.vals.SetFmVar_Flat(Variant(7.0f), 1);
    taMsgCapture cap;
    int n = 0;
    {
      // The block ends the scope before the messages are checked, so the count has to be read
      // inside it.
      DumpLoadFaults::Scope faults;
      ASSERT_TRUE(load_text(&h, taString(text).gsub("matrix_data = \"[2] 0 0\"", "matrix_data = " + c.data.quoted())));
      n = faults.count();
    }
    EXPECT_EQ(n, 1);
    EXPECT_EQ(cap.warnings(), 0) << cap.Last(1);
    EXPECT_EQ(cap.Last(2), "Load: test.dump: line 6: bad matrix data " + taString(c.shown) +
                               " for member vals of IoTGrid: expected a geometry \"[d0,d1,...]\" and its values of type "
                               "float_Matrix -- it keeps its values of geometry [3]; correct the value in the file and load it again");
    EXPECT_EQ(h.vals.GetDataAsText(), "[3] 0 7 0");
  }
}

// A matrix's cells are streamed into the dump as they are formed (a large table is never
// held as text): the saved item must be the whole-text form quoted, for every cell type
// and for texts that need escaping, and load back as it was.
TEST(IoDump, StreamedMatrixTextIsTheQuotedWholeText) {
  float_Matrix f;
  f.SetGeom(2, 2, 3);
  // Most of these values have no exact binary form, so streamed and whole text agree only if both
  // format numbers alike.
  for (int i = 0; i < f.size; ++i) f.FastEl_Flat(i) = 0.1f * float(i) - 0.25f;
  String_Matrix s;
  s.SetGeom(1, 4);
  s.FastEl_Flat(0) = "plain";
  s.FastEl_Flat(1) = "a \"quoted\" word";
  s.FastEl_Flat(2) = "back\\slash\tand\nnewline";
  s.FastEl_Flat(3) = "";
  // Has no geometry at all, so the form with no cells is compared and loaded back too.
  float_Matrix empty;
  // The casts give the list one element type; pointers to different matrix classes would not let
  // the loop deduce it.
  for (taMatrix* m : {static_cast<taMatrix*>(&f), static_cast<taMatrix*>(&s), static_cast<taMatrix*>(&empty)}) {
    SCOPED_TRACE(m->GetTypeDef()->name);
    const taString text = save_text(m);
    // The right side is built from the whole text at once, which makes it an independent check on
    // what was written cell by cell.
    EXPECT_TRUE(text.contains("matrix_data = " + m->GetDataAsText().quoted() + ";\n")) << text;
    std::istringstream is(text.str());
    taBase* back = DumpFile::LoadNew(is, "mem");
    ASSERT_NE(back, nullptr);
    taBase::Ref(back);
    EXPECT_EQ(static_cast<taMatrix*>(back)->GetDataAsText(), m->GetDataAsText());
    taBase::unRefDone(back);
  }
}
