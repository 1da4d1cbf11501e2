// What scripts and callers reach on Leabra units and layers: each forwarder called from a
// script does what the spec operation it names does (twin networks, compared bit for bit),
// the unit's own computations, where a unit sits (in_subgp and the sub-group type, also in
// stored projects), and the smart reference type names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BaseSpec_Group.h"
#include "DataTable.h"
#include "DumpFile.h"
#include "LeabraBiasSpec.h"
#include "LeabraLayerSpec_SPtr.h"
#include "LeabraLayerSpec.h"
#include "LeabraUnit_Group.h"
#include "ProgVar.h"
#include "ProgVarRef.h"
#include "Program.h"
#include "ProgramRef.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "SynDelaySpec.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "float_CircBuffer.h"
#include "leabra_fixture.h"
#include "taBaseRef.h"
#include "taBrainAtlas.h"
#include "taFiler.h"
#include "taMsgSink.h"

namespace {

// the bits of every reflected number, bool and enum of obj, nested records included
void StateBits(const void* obj, const TypeDef* td, std::vector<uint64_t>& out, int depth = 0) {
  for (MemberDef* md : td->members()) {
    if (md->is_static || !md->type) continue;
    const void* p = md->GetOff(obj);
    uint64_t b = 0;
    switch (md->type->kind) {
      case TypeDef::TK_FLOAT: case TypeDef::TK_INT: case TypeDef::TK_ENUM: std::memcpy(&b, p, 4); break;
      case TypeDef::TK_DOUBLE: std::memcpy(&b, p, 8); break;
      case TypeDef::TK_BOOL: b = *static_cast<const bool*>(p); break;
      case TypeDef::TK_CLASS:
        if (depth < 3) StateBits(p, md->type, out, depth + 1);
        continue;
      default: continue;
    }
    out.push_back(b);
  }
}

// every connection value a unit owns (receiving, sending and bias)
void ConBits(Unit* u, std::vector<uint64_t>& out) {
  auto add = [&](const BaseCons* cg) {
    if (!cg->OwnCons()) return;
    for (int v = 0; v < cg->NConVars(); ++v)
      for (int i = 0; i < cg->size; ++i) {
        uint32_t b;
        std::memcpy(&b, &cg->OwnCn(i, v), 4);
        out.push_back(b);
      }
  };
  for (RecvCons* cg : u->recv) add(cg);
  for (SendCons* cg : u->send) add(cg);
  add(&u->bias);
}

// in (4) -> hid (6) <-> out (3), after one trial and a few cycles into the next, so that
// phase values, averages, conductances and weight changes are all live
struct Twin {
  LeabraFixture f;
  Twin() {
    LeabraLayer* in = f.AddLayer("in", 4);
    LeabraLayer* hid = f.AddLayer("hid", 6);
    LeabraLayer* out = f.AddLayer("out", 3);
    f.AddLPrjn(hid, in);
    f.AddLPrjn(out, hid);
    f.AddLPrjn(hid, out);
    f.net->cycle_max = 12;
    f.BuildAll(5);
    f.SetInput(in, {1, 0, 1, 0});
    f.SetTarget(out, {0, 1, 0});
    RunLeabraTrial(f.net);
    f.net->Trial_Init();
    f.net->Settle_Init();
    for (int c = 0; c < 4; ++c) {
      f.net->cycle = c;
      f.net->Cycle_Run();
    }
  }
  std::vector<uint64_t> Bits() {
    std::vector<uint64_t> v;
    FOREACH_LEAF(Layer, l, f.net->layers) {
      StateBits(l, l->GetTypeDef(), v);
      FOREACH_LEAF(Projection, p, l->projections) {
        StateBits(p, p->GetTypeDef(), v);
        if (ConSpec* cs = p->con_spec.SPtr()) StateBits(cs, cs->GetTypeDef(), v);
      }
      FOREACH_LEAF(Unit, u, l->units) {
        StateBits(u, u->GetTypeDef(), v);
        ConBits(u, v);
      }
    }
    return v;
  }
  // runs text with net as the network; false after a report
  bool Run(const std::string& text, ZscStandaloneHost& host) {
    host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)f.net));
    ZscScript script;
    taMsgCapture cap;
    if (!script.Compile(text.c_str(), &host)) {
      ADD_FAILURE() << text << "\n" << cap.Last();
      return false;
    }
    const bool ok = script.Run() == ZscScript::RUN_OK && cap.errors() == 0;
    if (!ok) ADD_FAILURE() << text << "\n" << cap.Last();
    return ok;
  }
};

using UnitOp = std::function<void(LeabraUnitSpec*, LeabraUnit*, LeabraNetwork*)>;

// the script's loop over every unit, running call on each `u`
std::string EachUnit(const char* call) {
  return std::string("for (int l = 0; l < net.layers.leaves; l++) {\n"
                     "  LeabraLayer* ly = net.layers.Leaf(l);\n"
                     "  for (int i = 0; i < ly.units.leaves; i++) {\n"
                     "    LeabraUnit* u = ly.units.Leaf(i);\n    ") +
         call + "\n  }\n}\n";
}

void EachUnit(LeabraNetwork* net, const UnitOp& op) {
  FOREACH_LEAF(Layer, l, net->layers) {
    FOREACH_LEAF(Unit, u, l->units) {
      auto* lu = static_cast<LeabraUnit*>(u);
      op(LeabraUnitSpec::FromSpec(lu->GetUnitSpec()), lu, net);
    }
  }
}

}  // namespace

