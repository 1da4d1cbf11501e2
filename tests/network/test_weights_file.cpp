// Weights files: the exact text and binary layouts, exact round trips at every level,
// loading into a differently shaped network, and bad files (refused headers, malformed
// entries, counts that do not fit) that must neither change structure nor stop silently.

#include "test_weights_fixture.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>

#include "Unit_Group.h"
#include "WeightsFile.h"
#include "taMsgSink.h"

namespace {

std::string SaveText(Network* net, int fmt = WeightsFile::TEXT) {
  std::ostringstream os;
  EXPECT_TRUE(WeightsFile::SaveNetwork(net, os, fmt));
  return os.str();
}
bool LoadText(Network* net, const std::string& s, bool quiet = false) {
  std::istringstream is(s);
  return WeightsFile::LoadNetwork(net, is, quiet);
}

// in(2) -> out(1) with hand-set weights
struct TinyNet {
  NetFixture f;
  Layer* in;
  Layer* out;
  TinyNet() {
    in = f.AddLayer("in", 2);
    out = f.AddLayer("out", 1);
    f.AddPrjn(out, in);
    WtsNet::BuildWithBias(f.net);
    f.net->epoch = 3;
    Network* n = f.net;
    for (int i = 0; i < 2; ++i) in->units.Leaf(i)->bias.SafeFastCn(0, BaseCons::WT, n) = 0.5f * (float)i;
    Unit* o = out->units.Leaf(0);
    o->bias.SafeFastCn(0, BaseCons::WT, n) = -2.0f;
    o->recv.FastEl(0)->SafeFastCn(0, BaseCons::WT, n) = 0.25f;
    o->recv.FastEl(0)->SafeFastCn(1, BaseCons::WT, n) = 0.1f;
  }
};

}  // namespace

TEST(WeightsFile, TextLayoutIsExact) {
  TinyNet t;
  ASSERT_EQ(t.in->units.Leaf(0)->bias.size, 1);
  const std::string want =
      "<Fmt TEXT>\n<Name net>\n<Epoch 3>\n"
      "<Lay in>\n<Ug>\n"
      "<UgUn 0 >\n<Un>\n0\n</Un>\n</UgUn>\n"
      "<UgUn 1 >\n<Un>\n0.5\n</Un>\n</UgUn>\n"
      "</Ug>\n</Lay>\n"
      "<Lay out>\n<Ug>\n"
      "<UgUn 0 >\n<Un>\n-2\n<Cg 0 Fm:in>\n<Cn 2>\n0 0.25\n1 0.1\n</Cn>\n</Cg>\n</Un>\n</UgUn>\n"
      "</Ug>\n</Lay>\n";
  EXPECT_EQ(SaveText(t.f.net), want);
}

TEST(WeightsFile, BinaryLayoutIsRawLittleEndianRecords) {
  TinyNet t;
  std::string s = SaveText(t.f.net, WeightsFile::BINARY);
  ASSERT_EQ(s.rfind("<Fmt BINARY>\n<Name net>\n<Epoch 3>\n<Lay in>\n<Ug>\n<UgUn 0 >\n<Un>\n", 0), 0u);
  size_t at = s.find("<Cn 2>\n");
  ASSERT_NE(at, std::string::npos);
  const char* rec = s.data() + at + 7;
  int32_t i0, i1;
  float w0, w1;
  std::memcpy(&i0, rec, 4);
  std::memcpy(&w0, rec + 4, 4);
  std::memcpy(&i1, rec + 8, 4);
  std::memcpy(&w1, rec + 12, 4);
  EXPECT_EQ(i0, 0);
  EXPECT_EQ(w0, 0.25f);
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(w1, 0.1f);
  EXPECT_EQ(s.substr(at + 7 + 16, 7), "\n</Cn>\n");
  // the bias record of the output unit: 4 bytes and a line end
  size_t un = s.find("<Lay out>\n<Ug>\n<UgUn 0 >\n<Un>\n");
  ASSERT_NE(un, std::string::npos);
  float b;
  std::memcpy(&b, s.data() + un + 30, 4);
  EXPECT_EQ(b, -2.0f);
  EXPECT_EQ(s[un + 34], '\n');
}

