// Costs of the toolkit's hot paths: random draws, member access through a resolved path,
// list element access, and a plain file's import by its shape (a wide file of n columns
// beside a tall one of as many fields: both linear in the fields).

#include <benchmark/benchmark.h>

#include "DataTable.h"
#include "MTRnd.h"
#include "float_Array.h"
#include "taNBase.h"

#include <sstream>
#include <string>

static void BM_MTRndInt32(benchmark::State& st) {
  MTRnd r(5489u);
  for (auto _ : st) benchmark::DoNotOptimize(r.genrand_int32());
}
BENCHMARK(BM_MTRndInt32);

static void BM_MTRndRes53(benchmark::State& st) {
  MTRnd r(5489u);
  for (auto _ : st) benchmark::DoNotOptimize(r.genrand_res53());
}
BENCHMARK(BM_MTRndRes53);

static void BM_MemberPathSetValStr(benchmark::State& st) {
  taNBase obj;
  MemberPath mp = obj.GetTypeDef()->FindMemberPathStatic("name");
  for (auto _ : st) mp.md->type->SetValStr("unit", mp.GetAddr(&obj));
}
BENCHMARK(BM_MemberPathSetValStr);

static void BM_FloatArraySum(benchmark::State& st) {
  float_Array a;
  a.SetSize((int)st.range(0));
  a.FillSeq(0.0f, 0.5f);
  for (auto _ : st) {
    float s = 0;
    const float* p = a.el();
    for (int i = 0; i < a.size; ++i) s += p[i];
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FloatArraySum)->Arg(1 << 10)->Arg(1 << 16);

// a header and one row of n numbers (wide), or a header of 2 and n / 2 rows (tall)
static std::string PlainText(int n, bool wide) {
  std::string t;
  const int cols = wide ? n : 2, rows = wide ? 1 : n / 2;
  for (int c = 0; c < cols; ++c) {
    t += c ? ",c" : "c";
    t += std::to_string(c);
  }
  t += '\n';
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c) t += ',';
      t += std::to_string(r + c);
    }
    t += '\n';
  }
  return t;
}

static void ImportPlain(benchmark::State& st, bool wide) {
  const std::string text = PlainText(int(st.range(0)), wide);
  for (auto _ : st) {
    DataTable dt;
    std::istringstream is(text);
    benchmark::DoNotOptimize(dt.ImportData_strm(is, "bench", true, ','));
  }
  st.SetComplexityN(st.range(0));
}
static void BM_ImportDataWide(benchmark::State& st) { ImportPlain(st, true); }
static void BM_ImportDataTall(benchmark::State& st) { ImportPlain(st, false); }
BENCHMARK(BM_ImportDataWide)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDataTall)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);