// Each unit operation from a script (its loop over the units; a second loop where a send
// needs its post step) against the spec operation it names on a twin network. A result goes
// into misc_1, so it is compared with the state.
TEST(LeabraScriptForms, UnitForwardersDoWhatTheSpecOperationDoes) {
  struct Case {
    const char* call;
    UnitOp spec;
    const char* then = nullptr;
    UnitOp spec_then = nullptr;
  };
  using S = LeabraUnitSpec;
  using U = LeabraUnit;
  using N = LeabraNetwork;
  const Case cases[] = {
      {"u.Init_ActAvg(net);", [](S* s, U* u, N* n) { s->Init_ActAvg(u, n); }},
      {"u.Init_Netins(net);", [](S* s, U* u, N* n) { s->Init_Netins(u, n); }},
      {"u.DecayState(net, 0.3);", [](S* s, U* u, N* n) { s->DecayState(u, n, 0.3f); }},
      {"u.Trial_Init_Unit(net);", [](S* s, U* u, N* n) { s->Trial_Init_Unit(u, n, -1); }},
      {"u.Trial_DecayState(net);", [](S* s, U* u, N* n) { s->Trial_DecayState(u, n); }},
      {"u.Trial_NoiseInit(net);", [](S* s, U* u, N* n) { s->Trial_NoiseInit(u, n); }},
      {"u.Trial_Init_SRAvg(net);", [](S* s, U* u, N* n) { s->Trial_Init_SRAvg(u, n); }},
      {"u.Settle_Init_Unit(net);", [](S* s, U* u, N* n) { s->Settle_Init_Unit(u, n, -1); }},
      {"u.Settle_Init_TargFlags(net);", [](S* s, U* u, N* n) { s->Settle_Init_TargFlags(u, n); }},
      {"u.Settle_DecayState(net, 0);", [](S* s, U* u, N* n) { s->Settle_DecayState(u, n); }},
      {"u.Compute_NetinScale(net, 0);", [](S* s, U* u, N* n) { s->Compute_NetinScale(u, n); }},
      {"u.Compute_NetinScale_Senders(net, 0);", [](S* s, U* u, N* n) { s->Compute_NetinScale_Senders(u, n); }},
      {"u.Compute_HardClamp(net);", [](S* s, U* u, N* n) { s->Compute_HardClamp(u, n); }},
      {"u.Compute_HardClampNoClip(net);", [](S* s, U* u, N* n) { s->Compute_HardClampNoClip(u, n); }},
      {"u.ExtToComp(net);", [](S* s, U* u, N* n) { s->ExtToComp(u, n); }},
      {"u.TargExtToComp(net);", [](S* s, U* u, N* n) { s->TargExtToComp(u, n); }},
      {"u.act = 0.7 * u.act + 0.1; u.Send_NetinDelta(net);",
       [](S* s, U* u, N* n) { u->act = (float)(0.7 * u->act + 0.1); s->Send_NetinDelta(u, n, -1); },
       "u.Send_NetinDelta_Post(net);", [](S* s, U* u, N* n) { s->Send_NetinDelta_Post(u, n); }},
      {"u.Compute_NetinInteg(net);", [](S* s, U* u, N* n) { s->Compute_NetinInteg(u, n, -1); }},
      {"u.misc_1 = u.Compute_IThresh(net);", [](S* s, U* u, N* n) { u->misc_1 = s->Compute_IThresh(u, n); }},
      {"u.misc_1 = u.Compute_MaxDa(net);", [](S* s, U* u, N* n) { u->misc_1 = s->Compute_MaxDa(u, n); }},
      {"u.Compute_MidMinus(net);", [](S* s, U* u, N* n) { s->Compute_MidMinus(u, n); }},
      {"u.Compute_CycSynDep(net);", [](S* s, U* u, N* n) { s->Compute_CycSynDep(u, n, -1); }},
      {"u.PostSettle(net);", [](S* s, U* u, N* n) { s->PostSettle(u, n); }},
      {"u.TI_Compute_Deep5bAct(net);", [](S* s, U* u, N* n) { s->TI_Compute_Deep5bAct(u, n); }},
      {"u.TI_Send_Deep5bNetin(net);", [](S* s, U* u, N* n) { s->TI_Send_Deep5bNetin(u, n, -1); },
       "u.TI_Send_Deep5bNetin_Post(net);", [](S* s, U* u, N* n) { s->TI_Send_Deep5bNetin_Post(u, n); }},
      {"u.TI_Send_CtxtNetin(net);", [](S* s, U* u, N* n) { s->TI_Send_CtxtNetin(u, n, -1); },
       "u.TI_Send_CtxtNetin_Post(net);", [](S* s, U* u, N* n) { s->TI_Send_CtxtNetin_Post(u, n); }},
      {"u.TI_Compute_CtxtAct(net);", [](S* s, U* u, N* n) { s->TI_Compute_CtxtAct(u, n); }},
      {"u.TI_ClearContext(net);", [](S* s, U* u, N* n) { s->TI_ClearContext(u, n); }},
      {"u.EncodeState(net);", [](S* s, U* u, N* n) { s->EncodeState(u, n); }},
      {"u.Compute_SelfReg_Trial(net);", [](S* s, U* u, N* n) { s->Compute_SelfReg_Trial(u, n); }},
      {"u.Compute_SRAvg(net);", [](S* s, U* u, N* n) { s->Compute_SRAvg(u, n, -1); }},
      {"u.Compute_dWt_FirstMinus(net);", [](S* s, U* u, N* n) { s->Compute_dWt_FirstMinus(u, n, -1); }},
      {"u.Compute_dWt_FirstPlus(net);", [](S* s, U* u, N* n) { s->Compute_dWt_FirstPlus(u, n, -1); }},
      {"u.Compute_dWt_Nothing(net);", [](S* s, U* u, N* n) { s->Compute_dWt_Nothing(u, n, -1); }},
      {"u.Compute_dWt_Norm(net);", [](S* s, U* u, N* n) { s->Compute_dWt_Norm(u, n, -1); }},
      {"u.Compute_StableWeights(net);", [](S* s, U* u, N* n) { s->Compute_StableWeights(u, n, -1); }},
      {"u.misc_1 = u.Compute_NormErr(net);", [](S* s, U* u, N* n) { u->misc_1 = s->Compute_NormErr(u, n); }},
      {"bool t = false; u.misc_1 = u.Compute_M2SSE(net, t) + (t ? 10 : 0);",
       [](S* s, U* u, N* n) { bool t = false; const float e = s->Compute_M2SSE(u, n, t); u->misc_1 = e + (t ? 10.0f : 0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Twin a, b;
    ASSERT_EQ(a.Bits(), b.Bits());
    std::string text = EachUnit(c.call);
    if (c.then) text += EachUnit(c.then);
    ZscStandaloneHost host;
    MTRnd::GetRnd()->seed(11);
    ASSERT_TRUE(a.Run(text, host));
    MTRnd::GetRnd()->seed(11);
    EachUnit(b.f.net, c.spec);
    if (c.spec_then) EachUnit(b.f.net, c.spec_then);
    EXPECT_TRUE(a.Bits() == b.Bits());
  }
}

// The layer forwarders from a script against the layer spec's operations on a twin: results
// of the three layers in r0..r2, and the state of layers, projections, their specs and units.
TEST(LeabraScriptForms, LayerForwardersDoWhatTheSpecOperationDoes) {
  using LS = LeabraLayerSpec;
  using L = LeabraLayer;
  using N = LeabraNetwork;
  struct Case {
    const char* call;   // on `ly`
    bool result;
    std::function<float(LS*, L*, N*)> spec;
  };
  const Case cases[] = {
      {"ly.Compute_NormErr(net)", true, [](LS* s, L* l, N* n) { return s->Compute_NormErr(l, n); }},
      {"ly.Compute_CosErr(net, k) + 100 * k", true,
       [](LS* s, L* l, N* n) { int k = 0; const float e = s->Compute_CosErr(l, n, k); return e + 100.0f * (float)k; }},
      {"ly.Compute_CosDiff(net)", true, [](LS* s, L* l, N* n) { return s->Compute_CosDiff(l, n); }},
      {"ly.Compute_AvgActDiff(net)", true, [](LS* s, L* l, N* n) { return s->Compute_AvgActDiff(l, n); }},
      {"ly.Compute_TrialCosDiff(net)", true, [](LS* s, L* l, N* n) { return s->Compute_TrialCosDiff(l, n); }},
      {"ly.Compute_CosDiff2(net)", true, [](LS* s, L* l, N* n) { return s->Compute_CosDiff2(l, n); }},
      {"ly.AdaptKWTAPt(net)", false, [](LS* s, L* l, N* n) { s->AdaptKWTAPt(l, n); return 0.0f; }},
      {"ly.Compute_AbsRelNetin(net)", false, [](LS* s, L* l, N* n) { s->Compute_AbsRelNetin(l, n); return 0.0f; }},
      {"ly.Compute_AvgAbsRelNetin(net)", false,
       [](LS* s, L* l, N* n) { s->Compute_AvgAbsRelNetin(l, n); return 0.0f; }},
      {"ly.Compute_TrgRelNetin(net)", false, [](LS* s, L* l, N* n) { s->Compute_TrgRelNetin(l, n); return 0.0f; }},
      {"ly.Compute_AdaptRelNetin(net)", false,
       [](LS* s, L* l, N* n) { s->Compute_AdaptRelNetin(l, n); return 0.0f; }},
      {"ly.Compute_AdaptAbsNetin(net)", false,
       [](LS* s, L* l, N* n) { s->Compute_AdaptAbsNetin(l, n); return 0.0f; }},
      {"ly.BuildKwtaBuffs()", false, [](LS*, L* l, N*) { l->BuildKwtaBuffs(); return 0.0f; }},
      {"ly.active_buf.size + 10 * ly.inact_buf.size", true,
       [](LS*, L* l, N*) { return (float)(l->active_buf.size + 10 * l->inact_buf.size); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Twin a, b;
    const char* const rs[3] = {"r0", "r1", "r2"};
    const char* const leaf[3] = {"ly = net.layers.Leaf(0);\n", "ly = net.layers.Leaf(1);\n", "ly = net.layers.Leaf(2);\n"};
    std::string text = "LeabraLayer* ly = NULL;\n";
    for (int l = 0; l < 3; ++l) {
      text += leaf[l];
      if (c.result) text.append(rs[l]).append(" = ");
      text.append(c.call).append(";\n");
    }
    ZscStandaloneHost host;
    for (const char* r : rs) host.AddVar(r, TypeOf<float>(), Variant(-9.0f));
    host.AddVar("k", TypeOf<int>(), Variant(-1));   // a count a forwarder hands back
    ASSERT_TRUE(a.Run(text, host));
    for (int l = 0; l < 3; ++l) {
      auto* lay = static_cast<LeabraLayer*>(b.f.net->layers.Leaf(l));
      const float want = c.spec(lay->GetLeabraLayerSpec(), lay, b.f.net);
      if (c.result) {
        EXPECT_EQ(host.GetVar(rs[l]).toFloat(), want) << "layer " << l;
      }
    }
    EXPECT_TRUE(a.Bits() == b.Bits());
  }
}

TEST(LeabraScriptForms, CheckInhibConsRecordsTheLayersInhibitoryProjections) {
  LeabraFixture f;
  LeabraLayer* in = f.AddLayer("in", 2);
  LeabraLayer* plain = f.AddLayer("plain", 2);
  LeabraLayer* inh = f.AddLayer("inh", 2);
  f.AddLPrjn(plain, in);
  LeabraPrjn* p = f.AddLPrjn(inh, in);
  f.BuildAll();
  auto* cs = f.NewSpec<LeabraConSpec>();
  cs->inhib = true;
  p->con_spec.SetSpec(cs);
  struct Case { LeabraLayer* lay; bool used; };
  for (const Case& c : {Case{in, false}, Case{plain, false}, Case{inh, true}}) {
    SCOPED_TRACE(c.lay->name.chars());
    f.net->inhib_cons_used = false;
    ZscStandaloneHost host;
    host.AddVar("ly", LeabraLayer::StatTypeDef(), Variant((taBase*)c.lay));
    host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)f.net));
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile("ly.CheckInhibCons(net);", &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(f.net->inhib_cons_used, c.used);
  }
}

// A script that calls a forwarder with no network, or another network than the unit's or
// layer's, gets an error and nothing runs.
TEST(LeabraScriptForms, ForwardersRefuseAMissingOrForeignNetwork) {
  Twin a, other;
  const std::vector<uint64_t> before = a.Bits();
  for (const char* line : {"u.PostSettle(NULL);", "u.PostSettle(other);", "u.Trial_Init_Unit(other);",
                           "u.misc_1 = u.Compute_NormErr(NULL);", "ly.Compute_CosDiff(NULL);",
                           "ly.CheckInhibCons(NULL);", "u.AddToActBuf(NULL);"}) {
    SCOPED_TRACE(line);
    ZscStandaloneHost host;
    host.AddVar("u", LeabraUnit::StatTypeDef(), Variant((taBase*)a.f.net->layers.Leaf(1)->units.Leaf(0)));
    host.AddVar("ly", LeabraLayer::StatTypeDef(), Variant((taBase*)a.f.net->layers.Leaf(1)));
    host.AddVar("other", LeabraNetwork::StatTypeDef(), Variant((taBase*)other.f.net));
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(line, &host)) << cap.Last();
    script.Run();
    EXPECT_GE(cap.errors(), 1);
  }
  EXPECT_TRUE(a.Bits() == before);
}

// in_subgp and the group type for a flat layer, virtual groups and real groups, also after a
// unit is copied in from another layer
TEST(LeabraScriptForms, UnitKnowsWhetherItSitsInARealSubGroup) {
  struct Case { const char* name; bool groups; bool virt; bool in_subgp; };
  const Case cases[] = {
      {"flat", false, true, false},
      {"virtual groups", true, true, false},
      {"real groups", true, false, true},
  };
  LeabraFixture f;
  std::vector<LeabraLayer*> lays;
  for (const Case& c : cases) {
    LeabraLayer* l = f.AddLayer(c.name, 2);
    l->unit_groups = c.groups;
    l->virt_groups = c.virt;
    l->gp_geom.x = 2;
    l->UpdateAfterEdit();
    lays.push_back(l);
  }
  f.BuildAll();
  for (size_t i = 0; i < lays.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    LeabraLayer* l = lays[i];
    ASSERT_EQ(l->units.leaves, cases[i].groups ? 4 : 2);
    for (int k = 0; k < l->units.leaves; ++k) {
      LeabraUnit* u = LeabraFixture::U(l, k);
      EXPECT_EQ(u->in_subgp, cases[i].in_subgp);
      u->in_subgp = !cases[i].in_subgp;
      u->GetInSubGp();
      EXPECT_EQ(u->in_subgp, cases[i].in_subgp);
      EXPECT_EQ(u->own_lay(), l);
    }
    EXPECT_EQ(l->units.gp.size, cases[i].in_subgp ? 2 : 0);
    for (int g = 0; g < l->units.gp.size; ++g)
      EXPECT_EQ(l->units.gp.FastEl(g)->GetTypeDef(), LeabraUnit_Group::StatTypeDef());
  }
  // a copy keeps the target's place
  LeabraUnit* flat_u = LeabraFixture::U(lays[0], 0);
  flat_u->Copy(*LeabraFixture::U(lays[2], 0));
  EXPECT_FALSE(flat_u->in_subgp);
  LeabraUnit* gp_u = LeabraFixture::U(lays[2], 1);
  gp_u->Copy(*LeabraFixture::U(lays[0], 1));
  EXPECT_TRUE(gp_u->in_subgp);
}

// A copied layer with real unit groups -- into another network's layer, into a new layer of
// the same network, or with its whole network -- has units that know they sit in a sub-group,
// as a saved and loaded one does (the copy made them before it linked their groups).
TEST(LeabraScriptForms, CopiedUnitsOfRealGroupsKnowTheySitInASubGroup) {
  auto all_in_subgp = [](Layer* l) {
    int n = 0;
    FOREACH_LEAF(Unit, u, l->units) {
      auto* lu = static_cast<LeabraUnit*>(u);
      if (!lu->in_subgp) return -1;
      lu->GetInSubGp();
      if (!lu->in_subgp) return -1;
      ++n;
    }
    return n;
  };
  LeabraFixture a, b;
  LeabraLayer* src = a.AddLayer("gps", 2);
  src->unit_groups = true;
  src->virt_groups = false;
  src->gp_geom.x = 3;
  src->UpdateAfterEdit();
  a.BuildAll();
  ASSERT_EQ(all_in_subgp(src), 6);
  struct Case {
    const char* what;
    std::function<Layer*()> copy;
  } cases[] = {
      {"Layer::Copy into another network's layer",
       [&] {
         LeabraLayer* l = b.AddLayer("into", 1);
         l->Copy(*src);
         return (Layer*)l;
       }},
      {"Layer::Copy into a new layer of the same network",
       [&] {
         LeabraLayer* l = a.AddLayer("twin", 1);
         l->Copy(*src);
         return (Layer*)l;
       }},
      {"Network::Copy",
       [&] {
         b.net->Copy(*a.net);
         return b.net->FindLayer("gps");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layer* l = c.copy();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->units.gp.size, 3);
    EXPECT_EQ(all_in_subgp(l), 6);
  }
}

// A project saved when a Leabra layer's groups were plain unit groups opens with them as the
// Leabra group type, units and all.
TEST(LeabraScriptForms, StoredPlainUnitGroupsOfALeabraLayerReadAsItsGroupType) {
  LeabraFixture a, b;
  LeabraLayer* l = a.AddLayer("gps", 2);
  l->unit_groups = true;
  l->virt_groups = false;
  l->gp_geom.x = 3;
  l->UpdateAfterEdit();
  a.net->SetNetFlag(Network::SAVE_UNITS);
  a.BuildAll();
  LeabraFixture::U(l, 5)->act_avg = 0.625f;
  std::ostringstream os;
  ASSERT_TRUE(a.net->Save_strm(os));
  std::string text = os.str();
  size_t n_rep = 0;
  for (size_t at = text.find("LeabraUnit_Group"); at != std::string::npos; at = text.find("LeabraUnit_Group", at)) {
    text.replace(at, 16, "Unit_Group");
    ++n_rep;
  }
  ASSERT_GE(n_rep, 3u);
  taMsgCapture cap;
  ASSERT_TRUE(DumpFile::LoadText(text, b.net));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  auto* bl = static_cast<LeabraLayer*>(b.net->layers.Leaf(0));
  ASSERT_EQ(bl->units.gp.size, 3);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(bl->units.gp.FastEl(g)->GetTypeDef(), LeabraUnit_Group::StatTypeDef());
  ASSERT_EQ(bl->units.leaves, 6);
  EXPECT_FLOAT_EQ(LeabraFixture::U(bl, 5)->act_avg, 0.625f);
  EXPECT_TRUE(LeabraFixture::U(bl, 5)->in_subgp);
}

// ---------------------------------------------------------------- the unit's own computations

TEST(LeabraScriptForms, ApplyInhibSetsTheConductanceFromTheLayerValue) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 2);
  f.BuildAll();
  LeabraLayerSpec* ls = l->GetLeabraLayerSpec();
  LeabraUnit* u = LeabraFixture::U(l, 0);
  struct Case {
    const char* name;
    LeabraInhibSpec::InhibType type;
    float dt;
    float i_thr;      // against a cut of 0.4 in the loser-gain form
    bool loser_gain;
    float gc_i;       // with act_eq 0.5, g_i_syn 0.1, g_i_self 0.2, self_fb 0.6
    float g_i_self;
  };
  const Case cases[] = {
      // 0.25 * 0.6 * 0.5 + 0.75 * 0.2 = 0.225
      {"ff_fb integrates self inhibition", LeabraInhibSpec::FF_FB_INHIB, 0.25f, 0.0f, false, 0.3f + 0.1f + 0.225f, 0.225f},
      {"dt 1 takes self_fb * act_eq at once", LeabraInhibSpec::FF_FB_INHIB, 1.0f, 0.0f, false, 0.3f + 0.1f + 0.3f, 0.3f},
      {"another type keeps g_i_self", LeabraInhibSpec::KWTA_INHIB, 0.25f, 0.0f, false, 0.3f + 0.1f + 0.2f, 0.2f},
      {"at the cut: the top value", LeabraInhibSpec::KWTA_INHIB, 0.25f, 0.4f, true, 0.3f + 0.1f + 0.2f, 0.2f},
      {"below the cut: the loser value", LeabraInhibSpec::KWTA_INHIB, 0.25f, 0.39f, true, 0.9f + 0.1f + 0.2f, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ls->inhib.type = c.type;
    ls->inhib.dt = c.dt;
    ls->inhib.self_fb = 0.6f;
    u->act_eq = 0.5f;
    u->g_i_syn = 0.1f;
    u->g_i_self = 0.2f;
    u->i_thr = c.i_thr;
    if (c.loser_gain) u->Compute_ApplyInhib_LoserGain(ls, f.net, 0.4f, 0.3f, 0.9f);
    else u->Compute_ApplyInhib(ls, f.net, 0.3f);
    EXPECT_FLOAT_EQ(u->g_i_self, c.g_i_self);
    EXPECT_FLOAT_EQ(u->gc.i, c.gc_i);
  }
}

TEST(LeabraScriptForms, ThresholdAndRateCodeComeFromTheUnitsSpec) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 1);
  f.BuildAll();
  LeabraUnit* u = LeabraFixture::U(l, 0);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
  u->gc.i = 0.4f;
  u->gc.l = 0.1f;
  u->gc.a = 0.05f;
  u->gc.h = 0.02f;
  u->adapt = 0.01f;
  const LeabraChannels& e = us->e_rev_sub_thr;
  const float want = (u->gc.i * e.i + u->gc.l * e.l + u->gc.a * e.a + u->gc.h * e.h - u->adapt) / us->thr_sub_e_rev_e;
  EXPECT_FLOAT_EQ(u->Compute_EThresh(), want);
  EXPECT_GT(u->Compute_EThresh(), 0.0f);   // an inhibited unit needs excitation to fire
  // the rate code of the unit's own table: 0 well below threshold, rising above it
  EXPECT_EQ(u->Compute_ActValFmVmVal_rate(0.02f), us->Compute_ActValFmVmVal_rate(0.02f));
  EXPECT_LT(u->Compute_ActValFmVmVal_rate(-0.1f), 0.01f);
  EXPECT_GT(u->Compute_ActValFmVmVal_rate(0.05f), u->Compute_ActValFmVmVal_rate(0.01f));
}