TEST(WeightsFile, RoundTripRestoresEveryWeightExactlyInBothFormatsAndArrangements) {
  for (bool send_owns : {false, true}) {
    for (int fmt : {(int)WeightsFile::TEXT, (int)WeightsFile::BINARY}) {
      SCOPED_TRACE(std::string(send_owns ? "senders own " : "receivers own ") + (fmt ? "binary" : "text"));
      WtsNet w(send_owns);
      w.Fill(0.0f);
      // the hard cases for text: a denormal, negative zero, values needing 9 digits
      Unit* o = w.out->units.Leaf(0);
      o->recv.FastEl(0)->SafeFastCn(0, BaseCons::WT, w.net()) = 1.0e-45f;
      o->recv.FastEl(0)->SafeFastCn(1, BaseCons::WT, w.net()) = -0.0f;
      o->bias.SafeFastCn(0, BaseCons::WT, w.net()) = 16777215.0f;
      w.net()->epoch = 42;
      const std::vector<float> want = w.All();
      const int n_cons = w.net()->n_cons;
      std::string s = SaveText(w.net(), fmt);
      w.Fill(5.0f);
      w.net()->epoch = 0;
      taMsgCapture cap;
      EXPECT_TRUE(LoadText(w.net(), s));
      EXPECT_EQ(cap.msgs.size(), 0u) << cap.Last();
      EXPECT_TRUE(SameBits(w.All(), want));
      EXPECT_EQ(w.net()->epoch, 42);
      EXPECT_EQ(w.net()->n_cons, n_cons);
    }
  }
}

TEST(WeightsFile, SixDigitTextFromOlderFilesStillReads) {
  TinyNet t;
  std::string s = SaveText(t.f.net);
  s.replace(s.find("0 0.25\n"), 7, "0 0.333333\n");
  s.replace(s.find("1 0.1\n"), 6, "1 -1.23457e-05\n");
  ASSERT_TRUE(LoadText(t.f.net, s));
  RecvCons* cg = t.out->units.Leaf(0)->recv.FastEl(0);
  EXPECT_EQ(cg->SafeFastCn(0, BaseCons::WT, t.f.net), 0.333333f);
  EXPECT_EQ(cg->SafeFastCn(1, BaseCons::WT, t.f.net), -1.23457e-05f);
}

TEST(WeightsFile, RecordsOfAnyLengthAndLineEndRead) {
  // a record is read into a fixed buffer first: longer ones, blanks and carriage returns
  // around the numbers, and a long bad one must read (or be reported) whole
  TinyNet t;
  const std::string good = SaveText(t.f.net);
  const std::string zeros(150, '0'), nines(150, '9'), huge(1 << 20, '9');
  struct Case {
    const char* name;
    std::string first, second;   // the output unit's two records
    float w0, w1;                // the weights loaded (a bad record keeps 0.1)
    const char* warning;         // the one warning, or null
    std::string quoted;          // what it quotes of the bad record: its start and length
  };
  const Case cases[] = {
      {"carriage returns", "0 0.5\r\n", "1 0.75\r\n", 0.5f, 0.75f, nullptr, ""},
      {"long records", "\t 0 \t0.5" + zeros + "1 \t\n", "1 " + zeros + "0.75" + zeros + "\n", 0.5f, 0.75f, nullptr, ""},
      {"long bad record", "0 0.5\n", "1 " + nines + "\n", 0.5f, 0.1f, "unreadable connection entry: 1 999",
       "1 " + nines.substr(0, 78) + "... (152 characters) (line 26)"},
      {"a megabyte of a bad record", "0 0.5\n", "1 " + huge + "\n", 0.5f, 0.1f, "unreadable connection entry: 1 999",
       "1 " + huge.substr(0, 78) + "... (1048578 characters) (line 26)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = good;
    s.replace(s.find("0 0.25\n"), 7, c.first);
    s.replace(s.find("1 0.1\n"), 6, c.second);
    RecvCons* cg = t.out->units.Leaf(0)->recv.FastEl(0);
    cg->SafeFastCn(1, BaseCons::WT, t.f.net) = 0.1f;
    taMsgCapture cap;
    EXPECT_TRUE(LoadText(t.f.net, s));
    EXPECT_EQ(cg->SafeFastCn(0, BaseCons::WT, t.f.net), c.w0);
    EXPECT_EQ(cg->SafeFastCn(1, BaseCons::WT, t.f.net), c.w1);
    if (!c.warning) {
      EXPECT_EQ(cap.warnings(), 0) << cap.Last();
      continue;
    }
    ASSERT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains(c.warning)) << cap.Last().left(300);
    EXPECT_TRUE(cap.Last().contains(c.quoted)) << cap.Last().left(300);
    EXPECT_LT(cap.Last().length(), 400) << cap.Last().left(300);
  }
}

