// Smaller toolkit calls the model code relies on: a string kept as a whole file, the
// non-owning list's permutation, identifiers made from column names, the high-resolution timer.
#include <gtest/gtest.h>

#include "MTRnd.h"
#include "TimeUsedHR.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taNBase.h"
#include "taPtrList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {
// The process id in the name keeps test runs going on side by side from overwriting each other's
// files. The same name gives the same path within one run.
taString TempPath(const char* name) {
  auto p = std::filesystem::temp_directory_path() / ("korvex_svc_" + std::to_string(::getpid()) + "_" + name);
  return taString(p.string());
}
}  // namespace

TEST(StringFile, SaveAndLoadKeepEveryByte) {
  std::string raw = "line 1\n\ttab \"q\"\r\n";
  // Appended as a single char, because a literal added through a char pointer would end at the
  // nul. Code that treats the text as a C string would lose all that follows.
  raw += '\0';
  raw += "\xff after a nul";
  const taString txt(raw);
  for (const char* name : {"w.wts", "w.wts.gz"}) {
    SCOPED_TRACE(name);
    const taString path = TempPath(name);
    ASSERT_TRUE(txt.SaveToFile(path));
    EXPECT_FALSE(std::filesystem::exists((path + ".part").chars()));
    std::ifstream is(path.chars(), std::ios::binary);
    unsigned char magic[2] = {0, 0};
    is.read(reinterpret_cast<char*>(magic), 2);
    // 0x1f 0x8b opens every gzip file, so the ending .gz alone decides whether the text is
    // compressed.
    EXPECT_EQ(magic[0] == 0x1f && magic[1] == 0x8b, taString(name).endsWith(".gz"));
    taString back = "old";
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.str(), raw);
    std::filesystem::remove(path.chars());
  }
  taMsgCapture cap;
  taString keep = "kept";
  EXPECT_FALSE(keep.LoadFromFile(TempPath("missing.wts")));
  // A failed load leaves the old text in place.
  EXPECT_EQ(keep, "kept");
  EXPECT_TRUE(cap.Contains("LoadFromFile: cannot open file"));
  // The directory does not exist, so saving fails and adds the second error.
  EXPECT_FALSE(keep.SaveToFile(TempPath("no_dir/x.wts")));
  EXPECT_EQ(cap.errors(), 2);
}

TEST(PtrListPermute, ReproducibleFromTheSeedAndAPermutation) {
  std::vector<taNBase*> items;
  for (int i = 0; i < 12; ++i) {
    items.push_back(new taNBase);
    items.back()->name = taString(i);
  }
  // Links the same items in the same order into a new list after seeding, so the seed alone
  // decides the result. The list does not own the items, which outlive it and are deleted at the
  // end.
  auto order = [&](uint32_t seed) {
    MTRnd::InitSeeds(seed);
    taPtrList<taNBase> l;
    for (taNBase* it : items) l.Link(it);
    l.Permute();
    std::vector<taNBase*> r;
    for (int i = 0; i < l.size; ++i) r.push_back(l.FastEl(i));
    return r;
  };
  std::vector<taNBase*> a = order(11);
  EXPECT_EQ(order(11), a);
  EXPECT_NE(a, items);
  // Sorted by address, both sides must match, so no item was lost or doubled.
  std::vector<taNBase*> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  std::vector<taNBase*> want = items;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sorted, want);
  taPtrList<taNBase> empty;
  empty.Permute();
  EXPECT_EQ(empty.size, 0);
  for (taNBase* it : items) delete it;
}

// Characters not allowed in an identifier each become an underscore, and a leading digit gets one
// in front. Results are not unique: a blank and a hyphen end up the same.
TEST(StringCVar, MakesValidIdentifiers) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"act", "act"}, {"Hidden act", "Hidden_act"}, {"2nd-layer.act", "_2nd_layer_act"},
      {"", "_"}, {"_ok_9", "_ok_9"}, {"a[0]", "a_0_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(taMisc::StringCVar(c.in), c.out) << c.in;
    EXPECT_TRUE(taMisc::IsValidIdent(taMisc::StringCVar(c.in))) << c.in;
  }
}

TEST(TimeUsedHR, CountsTimingsAndIgnoresAStrayEnd) {
  TimeUsedHR t;
  t.EndTimer();   // not running: nothing
  EXPECT_EQ(t.n_used, 0);
  t.StartTimer();
  EXPECT_TRUE(t.IsRunning());
  t.EndTimer();
  // With false the count carries on, so the two finished timings add up to 2.
  t.StartTimer(false);
  t.EndTimer();
  EXPECT_EQ(t.n_used, 2);
  EXPECT_GE(t.s_used, 0.0);
  EXPECT_DOUBLE_EQ(t.GetAvgSecs(), t.s_used / 2);
  // With true the totals are cleared at the start, before EndTimer.
  t.StartTimer(true);
  EXPECT_EQ(t.n_used, 0);
  EXPECT_EQ(t.s_used, 0.0);
}