TEST(LeabraScriptForms, SynapticDelayBufferKeepsAtMostTheDelay) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 1);
  f.BuildAll();
  LeabraUnit* u = LeabraFixture::U(l, 0);
  LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
  EXPECT_EQ(u->act_buf, nullptr);
  SynDelaySpec off;
  off.on = false;
  u->AddToActBuf(off);   // nothing to do, and no buffer needed
  {
    // another spec's delay record, on while the unit's spec made no buffer: refused
    SynDelaySpec other;
    other.on = true;
    other.delay = 2;
    taMsgCapture cap;
    u->AddToActBuf(other);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_EQ(u->act_buf, nullptr);
  }
  us->syn_delay.on = true;
  us->syn_delay.delay = 3;
  ASSERT_TRUE(u->BuildUnits());   // the spec makes the buffer at the build
  ASSERT_NE(u->act_buf, nullptr);
  for (int i = 1; i <= 5; ++i) {
    u->act = 0.1f * i;
    u->AddToActBuf(us->syn_delay);
  }
  EXPECT_EQ(u->act_buf->length, 3);
  EXPECT_FLOAT_EQ(u->act_buf->CircSafeEl(0), 0.3f);   // the oldest kept
  EXPECT_FLOAT_EQ(u->act_buf->CircSafeEl(2), 0.5f);
  us->syn_delay.on = false;
  ASSERT_TRUE(u->BuildUnits());
  EXPECT_EQ(u->act_buf, nullptr);
}

