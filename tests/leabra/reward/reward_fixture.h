#pragma once
// Small Leabra networks for the reward specs: the variants' input-hidden-output chain plus
// extra layers, and trials stepped phase by phase with a look at the network between steps.

#include <functional>
#include <vector>

#include "BaseSpec.h"
#include "MarkerConSpec.h"
#include "TypeDef.h"
#include "taMsgSink.h"
#include "variants/variants_fixture.h"

// Scripts can pass null for any object argument: every method the spec's own type offers to
// scripts (its help aside) is called with null objects and must refuse with an error; a
// broadcast (Send_...) from no layer just sends nothing. Returns the number of methods called.
inline int ExpectNullScriptCallsRefused(BaseSpec* spec) {
  const TypeDef* td = spec->GetTypeDef();
  int n = 0;
  for (MethodDef* md : td->methods()) {
    if (md->owner_type != td || md->name == "HelpConfig") continue;
    std::vector<Variant> args;
    for (TypeDef* at : md->arg_types) args.push_back(at->IsPointer() ? Variant((taBase*)nullptr) : Variant(0));
    taMsgCapture cap;
    md->Call(spec, args);
    const bool sends = md->name.startsWith("Send_");
    EXPECT_EQ(cap.errors() > 0, !sends) << td->name << "::" << md->name;
    ++n;
  }
  return n;
}

struct RewardNet : VariantNet {
  using VariantNet::VariantNet;

  // where a trial can be looked at: after a phase's settle start, after each of its cycles,
  // after its settle end (phase number, cycle or -1 / -2 for start / end)
  using Probe = std::function<void(int phase_no, int cycle)>;
  static constexpr int kStart = -1, kEnd = -2;

  void StepTrial(const Probe& probe, bool update = true) { RunTrial(net, probe, update); }
  static void RunTrial(LeabraNetwork* net, const Probe& probe, bool update = true) {
    net->Trial_Init();
    while (net->phase_no < net->phase_max) {
      const int p = net->phase_no;
      net->Settle_Init();
      if (probe) probe(p, kStart);
      for (int c = 0; c < net->cycle_max; ++c) {
        net->cycle = c;
        net->Cycle_Run();
        if (probe) probe(p, c);
      }
      net->Settle_Final();
      if (probe) probe(p, kEnd);
      net->phase_no = net->phase_no + 1;
      net->Trial_UpdatePhase();
    }
    net->Trial_Final();
    if (update) net->Compute_Weights();
  }
  // a marker projection (no net input, no learning) into to from from
  LeabraPrjn* AddMarker(Layer* to, Layer* from) {
    LeabraPrjn* p = AddLPrjn(to, from);
    if (!marker) marker = NewSpec<MarkerConSpec>();
    p->SetConSpec(marker);
    return p;
  }
  std::vector<float> Vals(Layer* l, float LeabraUnit::*m) const {
    std::vector<float> v;
    for (int i = 0; i < l->units.leaves; ++i) v.push_back(U(l, i)->*m);
    return v;
  }
  MarkerConSpec* marker = nullptr;
};
