// The script engine's own cost per statement: a loop of a few statements of the kind the
// training programs run (counter arithmetic, a member write, an array read, a branch).
#include <benchmark/benchmark.h>

#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "int_Array.h"
#include "taMsgSink.h"

namespace {

// a loop of n passes with five statements each (four in the body, plus the step)
taString LoopText() {
  return "int s = 0;\n"
         "for (i = 0; i < n; i++) {\n"
         "  int k = i % 7;\n"
         "  if (k == 3) s += 2; else s++;\n"
         "  arr[k] = s;\n"
         "  s = s - arr[k] / 2;\n"
         "}\n"
         "return s;\n";
}

void BM_ZscLoop(benchmark::State& state) {
  ZscStandaloneHost host;
  int_Array arr;
  arr.SetSize(7);
  host.AddVar("i", TypeOf<int>(), Variant(0));
  host.AddVar("n", TypeOf<int>(), Variant((int)state.range(0)));
  host.AddVar("arr", int_Array::StatTypeDef(), Variant((taBase*)&arr));
  ZscScript script;
  if (!script.Compile(LoopText(), &host)) {
    state.SkipWithError("compile failed");
    return;
  }
  for (auto _ : state) {
    if (script.Run() != ZscScript::RUN_OK) {
      state.SkipWithError("run failed");
      return;
    }
    benchmark::DoNotOptimize(script.return_value());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 5);   // statements
}
BENCHMARK(BM_ZscLoop)->Arg(1000)->Arg(100000);

void BM_ZscCompile(benchmark::State& state) {
  ZscStandaloneHost host;
  int_Array arr;
  host.AddVar("i", TypeOf<int>(), Variant(0));
  host.AddVar("n", TypeOf<int>(), Variant(0));
  host.AddVar("arr", int_Array::StatTypeDef(), Variant((taBase*)&arr));
  taString text = LoopText();
  for (auto _ : state) {
    ZscScript script;
    benchmark::DoNotOptimize(script.Compile(text, &host));
  }
}
BENCHMARK(BM_ZscCompile);

}  // namespace