// nan and infinite weights loaded without a word (a file of 5000 nan entries: no message)
// while 1e39 was refused: no weight is one, so each is an unreadable entry and the connection
// keeps its weight, in text and in binary files, for a bias as for a connection
TEST(WeightsFile, NonFiniteWeightsAreUnreadableEntriesAndKeepTheirWeight) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    int fmt;
    const char* text;   // the text of the output unit's second entry (text files)
    float bits;         // its weight (binary files)
    bool bias;          // in the bias record instead
    const char* warning;
  } cases[] = {
      {"nan", WeightsFile::TEXT, "1 nan", 0, false, "unreadable connection entry: 1 nan (line 26)"},
      {"NaN with a sign", WeightsFile::TEXT, "1 -NaN", 0, false, "unreadable connection entry: 1 -NaN"},
      {"inf", WeightsFile::TEXT, "1 inf", 0, false, "unreadable connection entry: 1 inf"},
      {"infinity", WeightsFile::TEXT, "1 -infinity", 0, false, "unreadable connection entry: 1 -infinity"},
      {"past the float range", WeightsFile::TEXT, "1 1e39", 0, false, "unreadable connection entry: 1 1e39"},
      {"a nan bias", WeightsFile::TEXT, "nan", 0, true, "unreadable bias weight: nan"},
      {"binary nan", WeightsFile::BINARY, nullptr, nan, false, "unreadable connection entry: 1 nan"},
      {"binary inf", WeightsFile::BINARY, nullptr, -inf, false, "unreadable connection entry: 1 -inf"},
      {"binary nan bias", WeightsFile::BINARY, nullptr, nan, true, "unreadable bias weight: nan"},
      {"the largest float", WeightsFile::TEXT, "1 3.4028235e+38", 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinyNet t;
    std::string s = SaveText(t.f.net, c.fmt);
    if (c.fmt == WeightsFile::TEXT && c.bias) s.replace(s.find("<Un>\n-2\n"), 8, std::string("<Un>\n") + c.text + "\n");
    else if (c.fmt == WeightsFile::TEXT) s.replace(s.find("1 0.1\n"), 6, std::string(c.text) + "\n");
    else if (c.bias) std::memcpy(s.data() + s.find("<Lay out>\n<Ug>\n<UgUn 0 >\n<Un>\n") + 30, &c.bits, 4);
    else std::memcpy(s.data() + s.find("<Cn 2>\n") + 7 + 12, &c.bits, 4);
    Unit* o = t.out->units.Leaf(0);
    RecvCons* cg = o->recv.FastEl(0);
    taMsgCapture cap;
    EXPECT_TRUE(LoadText(t.f.net, s));
    EXPECT_EQ(cg->SafeFastCn(0, BaseCons::WT, t.f.net), 0.25f);
    EXPECT_EQ(o->bias.SafeFastCn(0, BaseCons::WT, t.f.net), -2.0f);
    if (!c.warning) {
      EXPECT_EQ(cap.warnings(), 0) << cap.Last();
      EXPECT_EQ(cg->SafeFastCn(1, BaseCons::WT, t.f.net), 3.4028235e+38f);
      continue;
    }
    EXPECT_EQ(cg->SafeFastCn(1, BaseCons::WT, t.f.net), 0.1f);
    ASSERT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Last().contains(c.warning)) << cap.Last();
  }
}