// in (4) -> hid (3), the units' spec with a synaptic delay of `delay` cycles (0: off) or
// spiking, built anew for it and run one trial
struct BufferNet {
  LeabraFixture f;
  LeabraLayer* in = nullptr;
  LeabraLayer* hid = nullptr;
  LeabraUnitSpec* us = nullptr;
  BufferNet(int delay, bool spike, int cycles) {
    in = f.AddLayer("in", 4);
    hid = f.AddLayer("hid", 3);
    f.AddLPrjn(hid, in);
    f.net->cycle_max = cycles;
    f.BuildAll();
    us = LeabraUnitSpec::FromSpec(LeabraFixture::U(hid, 0)->GetUnitSpec());
    us->syn_delay.on = delay > 0;
    us->syn_delay.delay = std::max(delay, 1);
    if (spike) us->act_fun = LeabraUnitSpec::SPIKE;
    us->UpdateAfterEdit();
    f.BuildAll();
    f.SetInput(in, {1, 1, 0, 1});
    RunLeabraTrial(f.net);
  }
};

// The unit's delay and spike buffers from a script: read after a run with the setting that
// makes them (null otherwise), never replaced by an assignment, and neither written by a save
// of the network nor made by reopening it.
TEST(LeabraScriptForms, UnitBuffersAreReadByScriptsAndKeptByTheirUnit) {
  struct Case {
    const char* what;
    bool delay, spike;
    std::vector<std::pair<const char*, int>> made;   // name and length after the run; the others are null
  };
  // 15 cycles fill the delay buffer to its delay and the excitatory spike buffer to its
  // window; without inhibitory projections nothing enters the inhibitory one
  const Case cases[] = {
      {"synaptic delay", true, false, {{"act_buf", 4}}},
      {"spikes", false, true, {{"spike_e_buf", 3}, {"spike_i_buf", 0}}},
      {"neither", false, false, {}},
  };
  const char* kBufs[] = {"act_buf", "spike_e_buf", "spike_i_buf"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BufferNet n(c.delay ? 4 : 0, c.spike, 15);
    LeabraFixture& f = n.f;
    LeabraLayer* hid = n.hid;
    LeabraUnit* u = LeabraFixture::U(hid, 1);
    LeabraUnit* v = LeabraFixture::U(hid, 2);
    auto buf = [](LeabraUnit* x, const char* nm) {
      return *static_cast<float_CircBuffer**>(x->GetTypeDef()->FindMemberName(nm)->GetOff(x));
    };
    for (const char* nm : kBufs) {
      SCOPED_TRACE(nm);
      auto it = std::find_if(c.made.begin(), c.made.end(), [&](const auto& m) { return !std::strcmp(m.first, nm); });
      const bool made = it != c.made.end();
      float_CircBuffer* b = buf(u, nm);
      ASSERT_EQ(b != nullptr, made);
      ZscStandaloneHost host;
      host.AddVar("u", LeabraUnit::StatTypeDef(), Variant((taBase*)u));
      host.AddVar("v", LeabraUnit::StatTypeDef(), Variant((taBase*)v));
      host.AddVar("is_null", TypeOf<bool>(), Variant(false));
      host.AddVar("len", TypeOf<int>(), Variant(-1));
      host.AddVar("first", TypeOf<float>(), Variant(-9.0f));
      host.AddVar("last", TypeOf<float>(), Variant(-9.0f));
      const std::string m = nm;
      std::string read = "is_null = u." + m + " == NULL;\n";
      if (made) read += "len = u." + m + ".length;\nfirst = u." + m + ".CircSafeEl(0);\nlast = u." + m + ".CircSafeEl(len - 1);\n";
      {
        ZscScript script;
        taMsgCapture cap;
        ASSERT_TRUE(script.Compile(read.c_str(), &host)) << cap.Last();
        ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
      }
      EXPECT_EQ(host.GetVar("is_null").toBool(), !made);
      if (made) {
        EXPECT_EQ(host.GetVar("len").toInt(), it->second);
        EXPECT_EQ(b->length, it->second);
        EXPECT_EQ(host.GetVar("first").toFloat(), b->CircSafeEl(0));
        EXPECT_EQ(host.GetVar("last").toFloat(), b->CircSafeEl(b->length - 1));
      }
      // an assignment is an error of its line and leaves both units' buffers as they were
      float_CircBuffer* vb = buf(v, nm);
      for (const std::string& assign : {"u." + m + " = v." + m + ";", "u." + m + " = NULL;", "v." + m + " = u." + m + ";"}) {
        SCOPED_TRACE(assign);
        ZscScript script;
        taMsgCapture cap;
        ASSERT_TRUE(script.Compile(assign.c_str(), &host)) << cap.Last();
        EXPECT_NE(script.Run(), ZscScript::RUN_OK);
        EXPECT_TRUE(cap.Contains("owns the object it points to and cannot be set")) << cap.Last();
        EXPECT_EQ(buf(u, nm), b);
        EXPECT_EQ(buf(v, nm), vb);
        if (b) {
          EXPECT_EQ(b->GetOwner(), u);
        }
      }
    }
    // a copy of a unit has none of the buffers of the unit it copies
    {
      LeabraUnit* cp = static_cast<LeabraUnit*>(u->Clone());
      taBase::Ref(cp);
      for (const char* nm : kBufs) EXPECT_EQ(buf(cp, nm), nullptr) << nm;
      v->Copy(*u);
      for (const char* nm : kBufs) {
        if (float_CircBuffer* b = buf(v, nm)) {
          EXPECT_NE(b, buf(u, nm)) << nm;
          EXPECT_EQ(b->GetOwner(), v) << nm;
        }
      }
      taBase::unRefDone(cp);
    }
    // a save of the network holds no buffer, and the reopened network has none until the
    // spec makes them at its build
    const std::string fname = ::testing::TempDir() + "unit_buffers.net";
    LeabraFixture g;
    ZscStandaloneHost host;
    host.AddVar("net", LeabraNetwork::StatTypeDef(), Variant((taBase*)f.net));
    host.AddVar("net2", LeabraNetwork::StatTypeDef(), Variant((taBase*)g.net));
    host.AddVar("fname", TypeOf<taString>(), Variant(taString(fname)));
    {
      ZscScript script;
      taMsgCapture cap;
      ASSERT_TRUE(script.Compile("net.SaveAs(fname);\nnet2.Load(fname);\n", &host)) << cap.Last();
      ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      EXPECT_EQ(cap.warnings(), 0) << cap.Last();
    }
    std::string text;   // networks are saved compressed
    taString err;
    ASSERT_TRUE(taFiler::ReadFile(fname, text, &err)) << err;
    ASSERT_NE(text.find("act_eq"), std::string::npos);   // the units were saved
    for (const char* nm : kBufs) EXPECT_EQ(text.find(nm), std::string::npos) << nm;
    EXPECT_EQ(text.find("float_CircBuffer"), std::string::npos);
    ASSERT_EQ(g.net->layers.leaves, 2);
    Layer* hid2 = g.net->layers.Leaf(1);
    ASSERT_EQ(hid2->units.leaves, 3);
    for (const char* nm : kBufs) EXPECT_EQ(buf(static_cast<LeabraUnit*>(hid2->units.Leaf(1)), nm), nullptr) << nm;
    g.net->Build();
    for (const char* nm : kBufs) {
      const bool made = std::find_if(c.made.begin(), c.made.end(), [&](const auto& m) { return !std::strcmp(m.first, nm); }) != c.made.end();
      float_CircBuffer* b = buf(static_cast<LeabraUnit*>(hid2->units.Leaf(1)), nm);
      EXPECT_EQ(b != nullptr, made) << nm;
      if (b) {
        EXPECT_EQ(b->length, 0) << nm;
      }
    }
    std::remove(fname.c_str());
  }
}

