// The network's and the projection's weights entry points: file round trips (text exact,
// binary bit for bit, compressed names), the epoch, failures that must answer false, and
// the network's own list of saved weight sets.

#include "test_weights_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Weights.h"
#include "Weights_List.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// The same stem gives the same path each time, for example "a.wts" becomes "netwts_a.wts" in the
// temporary directory. Tests remove their files when they are done, and a new test needs a stem of
// its own.
std::string TmpName(const char* stem) { return ::testing::TempDir() + "netwts_" + stem; }

}  // namespace

TEST(NetWeights, FileRoundTripRestoresEveryWeightAndTheEpoch) {
  // fmt is what the save call is given, while net_fmt is the network's own setting, which decides
  // only when fmt is NET_FMT. In every case loading gets just the file name and has to find out
  // the format by itself.
  struct Case {
    const char* file;
    Network::WtSaveFormat fmt;
    Network::WtSaveFormat net_fmt;
    const char* eol = "\n";   // the text file's line ends, as another tool rewrote them
  };
  const Case cases[] = {
      {"a.wts", Network::TEXT, Network::TEXT},
      {"b.wts", Network::BINARY, Network::TEXT},
      {"c.wts.gz", Network::TEXT, Network::TEXT},
      {"d.wts.gz", Network::BINARY, Network::TEXT},
      {"e.wts", Network::NET_FMT, Network::BINARY},   // the network's own setting
      {"f.wts", Network::TEXT, Network::TEXT, "\r\n"},
      {"g.wts", Network::TEXT, Network::TEXT, "\r"},   // a CR alone ends a line too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WtsNet w;
    Network* net = w.net();
    net->wt_save_fmt = c.net_fmt;
    w.Fill(0.0f);
    net->epoch = 41;
    // Taken before saving. The weights and the epoch are both overwritten before the load, so
    // equality afterwards can come only from the file.
    const std::vector<float> want = w.All();
    const std::string fn = TmpName(c.file);
    ASSERT_TRUE(net->SaveWeights(fn, c.fmt));
    // Rewrites the saved file with other line ends. Binary mode on both streams keeps the library
    // from translating them, so the loader sees exactly the bytes put here.
    if (std::string(c.eol) != "\n") {
      std::ifstream in(fn, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), out;
      for (char ch : text) out += ch == '\n' ? std::string(c.eol) : std::string(1, ch);
      // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
      // file before it is read again.
      std::ofstream(fn, std::ios::binary) << out;
    }
    std::ifstream raw(fn, std::ios::binary);
    // 0x1f 0x8b are the first two bytes of a gzip file. The comparison works both ways: a name
    // ending in .gz must give compressed data, and another name must not.
    unsigned char magic[2] = {0, 0};
    raw.read(reinterpret_cast<char*>(magic), 2);
    EXPECT_EQ(magic[0] == 0x1f && magic[1] == 0x8b, std::string(c.file).ends_with(".gz"));
    w.Fill(5.0f);
    net->epoch = 0;
    taMsgCapture cap;
    EXPECT_TRUE(net->LoadWeights(fn));
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    // The comparison is by bits and not within a tolerance, so the text format too has to write
    // enough digits to give back the same float.
    EXPECT_TRUE(SameBits(w.All(), want));
    EXPECT_EQ(net->epoch, 41);
    std::remove(fn.c_str());
  }
}

TEST(NetWeights, StreamFormsWriteTheChosenFormatAndReadItBack) {
  WtsNet w;
  Network* net = w.net();
  w.Fill(1.0f);
  const std::vector<float> want = w.All();
  for (Network::WtSaveFormat fmt : {Network::TEXT, Network::BINARY}) {
    std::ostringstream os;
    ASSERT_TRUE(net->SaveWeights_strm(os, fmt));
    // rfind with position 0 can match only at the very start, so this is a prefix test. The first
    // line names the format, which is why the load below needs no format argument.
    EXPECT_EQ(os.str().rfind(fmt == Network::TEXT ? "<Fmt TEXT>\n" : "<Fmt BINARY>\n", 0), 0u);
    w.Fill(2.0f);
    std::istringstream is(os.str());
    EXPECT_TRUE(net->LoadWeights_strm(is));
    EXPECT_TRUE(SameBits(w.All(), want));
  }
}