TEST(WeightsFile, UnreadableHeadersAreRefusedAndLoadNothing) {
  struct Case {
    const char* name;
    std::string text;
    const char* msg;
  };
  const std::string body = "<Name net>\n<Epoch 9>\n<Lay out>\n<Ug>\n</Ug>\n</Lay>\n";
  const Case cases[] = {
      {"old format", "# 3.2 network\n<Fmt TEXT>\n" + body, "cannot read old formats from version 3.2 -- must use network save"},
      {"empty", "", "did not got find Fmt tag at start of weights file -- probably file not found"},
      {"no Fmt", body, "did not got find Fmt tag at start of weights file -- probably file not found"},
      {"unknown format", "<Fmt NET_FMT>\n" + body, "unknown weights format: NET_FMT -- must be TEXT or BINARY"},
      {"numeric format", "<Fmt 1>\n" + body, "unknown weights format: 1 -- must be TEXT or BINARY"},
      {"no Name", "<Fmt TEXT>\n<Epoch 9>\n", "no Name tag after the Fmt tag"},
      {"bad Epoch", "<Fmt TEXT>\n<Name n>\n<Epoch x9>\n", "no readable Epoch tag after the Name tag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinyNet t;
    RecvCons* cg = t.out->units.Leaf(0)->recv.FastEl(0);
    taMsgCapture cap;
    EXPECT_FALSE(LoadText(t.f.net, c.text));
    ASSERT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains(c.msg)) << cap.Last();
    EXPECT_EQ(t.f.net->epoch, 3);
    EXPECT_EQ(cg->SafeFastCn(0, BaseCons::WT, t.f.net), 0.25f);
  }
}

TEST(WeightsFile, MalformedEntriesKeepEveryConnectionAndNameTheirLine) {
  TinyNet t;
  std::string s = SaveText(t.f.net);
  // lines 25, 26 are the two entries of the output unit's group
  s.replace(s.find("0 0.25\n"), 7, "7 0.75\n");
  s.replace(s.find("1 0.1\n"), 6, "1 zz\n");
  ASSERT_EQ(s.find("7 0.75"), s.find("<Cn 2>\n") + 7);
  const int n_cons = t.f.net->n_cons;
  taMsgCapture cap;
  EXPECT_TRUE(LoadText(t.f.net, s));
  RecvCons* cg = t.out->units.Leaf(0)->recv.FastEl(0);
  EXPECT_EQ(cg->size, 2);
  EXPECT_EQ(t.f.net->n_cons, n_cons);
  EXPECT_TRUE(ConsConsistent(t.f.net));
  EXPECT_EQ(cg->SafeFastCn(0, BaseCons::WT, t.f.net), 0.25f);   // kept
  EXPECT_EQ(cg->SafeFastCn(1, BaseCons::WT, t.f.net), 0.1f);
  // one message for the run of bad entries, naming the first one's line
  ASSERT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Last().contains("unit at leaf index:  7 not found in layer: in (line 25)")) << cap.Last();

  // a good entry between two bad ones lets the second one be reported as well
  s = SaveText(t.f.net);
  s.replace(s.find("0 0.25\n"), 7, "-3 0.75\n");
  s.replace(s.find("1 0.1\n"), 6, "1 0.5\n");
  s.replace(s.find("<Cn 2>\n"), 7, "<Cn 3>\n");
  s.insert(s.find("</Cn>"), "bogus\n");
  cap.Clear();
  EXPECT_TRUE(LoadText(t.f.net, s));
  EXPECT_EQ(cg->SafeFastCn(1, BaseCons::WT, t.f.net), 0.5f);
}

TEST(WeightsFile, BrokenStructureStopsWithAnErrorAndKeepsWhatWasRead) {
  TinyNet t;
  const std::string good = SaveText(t.f.net);
  struct Case {
    const char* name;
    std::string from, to;
  };
  const Case cases[] = {
      {"missing end tag", "</Cn>\n</Cg>\n", "</Cg>\n"},
      {"wrong block", "<Cg 0 Fm:in>", "<Xg 0 Fm:in>"},
      {"unreadable count", "<Cn 2>", "<Cn 0x2>"},
      {"negative count", "<Cn 2>", "<Cn -5>"},
      {"cut short", "</Cn>\n</Cg>\n</Un>\n</UgUn>\n</Ug>\n</Lay>\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = good;
    // the input layer's first bias comes first and must be kept whatever follows
    s.replace(s.find("<Un>\n0\n"), 7, "<Un>\n1.5\n");
    s.replace(s.find(c.from), c.from.size(), c.to);
    taMsgCapture cap;
    EXPECT_FALSE(LoadText(t.f.net, s, true));
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains("weights file is malformed (line ")) << cap.Last();
    EXPECT_EQ(t.in->units.Leaf(0)->bias.SafeFastCn(0, BaseCons::WT, t.f.net), 1.5f);
    EXPECT_EQ(t.out->units.Leaf(0)->recv.FastEl(0)->size, 2);
    t.in->units.Leaf(0)->bias.SafeFastCn(0, BaseCons::WT, t.f.net) = 0.0f;
  }
}

