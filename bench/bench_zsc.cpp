// The script engine's own cost per statement: a loop of a few statements of the kind the
// training programs run (counter arithmetic, a member write, an array read, a branch).
#include <benchmark/benchmark.h>

#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "int_Array.h"
#include "taMsgSink.h"

#include <string>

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

// A script of n top-level declarations, compiled and run, beside its peer: the same number of
// statements assigning to one variable (no new names). Linear, the time per declaration stays
// the same from 10^4 to 10^6 and near the peer's per statement.
taString ManyStatements(int n, bool declare) {
  std::string t = declare ? "" : "int v = 0;\n";
  t.reserve(size_t(n) * 20);
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    t += declare ? "int v" + k + " = " + k + ";\n" : "v = " + k + ";\n";
  }
  return taString(std::move(t));
}

void RunStatements(benchmark::State& state, bool declare) {
  const int n = (int)state.range(0);
  const taString text = ManyStatements(n, declare);
  for (auto _ : state) {
    ZscStandaloneHost host;
    ZscScript script;
    if (!script.Compile(text, &host) || script.Run() != ZscScript::RUN_OK) {
      state.SkipWithError("the script failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);   // statements
}
void BM_ZscTopDeclarations(benchmark::State& state) { RunStatements(state, true); }
void BM_ZscTopAssignments(benchmark::State& state) { RunStatements(state, false); }
BENCHMARK(BM_ZscTopDeclarations)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZscTopAssignments)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