// A script that reaches into a unit's buffer (its storage, its ring indices) cannot make the
// next cycles read or write outside it: the buffer takes itself back to a whole ring.
TEST(LeabraScriptForms, AUnitBufferAScriptDisturbsStaysWhole) {
  const char* disturb[] = {
      "u.act_buf.SetSize(0);",
      "u.act_buf.st_idx = -7;",
      "u.act_buf.st_idx = 1000;",
      "u.act_buf.length = 50;",
      "u.act_buf.length = -3;",
      "u.act_buf.RemoveIdx(0); u.act_buf.RemoveIdx(0);",
  };
  // a unit's buffer one cycle after the disturbance (its ring whole), and after a second
  // trial, beside the same run undisturbed: the unit sends to no one, so what it does is not
  // changed by what its buffer holds
  auto run = [](const char* d, std::vector<float>& kept) {
    BufferNet n(3, false, 10);
    LeabraUnit* u = LeabraFixture::U(n.hid, 0);
    if (d) {
      ZscStandaloneHost host;
      host.AddVar("u", LeabraUnit::StatTypeDef(), Variant((taBase*)u));
      ZscScript script;
      taMsgCapture cap;
      ASSERT_TRUE(script.Compile(d, &host)) << cap.Last();
      script.Run();
    }
    n.f.net->Cycle_Run();
    float_CircBuffer* b = u->act_buf;
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->length >= 1 && b->length <= 3 && b->length <= b->size) << b->length << " of " << b->size;
    EXPECT_TRUE(b->st_idx >= 0 && b->st_idx < b->size) << b->st_idx << " of " << b->size;
    EXPECT_EQ(b->CircSafeEl(b->length - 1), u->act);   // the newest is this cycle's
    n.f.SetInput(n.in, {0, 1, 1, 1});
    RunLeabraTrial(n.f.net);
    kept.clear();
    for (int i = 0; i < u->act_buf->length; ++i) kept.push_back(u->act_buf->CircSafeEl(i));
  };
  std::vector<float> want;
  run(nullptr, want);
  ASSERT_FALSE(want.empty());
  for (const char* d : disturb) {
    SCOPED_TRACE(d);
    std::vector<float> got;
    run(d, got);
    EXPECT_EQ(got, want);
  }
}