TEST(WeightsFile, HugeCountsAllocateNothingAndKeepTheStreamInStep) {
  TinyNet t;
  for (int fmt : {(int)WeightsFile::TEXT, (int)WeightsFile::BINARY}) {
    SCOPED_TRACE(fmt ? "binary" : "text");
    std::string s = SaveText(t.f.net, fmt);
    s.replace(s.find("<Cn 2>"), 6, "<Cn 2000000000>");
    taMsgCapture cap;
    // text: the records end at the end tag; binary: the stream ends inside the records
    bool ok = LoadText(t.f.net, s, true);
    EXPECT_EQ(ok, fmt == WeightsFile::TEXT);
    EXPECT_EQ(t.out->units.Leaf(0)->recv.FastEl(0)->size, 2);
  }
}

TEST(WeightsFile, DifferentlyShapedNetworkLoadsWhatFitsWithTheWarnings) {
  WtsNet a(false, 4, 3);
  a.Fill(0.0f);
  std::string s = SaveText(a.net());
  // b: "in" has 3 units (groups of hid get 4-entry blocks for 3 connections), "out" has 4
  // units (the file has 3), and a layer the file lacks; the file's "extra" layer is unknown
  WtsNet b(false, 3, 4);
  Layer* lone = b.f.AddLayer("lone", 2);
  WtsNet::BuildWithBias(b.net());
  b.Fill(100.0f);
  s += "<Lay extra>\n<Ug>\n<UgUn 0 >\n<Un>\n1\n</Un>\n</UgUn>\n</Ug>\n</Lay>\n";
  const float lone_b = lone->units.Leaf(0)->bias.SafeFastCn(0, BaseCons::WT, b.net());
  taMsgCapture cap;
  EXPECT_TRUE(LoadText(b.net(), s));
  EXPECT_TRUE(cap.Contains("weights file has more connections: 4 than allocated size: 3 -- only alloc_size will be loaded"));
  EXPECT_TRUE(cap.Contains("Layer not found: extra"));
  EXPECT_EQ(cap.errors(), 0);
  EXPECT_EQ(cap.warnings(), 2) << cap.Last();
  Network* an = a.net();
  Network* bn = b.net();
  // hid: the first three connections of each unit came from the file
  for (int u = 0; u < 4; ++u) {
    RecvCons* ga = a.hid->units.Leaf(u)->recv.FastEl(0);
    RecvCons* gb = b.hid->units.Leaf(u)->recv.FastEl(0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gb->SafeFastCn(i, BaseCons::WT, bn), ga->SafeFastCn(i, BaseCons::WT, an));
  }
  // out: units 0-2 loaded, unit 3 (not in the file) kept its weights
  for (int u = 0; u < 3; ++u)
    EXPECT_EQ(b.out->units.Leaf(u)->recv.FastEl(0)->SafeFastCn(1, BaseCons::WT, bn),
              a.out->units.Leaf(u)->recv.FastEl(0)->SafeFastCn(1, BaseCons::WT, an));
  EXPECT_GT(b.out->units.Leaf(3)->recv.FastEl(0)->SafeFastCn(0, BaseCons::WT, bn), 30.0f);
  EXPECT_EQ(lone->units.Leaf(0)->bias.SafeFastCn(0, BaseCons::WT, bn), lone_b);
}

