// The image-processing pool: each thread's band of rows, the even thread counts, and a run
// that reaches every band once.
#include <gtest/gtest.h>

#include "ImgProcThreadBase.h"

#include <vector>

namespace {
// counts, per row, how often a run's bands covered it
class RowCounter : public ImgProcThreadBase {
 public:
  // Both vectors must hold one entry per row before Run, because the band method indexes them
  // without a check. Threads write without a lock, which works only as long as no two bands share
  // a row.
  std::vector<int> hits;
  std::vector<int> owner;
  int rows = 0;
  void Band_thread(int thr_no) {
    taVector2i st, ed;
    GetThread2DGeom(thr_no, taVector2i(5, rows), st, ed);
    for (int y = st.y; y < ed.y; ++y) { hits[y]++; owner[y] = thr_no; }
  }
  TA_BASEFUNS_NOCOPY(RowCounter, ImgProcThreadBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
}  // namespace

TA_TYPE_REG(RowCounter, ImgProcThreadBase, "test processor", "") {}

TEST(ImgProcPool, BandsSplitRowsWithoutGapOrOverlap) {
  struct Case { int rows, n; std::vector<int> bounds; };
  // Each bound is t * rows / n in whole numbers: for 100 rows and 6 threads, 100 / 6 = 16, 200 / 6
  // = 33, and so on. With 3 rows and 4 threads the first band is empty.
  const Case cases[] = {
      {144, 1, {0, 144}},
      {144, 4, {0, 36, 72, 108, 144}},
      {100, 6, {0, 16, 33, 50, 66, 83, 100}},
      {3, 4, {0, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.n << " threads");
    RowCounter p;
    p.threads.n_threads = c.n;
    p.threads.InitAll();
    for (int t = 0; t < c.n; ++t) {
      taVector2i st, ed;
      EXPECT_TRUE(p.GetThread2DGeom(t, taVector2i(7, c.rows), st, ed));
      EXPECT_EQ(st.x, 0);
      EXPECT_EQ(ed.x, 7);
      EXPECT_EQ(st.y, c.bounds[t]);
      EXPECT_EQ(ed.y, c.bounds[t + 1]);
    }
  }
}

TEST(ImgProcPool, EditKeepsThreadCountsEven) {
  // Pairs of edited and kept count: odd counts above 1 drop to the even number below, 1 stays, and
  // 0 is raised to 1.
  const int cases[][2] = {{3, 2}, {1, 1}, {6, 6}, {5, 4}, {0, 1}};
  for (auto& c : cases) {
    RowCounter p;
    p.threads.n_threads = c[0];
    p.threads.UpdateAfterEdit();
    EXPECT_EQ(p.threads.n_threads, c[1]) << "edited to " << c[0];
  }
}

TEST(ImgProcPool, RunCallsEveryTaskOnItsOwnBand) {
  for (int n : {1, 2, 4, 8}) {
    SCOPED_TRACE(n);
    RowCounter p;
    // 37 rows divide evenly by none of the larger counts, so bands differ in size: with 8 threads
    // the first has 4 rows and the last 5.
    p.rows = 37;
    p.hits.assign(37, 0);
    p.owner.assign(37, -1);
    p.threads.n_threads = n;
    p.threads.InitAll();
    ASSERT_EQ(p.threads.tasks.size, n);
    // The call object takes a pointer to a base-class method, hence the cast; it is valid because
    // p really is a RowCounter.
    p.threads.Run(ImgProcMethCall(static_cast<void (ImgProcThreadBase::*)(int)>(&RowCounter::Band_thread)));
    for (int y = 0; y < 37; ++y) EXPECT_EQ(p.hits[y], 1) << "row " << y;
    EXPECT_EQ(p.owner[36], n - 1);
  }
}