TEST(NetWeights, LoaderAnswersFalseAfterAnyFailure) {
  WtsNet w;
  Network* net = w.net();
  w.Fill(0.0f);
  std::ostringstream os;
  ASSERT_TRUE(net->SaveWeights_strm(os, Network::TEXT));
  const std::string good = os.str();
  // cut inside the second layer's block, a stray tag after the last layer, no header
  const std::string bad[] = {
      good.substr(0, good.find("<Lay hid>") + 40),
      good + "</Lay>\n",
      "<Name net>\n<Epoch 1>\n",
  };
  // Each damaged text goes through both entry points, the file and the stream, since both must
  // answer false. Only a minimum number of errors is required, as one fault may be reported more
  // than once.
  for (const std::string& b : bad) {
    SCOPED_TRACE(b.substr(0, 60));
    const std::string fn = TmpName("bad.wts");
    { std::ofstream(fn, std::ios::binary) << b; }
    taMsgCapture cap;
    EXPECT_FALSE(net->LoadWeights(fn));
    EXPECT_GE(cap.errors(), 1);
    std::istringstream is(b);
    EXPECT_FALSE(net->LoadWeights_strm(is, true));
    std::remove(fn.c_str());
  }
  // A file that does not exist also answers false, with a message of its own.
  taMsgCapture cap;
  EXPECT_FALSE(net->LoadWeights(TmpName("missing.wts")));
  EXPECT_TRUE(cap.Last().contains("aborted due to inability to load weights file"));
}

TEST(NetWeights, SavedSetsLiveInTheNetworkAndAreNotCopied) {
  WtsNet w;
  Network* net = w.net();
  w.Fill(0.0f);
  net->epoch = 7;
  const std::vector<float> want = w.All();
  taMsgCapture cap;
  // With no set saved yet, loading the first one fails with a message instead of changing weights.
  EXPECT_FALSE(net->LoadFmFirstWeights());
  EXPECT_TRUE(cap.Last().contains("There is not an existing first Weights object"));
  net->SaveToFirstWeights();
  // The second call writes into the existing first set, so the size stays 1. A null argument to
  // SaveToWeights, in contrast, appends a new set.
  net->SaveToFirstWeights();
  ASSERT_EQ(net->weights.size, 1);
  EXPECT_EQ(net->weights.FastEl(0)->GetOwner(Network::StatTypeDef()), net);
  net->SaveToWeights(nullptr);   // a second set
  EXPECT_EQ(net->weights.size, 2);
  w.Fill(3.0f);
  net->epoch = 0;
  // Element 1 is the set made by the null argument. Nothing changed between the saves, so both
  // sets hold the same weights and epoch 7.
  EXPECT_TRUE(net->LoadFmWeights(net->weights.FastEl(1)));
  EXPECT_TRUE(SameBits(w.All(), want));
  EXPECT_EQ(net->epoch, 7);
  w.Fill(4.0f);
  EXPECT_TRUE(net->LoadFmFirstWeights());
  EXPECT_TRUE(SameBits(w.All(), want));
  EXPECT_FALSE(net->LoadFmWeights(nullptr));
  EXPECT_TRUE(cap.Last().contains("Weights object is NULL"));

  Network* cp = w.f.group->New(1, Network::StatTypeDef());
  // The saved sets stay with the network that made them; the copy starts with an empty list.
  cp->Copy(*net);
  EXPECT_EQ(cp->weights.size, 0);
}

TEST(NetWeights, ProjectionFilesRoundTripOnlyTheirOwnWeights) {
  WtsNet w;
  Network* n = w.net();
  Projection* p = w.out->projections.FastEl(0);
  w.Fill(0.0f);
  // This covers the whole network, not just p, so the later comparison would also catch a load
  // that wrote into another projection's weights.
  const std::vector<float> want = w.All();
  for (RecvCons::WtSaveFormat fmt : {RecvCons::TEXT, RecvCons::BINARY}) {
    SCOPED_TRACE(fmt);
    const std::string fn = TmpName("prjn.wts");
    ASSERT_TRUE(p->SaveWeights(fn, fmt));
    // every out unit's group of p to other values
    FOREACH_LEAF(Unit, u, w.out->units) {
      RecvCons* cg = u->recv.FastEl(0);
      for (int i = 0; i < cg->size; ++i) cg->SafeFastCn(i, BaseCons::WT, n) = -1.0f;
    }
    // Success is reported as TAG_END and a file that can't be opened as 0, so the result is a tag
    // and not a bool. The format is passed to the load as well, unlike in the network's own calls.
    EXPECT_EQ(p->LoadWeights(fn, fmt), taMisc::TAG_END);
    EXPECT_TRUE(SameBits(w.All(), want));
    std::ostringstream os;
    ASSERT_TRUE(p->SaveWeights_strm(os, fmt));
    std::istringstream is(os.str());
    EXPECT_EQ(p->LoadWeights_strm(is, fmt), taMisc::TAG_END);
    std::remove(fn.c_str());
  }
  EXPECT_EQ(p->LoadWeights(TmpName("none.wts")), 0);
}