// ---------------------------------------------------------------- smart reference types

TEST(LeabraScriptForms, SmartReferenceTypesAreRegisteredByName) {
  struct Case { const char* name; TypeDef* want_td; TypeDef* pointee; };
  const Case cases[] = {
      {"ConSpecRef", TypeOf<ConSpecRef>(), ConSpec::StatTypeDef()},
      {"UnitSpecRef", TypeOf<UnitSpecRef>(), UnitSpec::StatTypeDef()},
      {"ProjectionSpecRef", TypeOf<ProjectionSpecRef>(), ProjectionSpec::StatTypeDef()},
      {"LeabraConSpecRef", TypeOf<LeabraConSpecRef>(), LeabraConSpec::StatTypeDef()},
      {"LeabraUnitSpecRef", TypeOf<LeabraUnitSpecRef>(), LeabraUnitSpec::StatTypeDef()},
      {"LeabraLayerRef", TypeOf<LeabraLayerRef>(), LeabraLayer::StatTypeDef()},
      {"LeabraLayerPtr", TypeOf<LeabraLayerPtr>(), LeabraLayer::StatTypeDef()},
      {"taBrainAtlasRef", TypeOf<taBrainAtlasRef>(), taBrainAtlas::StatTypeDef()},
      {"taBrainAtlasPtr", TypeOf<taBrainAtlasPtr>(), taBrainAtlas::StatTypeDef()},
      {"taBaseRef", TypeOf<taBaseRef>(), taBase::StatTypeDef()},
      {"DataTableRef", TypeOf<DataTableRef>(), DataTable::StatTypeDef()},
      {"ProgramRef", TypeOf<ProgramRef>(), Program::StatTypeDef()},
      {"ProgVarRef", TypeOf<ProgVarRef>(), ProgVar::StatTypeDef()},
      {"UnitRef", TypeOf<UnitRef>(), Unit::StatTypeDef()},
      {"NetworkRef", TypeOf<NetworkRef>(), Network::StatTypeDef()},
      {"LayerRef", TypeOf<LayerRef>(), Layer::StatTypeDef()},
      {"ProjectionRef", TypeOf<ProjectionRef>(), Projection::StatTypeDef()},
      {"Layer_GroupRef", TypeOf<Layer_GroupRef>(), Layer_Group::StatTypeDef()},
      {"BaseSpec_GroupRef", TypeOf<BaseSpec_GroupRef>(), BaseSpec_Group::StatTypeDef()},
      {"LeabraBiasSpecRef", TypeOf<LeabraBiasSpecRef>(), LeabraBiasSpec::StatTypeDef()},
      {"LeabraLayerSpecRef", TypeOf<LeabraLayerSpecRef>(), LeabraLayerSpec::StatTypeDef()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeDef* td = TypeDef::FindGlobalTypeName(c.name);
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(td, c.want_td);   // the type members and arguments of it get
    EXPECT_TRUE(td->IsSmartRef());
    EXPECT_EQ(td->pointee, c.pointee);
    EXPECT_TRUE(td->options.Has("SMART_POINTER"));
    EXPECT_TRUE(td->options.Has("NO_INSTANCE"));
  }
  // a script declares and uses them; one of the wrong kind is refused
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 2);
  f.BuildAll();
  taBrainAtlas atlas;
  ZscStandaloneHost host;
  host.AddVar("lay", LeabraLayer::StatTypeDef(), Variant((taBase*)l));
  host.AddVar("atlas", taBrainAtlas::StatTypeDef(), Variant((taBase*)&atlas));
  host.AddVar("out", TypeOf<taString>(), Variant(taString()));
  const char* ok_text =
      "LeabraLayerRef lr = lay;\n"
      "LeabraLayerPtr lp = lr;\n"
      "UnitSpecRef us = lay.units.Leaf(0).GetUnitSpec();\n"
      "LeabraUnitSpecRef lus = us;\n"
      "ProjectionSpecRef ps;\n"
      "taBrainAtlasPtr ap = atlas;\n"
      "out = lp.name + \" \" + lus.name + \" \" + ap.GetTypeName() + (ps == NULL ? \" null\" : \"\");\n";
  {
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(ok_text, &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(host.GetVar("out").toString(),
              taString("l ") + l->units.Leaf(0)->GetUnitSpec()->name + " taBrainAtlas null");
  }
  {
    // korvex's own and the network's, as members and arguments name them
    const char* text =
        "taBaseRef b = lay;\n"
        "UnitRef ur = lay.units.Leaf(0);\n"
        "LayerRef lr = lay;\n"
        "NetworkRef nr = ur.own_net();\n"
        "Layer_GroupRef lg = nr.layers;\n"
        "DataTableRef dt;\n"
        "ProgramRef pr;\n"
        "out = b.GetTypeName() + \" \" + lr.name + \" \" + (nr == lay.own_net) + \" \" + lg.size + (dt == NULL && pr == NULL ? \" null\" : \"\");\n";
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(text, &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(host.GetVar("out").toString(), taString("LeabraLayer l true 1 null"));
  }
  {
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile("ConSpecRef cs = lay;", &host)) << cap.Last();
    EXPECT_NE(script.Run(), ZscScript::RUN_OK);
    EXPECT_TRUE(cap.Last().contains("cannot convert")) << cap.Last();
  }
}

// The inhibition block's operations through a layer, and the records' operations that take
// another record, from a script.
TEST(LeabraScriptForms, InhibitionBlockAndRecordsFromAScript) {
  LeabraFixture f;
  LeabraLayer* a = f.AddLayer("a", 2);
  LeabraLayer* b = f.AddLayer("b", 2);
  f.BuildAll();
  b->kwta.k = 7;
  b->acts.avg = 0.4f;
  b->acts.max = 0.9f;
  a->acts_m_avg.InitForTimeAvg(0.25f, 0.9f);
  ZscStandaloneHost host;
  host.AddVar("a", LeabraLayer::StatTypeDef(), Variant((taBase*)a));
  host.AddVar("b", LeabraLayer::StatTypeDef(), Variant((taBase*)b));
  const char* text =
      "a.Inhib_SetVals(0.35);\n"
      "a.netin.InitVals();\n"
      "a.netin.UpdtFmAvgMax(b.acts, 2, 1);\n"
      "a.acts_m_avg.UpdtTimeAvg(b.acts, 0.5);\n"   // the first update copies
      "a.acts_m_avg.UpdtTimeAvg(b.netin, 0.5);\n"
      "b.Inhib_Copy_(a);\n";          // b's kwta back to a's, its i_val takes 0.35
  b->netin.avg = 0.2f;
  b->netin.max = 0.5f;
  ZscScript script;
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile(text, &host)) << cap.Last();
  ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_FLOAT_EQ(a->i_val.g_i, 0.35f);
  EXPECT_FLOAT_EQ(a->i_val.g_i_orig, 0.35f);
  EXPECT_FLOAT_EQ(b->i_val.g_i, 0.35f);
  EXPECT_EQ(b->kwta.k, a->kwta.k);
  EXPECT_FLOAT_EQ(a->netin.avg, 0.8f);   // 2 * 0.4
  EXPECT_FLOAT_EQ(a->netin.max, 0.9f);
  EXPECT_EQ(a->netin.max_i, 1);
  // 0.4 + 0.5 * (0.2 - 0.4), 0.9 + 0.5 * (0.5 - 0.9), two updates
  EXPECT_FLOAT_EQ(a->acts_m_avg.avg, 0.3f);
  EXPECT_FLOAT_EQ(a->acts_m_avg.max, 0.7f);
  EXPECT_EQ(a->acts_m_avg.max_i, 2);
  EXPECT_FLOAT_EQ(b->netin.avg, 0.8f);
  for (const char* bad : {"a.Inhib_Copy_(a.units);", "a.netin.UpdtTimeAvg(NULL, 0.5);"}) {
    SCOPED_TRACE(bad);
    ZscScript s2;
    taMsgCapture c2;
    ASSERT_TRUE(s2.Compile(bad, &host)) << c2.Last();
    s2.Run();
    EXPECT_GE(c2.errors(), 1);
  }
}
