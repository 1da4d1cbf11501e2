// Costs of the toolkit's hot paths: random draws, member access through a resolved path,
// and list element access.

#include <benchmark/benchmark.h>

#include "MTRnd.h"
#include "float_Array.h"
#include "taNBase.h"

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
