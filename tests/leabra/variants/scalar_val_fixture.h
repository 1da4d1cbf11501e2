#pragma once
// A scalar-value layer in a small Leabra network: as an input clamped with a value, or as a
// target trained from a hidden layer, with the value written into unit 0 the way input data
// write it.

#include <vector>

#include "ScalarValLayerSpec.h"
#include "ScalarValSelfPrjnSpec.h"
#include "variants_fixture.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taMsgSink.h"

struct ScalarValNet : VariantNet {
  LeabraLayer* val = nullptr;
  ScalarValLayerSpec* sp = nullptr;

  // val is an n-unit value layer under rep; as_input: it sends to the hidden layer, else it is
  // the output layer's replacement, trained from the hidden layer
  ScalarValNet(int n, ScalarValSpec::RepType rep, bool as_input, int n_threads = 1)
      : VariantNet(n_threads, 4, 6, 4) {
    val = AddLayer("Value", n);
    if (as_input) {
      val->layer_type = Layer::INPUT;
      AddLPrjn(hid, val);
    } else {
      val->layer_type = Layer::TARGET;
      AddLPrjn(val, hid);
      AddLPrjn(hid, val);
    }
    sp = NewSpec<ScalarValLayerSpec>();
    sp->scalar.rep = rep;
    if (rep == ScalarValSpec::LOCALIST) sp->unit_range.Set(0.0f, 1.0f);
    sp->Defaults_init();
    sp->UpdateAfterEdit();
    val->SetLayerSpec(sp);
  }
  // a self projection of the value layer with its own weak, non-learning connection spec, as
  // the configuration check asks
  LeabraPrjn* AddSelfPrjn() {
    LeabraPrjn* p = AddLPrjn(val, val);
    UsePrjnSpec<ScalarValSelfPrjnSpec>(p);
    LeabraConSpec* cs = NewSpec<LeabraConSpec>();
    cs->SetName("SelfCons");
    cs->wt_scale.rel = 0.1f;
    cs->lrate = 0.0f;
    p->SetConSpec(cs);
    return p;
  }
  LeabraUnit* V(int i) const { return U(val, i); }
  // the value v written into unit 0 as input (EXT) or target (TARG)
  void SetValue(float v, Unit::ExtType flag = Unit::EXT) {
    val->Init_InputData(net);
    val->ext_flag = flag;
    (flag == Unit::TARG ? V(0)->targ : V(0)->ext) = v;
    V(0)->ext_flag = flag;
  }
  // settle start of the minus phase, then n cycles
  void Settle(int n_cycles) {
    net->Settle_Init();
    for (int c = 0; c < n_cycles; ++c) {
      net->cycle = c;
      net->Cycle_Run();
    }
  }
  // the decoding rule, computed here from the units' act_eq: activation-weighted average of
  // the preferred values (clipped to the unit spec's clamp range, floored sum)
  float Decode() const {
    LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(val->GetUnitSpec());
    const int n = val->units.leaves;
    const float incr = sp->unit_range.range / (float)(n - 2);
    float sum = 0.0f, wsum = 0.0f;
    for (int i = 1; i < n; ++i) {
      const float a = us->clamp_range.Clip(V(i)->act_eq) / us->clamp_range.max;
      sum += a;
      wsum += a * (sp->unit_range.min + (float)(i - 1) * incr);
    }
    if (!(sum > sp->scalar.min_sum_act)) sum = sp->scalar.min_sum_act;
    return wsum / sum;
  }
};

// the layer spec's Compute_SSE called from a script on lay: "sse n_vals"
inline taString ScriptSSE(LeabraLayerSpec* sp, LeabraLayer* lay, LeabraNetwork* net) {
  ZscStandaloneHost host;
  host.AddVar("sp", sp->GetTypeDef(), Variant((taBase*)sp));
  host.AddVar("lay", lay->GetTypeDef(), Variant((taBase*)lay));
  host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)net));
  ZscScript script;
  taMsgCapture cap;
  EXPECT_TRUE(script.Compile("int n = -1; float e = sp.Compute_SSE(lay, net, n); return String(e) + \" \" + n;", &host));
  EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  return script.return_value().toString();
}