TEST(WeightsFile, EntriesBeyondTheGroupSizeAreSkippedAsAnnounced) {
  // a group with room for one more connection than it has
  ConsNet cn(false, 3, 2);
  cn.Alloc(cn.prjn, cn.out, cn.in, 1);
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 3; ++s) cn.Out(r)->ConnectFrom(cn.In(s), cn.prjn);
  cn.net->UpdtAfterNetMod();
  RecvCons* g0 = cn.Out(0)->recv.FastEl(0);
  ASSERT_EQ(g0->size, 3);
  ASSERT_EQ(g0->alloc_size, 4);
  std::ostringstream os;
  ASSERT_TRUE(WeightsFile::SaveLayer(cn.out, os, WeightsFile::TEXT));
  std::string s = os.str();
  // unit 0's block gets a fourth entry; unit 1's block follows and must still load
  s.replace(s.find("<Cn 3>"), 6, "<Cn 4>");
  s.insert(s.find("</Cn>"), "2 9\n");
  size_t second = s.find("<Cn 3>");
  ASSERT_NE(second, std::string::npos);
  s.replace(s.find("\n", second + 7) - 1, 1, "8");   // first weight of unit 1 is now 8 (was 0)
  taMsgCapture cap;
  std::istringstream is(s);
  EXPECT_EQ(WeightsFile::LoadLayer(cn.out, is, WeightsFile::TEXT, false), taMisc::TAG_END);
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("weights file has more connections: 4 than existing group size of: 3 -- only size will be loaded (loading adds no connections)"))
      << cap.Last();
  EXPECT_EQ(g0->size, 3);
  EXPECT_EQ(cn.Out(1)->recv.FastEl(0)->SafeFastCn(0, BaseCons::WT, cn.net), 8.0f);
}

TEST(WeightsFile, SizeWarningsComeOncePerRunOfMismatchingGroups) {
  WtsNet w;
  std::string base = SaveText(w.net());
  // the four hid units' blocks each hold 4 entries; cut makes the k-th of those still
  // holding 4 hold 3
  auto cut = [](std::string s, int group) {
    size_t at = 0;
    for (int g = 0; g <= group; ++g) at = s.find("<Cn 4>\n", at + 1);
    s.replace(at, 7, "<Cn 3>\n");
    size_t end = s.find("</Cn>", at);
    size_t last = s.rfind("\n", end - 2);
    s.erase(last + 1, end - last - 1);
    return s;
  };
  taMsgCapture cap;
  EXPECT_TRUE(LoadText(w.net(), cut(cut(base, 0), 0)));   // groups 0 and 1
  EXPECT_EQ(cap.warnings(), 1);
  cap.Clear();
  EXPECT_TRUE(LoadText(w.net(), cut(cut(base, 0), 1)));   // groups 0 and 2
  EXPECT_EQ(cap.warnings(), 2);
  EXPECT_TRUE(cap.Last().contains("weights file has fewer connections: 3 than existing group size of: 4"));
}

TEST(WeightsFile, ProjectionAndUnitGroupFilesRoundTrip) {
  WtsNet w;
  Network* n = w.net();
  // bias and receiving weights of one unit
  auto vals = [n](Unit* u) {
    std::vector<float> v{u->bias.SafeFastCn(0, BaseCons::WT, n)};
    for (RecvCons* cg : u->recv)
      for (int i = 0; i < cg->size; ++i) v.push_back(cg->SafeFastCn(i, BaseCons::WT, n));
    return v;
  };
  ASSERT_EQ(w.out->projections.size, 1);
  ASSERT_EQ(w.hid->units.gp.size, 2);
  Projection* p = w.out->projections.FastEl(0);
  Unit_Group* g1 = static_cast<Unit_Group*>(w.hid->units.gp.FastEl(1));
  for (int fmt : {(int)WeightsFile::TEXT, (int)WeightsFile::BINARY}) {
    SCOPED_TRACE(fmt ? "binary" : "text");
    w.Fill(0.0f);
    std::vector<std::vector<float>> want;
    for (int fi = 1; fi < n->units_flat.size; ++fi) want.push_back(vals(n->UnFmIdx(fi)));
    std::ostringstream ps, gs;
    ASSERT_TRUE(WeightsFile::SaveProjection(p, ps, fmt));
    ASSERT_TRUE(WeightsFile::SaveUnitGroup(g1, gs, fmt));
    // the sub-group file names its units by layer leaf index
    if (fmt == WeightsFile::TEXT) {
      EXPECT_EQ(gs.str().rfind("<Ug>\n<UgUn 2 >\n", 0), 0u);
    }
    w.Fill(7.0f);
    std::vector<std::vector<float>> other;
    for (int fi = 1; fi < n->units_flat.size; ++fi) other.push_back(vals(n->UnFmIdx(fi)));
    std::istringstream pi(ps.str()), gi(gs.str());
    taMsgCapture cap;
    EXPECT_EQ(WeightsFile::LoadProjection(p, pi, fmt, false), taMisc::TAG_END);
    EXPECT_EQ(WeightsFile::LoadUnitGroup(g1, gi, fmt, false), taMisc::TAG_END);
    EXPECT_EQ(cap.msgs.size(), 0u) << cap.Last();
    // out's units (bias included) and hid's second group are back, the rest untouched
    for (int fi = 1; fi < n->units_flat.size; ++fi) {
      Unit* u = n->UnFmIdx(fi);
      bool loaded = u->own_lay() == w.out || u->own_subgp() == g1;
      SCOPED_TRACE(fi);
      EXPECT_TRUE(SameBits(vals(u), loaded ? want[fi - 1] : other[fi - 1]));
    }
  }
}

