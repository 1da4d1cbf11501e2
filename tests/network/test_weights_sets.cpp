// Saved weight sets: text even for binary networks, exact restore, naming, the first-set
// helpers, files, and the reports for empty or missing sets.

#include "test_weights_fixture.h"

#include <cstdio>
#include <fstream>

#include "Weights.h"
#include "WeightsFile.h"
#include "Weights_List.h"
#include "taMsgSink.h"

namespace {

// a weights list owned by the network, as the network's own member is
struct SetNet {
  WtsNet w;
  Weights_List* list = nullptr;
  SetNet() {
    list = new Weights_List;
    taBase::Own(list, w.net());
    w.Fill(0.0f);
  }
  ~SetNet() { taBase::unRefDone(list); }
  Network* net() const { return w.net(); }
};

}  // namespace

TEST(WeightsSets, FirstSetIsMadeOnceAndRestoresExactlyAsText) {
  SetNet s;
  s.net()->wt_save_fmt = Network::BINARY;
  s.net()->epoch = 12;
  s.net()->batch = 2;
  const std::vector<float> want = s.w.All();
  WeightsFile::SaveToFirstWeights(s.net(), *s.list);
  ASSERT_EQ(s.list->size, 1);
  Weights* wts = s.list->FastEl(0);
  EXPECT_EQ(wts->wt_file.str().rfind("<Fmt TEXT>\n<Name net>\n<Epoch 12>\n", 0), 0u);
  EXPECT_EQ(wts->epoch, 12);
  EXPECT_EQ(wts->batch, 2);
  EXPECT_EQ(wts->name, "net");   // the default name gives way to the network's

  s.net()->epoch = 13;
  s.w.Fill(9.0f);
  WeightsFile::SaveToFirstWeights(s.net(), *s.list);
  EXPECT_EQ(s.list->size, 1);
  EXPECT_EQ(wts->epoch, 13);

  s.w.Fill(0.0f);
  WeightsFile::SaveToFirstWeights(s.net(), *s.list);
  s.w.Fill(4.0f);
  s.net()->epoch = 0;
  taMsgCapture cap;
  EXPECT_TRUE(WeightsFile::LoadFmFirstWeights(s.net(), *s.list));
  EXPECT_EQ(cap.msgs.size(), 0u) << cap.Last();
  EXPECT_TRUE(SameBits(s.w.All(), want));
  EXPECT_EQ(s.net()->epoch, 13);
}

TEST(WeightsSets, NamedSetKeepsItsNameAndButtonsReachTheOwningNetwork) {
  SetNet s;
  Weights* wts = s.list->New(1, nullptr, "before_training");
  const std::vector<float> want = s.w.All();
  wts->WeightsFmNet();
  EXPECT_EQ(wts->name, "before_training");
  EXPECT_TRUE(wts->HasWeights(false));
  s.w.Fill(2.0f);
  EXPECT_TRUE(wts->WeightsToNet());
  EXPECT_TRUE(SameBits(s.w.All(), want));

  // a set with no network cannot apply itself
  Weights loose;
  loose.wt_file = wts->wt_file;
  EXPECT_FALSE(loose.WeightsToNet());
}

TEST(WeightsSets, EmptyOrMissingSetsAreReported) {
  SetNet s;
  struct Case {
    const char* name;
    std::function<bool()> call;
    const char* msg;
  };
  Weights* empty = nullptr;
  const Case cases[] = {
      {"no first set", [&] { return WeightsFile::LoadFmFirstWeights(s.net(), *s.list); },
       "LoadFmWeights There is not an existing first Weights object -- nothing to load from -- must call SaveToFirstWeights first"},
      {"null set", [&] { return WeightsFile::LoadFmWeights(s.net(), nullptr, false); }, "LoadFmWeights Weights object is NULL"},
      {"empty set", [&] { return WeightsFile::LoadFmWeights(s.net(), empty, false); },
       "HasWeights weight file contents is empty"},
      {"saving an empty set", [&] { return empty->SaveWeights(::testing::TempDir() + "wts_never.wts"); },
       "HasWeights weight file contents is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!empty && s.list->size == 0 && std::string(c.name) != "no first set") empty = s.list->New(1);
    const std::vector<float> before = s.w.All();
    taMsgCapture cap;
    EXPECT_FALSE(c.call());
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_EQ(cap.Last(), c.msg);
    EXPECT_TRUE(SameBits(s.w.All(), before));
  }
  EXPECT_FALSE(std::ifstream(::testing::TempDir() + "wts_never.wts").good());
}

TEST(WeightsSets, SetFilesRoundTripAndAutoLoadWhileAProjectLoads) {
  SetNet s;
  Weights* wts = s.list->New(1);
  wts->WeightsFmNet();
  const std::string fn = ::testing::TempDir() + "wts_set_test.wts.gz";
  ASSERT_TRUE(wts->SaveWeights(fn));

  Weights* back = s.list->New(1, nullptr, "back");
  ASSERT_TRUE(back->LoadWeights(fn));
  EXPECT_EQ(back->wt_file, wts->wt_file);

  // auto_load reads the text back (it is not saved with the project); applying is separate
  Weights* al = s.list->New(1, nullptr, "auto");
  al->auto_load = true;
  al->load_file = fn;
  taMsgCapture cap;
  taMisc::is_loading = true;
  al->UpdateAfterEdit();
  taMisc::is_loading = false;
  EXPECT_EQ(al->wt_file, wts->wt_file);
  ASSERT_GE(cap.msgs.size(), 2u);
  EXPECT_EQ(cap.msgs[0].text, "Auto loading weights file: " + taString(fn));
  EXPECT_EQ(cap.msgs[1].text, "Done " + taString(fn));

  // a file that is not a weights file leaves the set as it was
  const std::string junk = ::testing::TempDir() + "wts_junk.wts";
  std::ofstream(junk) << "hello\n";
  cap.Clear();
  EXPECT_FALSE(back->LoadWeights(junk));
  EXPECT_EQ(back->wt_file, wts->wt_file);
  EXPECT_EQ(cap.errors(), 1);
  std::remove(fn.c_str());
  std::remove(junk.c_str());
}