TEST(WeightsFile, FilesAreCompressedWhenAskedAndMissingFilesReported) {
  WtsNet w;
  w.Fill(0.0f);
  const std::vector<float> want = w.All();
  const std::string base = ::testing::TempDir() + "wts_file_test";
  for (const char* ext : {".wts", ".wts.gz"}) {
    SCOPED_TRACE(ext);
    std::string fn = base + ext;
    ASSERT_TRUE(WeightsFile::SaveNetworkFile(w.net(), fn, Network::BINARY));
    std::ifstream raw(fn, std::ios::binary);
    char magic[2] = {0, 0};
    raw.read(magic, 2);
    bool gz = (unsigned char)magic[0] == 0x1f && (unsigned char)magic[1] == 0x8b;
    EXPECT_EQ(gz, std::string(ext) == ".wts.gz");
    w.Fill(3.0f);
    EXPECT_TRUE(WeightsFile::LoadNetworkFile(w.net(), fn, false));
    EXPECT_TRUE(SameBits(w.All(), want));
    std::remove(fn.c_str());
  }
  // a bare name gets ".wts"
  ASSERT_TRUE(WeightsFile::SaveNetworkFile(w.net(), base, Network::TEXT));
  EXPECT_TRUE(std::ifstream(base + ".wts").good());
  std::remove((base + ".wts").c_str());
  taMsgCapture cap;
  EXPECT_FALSE(WeightsFile::LoadNetworkFile(w.net(), base + "_none.wts", false));
  EXPECT_TRUE(cap.Last().contains("aborted due to inability to load weights file"));
}

TEST(WeightsFile, NetFmtUsesTheNetworkSettingAndNeverWritesAnUnknownFormat) {
  TinyNet t;
  t.f.net->wt_save_fmt = Network::BINARY;
  EXPECT_EQ(SaveText(t.f.net, Network::NET_FMT).rfind("<Fmt BINARY>\n", 0), 0u);
  t.f.net->wt_save_fmt = Network::NET_FMT;
  taMsgCapture cap;
  EXPECT_EQ(SaveText(t.f.net, Network::NET_FMT).rfind("<Fmt TEXT>\n", 0), 0u);
  EXPECT_TRUE(cap.Contains("wt_save_fmt is NET_FMT -- saving weights as TEXT"));
  // lower levels refuse a format they cannot write or read
  std::ostringstream os;
  cap.Clear();
  EXPECT_FALSE(WeightsFile::SaveUnit(t.out->units.Leaf(0), os, nullptr, 2));
  EXPECT_EQ(os.str(), "");
  std::istringstream is("<Un>\n0\n</Un>\n");
  EXPECT_EQ(WeightsFile::LoadUnit(t.out->units.Leaf(0), is, nullptr, 2, false), taMisc::TAG_NONE);
  EXPECT_EQ(cap.errors(), 2);
}
