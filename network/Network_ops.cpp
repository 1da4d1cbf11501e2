// Network-wide weight, lesion and snapshot operations, and the projection of one unit's
// weights through the layers.

#include "Network.h"

#include "Layer.h"
#include "ConRemover.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "Random.h"
#include "SimpleMathSpec.h"
#include "float_Array.h"
#include "taMath_float.h"
#include "taMisc.h"

#include <cmath>
#include <vector>

// ---------------------------------------------------------------- network view

taString (*Network::view_var_hook)(Network* net) = nullptr;
Unit* (*Network::view_src_u_hook)(Network* net) = nullptr;

taString Network::GetViewVar() { return view_var_hook ? view_var_hook(this) : taString(); }
Unit* Network::GetViewSrcU() { return view_src_u_hook ? view_src_u_hook(this) : nullptr; }

// ---------------------------------------------------------------- weights

void Network::TransformWeights(const SimpleMathSpec& trans) {
  taMisc::Busy(true);
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->TransformWeights(trans);
  }
  taMisc::Busy(false);
  UpdateAllViews();
}

void Network::AddNoiseToWeights(const Random& noise_spec) {
  taMisc::Busy(true);
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->AddNoiseToWeights(noise_spec);
  }
  taMisc::Busy(false);
  UpdateAllViews();
}

void Network::Copy_Weights(const Network* src) {
  if (!src) return;
  taMisc::Busy(true);
  weights_fresh = false;
  cons_need_init = false;
  const int n = std::min(layers.leaves, src->layers.leaves);
  for (int i = 0; i < n; ++i) {
    Layer* lay = layers.Leaf(i);
    Layer* slay = src->layers.Leaf(i);
    if (!lay->lesioned() && !slay->lesioned()) lay->Copy_Weights(slay);
  }
  taMisc::Busy(false);
  UpdateAllViews();
}

// ---------------------------------------------------------------- structure

// Runs op on every non-lesioned layer inside one structure update, so that the layers'
// own network updates wait; the network is updated once at the end.
template <class F> static int StructOp(Network* net, F op) {
  taMisc::Busy(true);
  net->StructUpdate(true);
  int n = 0;
  {
    // connections removed by op go in one pass per group, before the network recounts
    ConRemover rm(net);
    FOREACH_LEAF(Layer, lay, net->layers) {
      if (!lay->lesioned()) n += op(lay);
    }
  }
  net->StructUpdate(false);
  net->UpdtAfterNetMod();
  taMisc::Busy(false);
  return n;
}

int Network::PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val) {
  return StructOp(this, [&](Layer* l) { return l->PruneCons(pre_proc, rel, cmp_val); });
}

int Network::ProbAddCons(float p_add_con, float init_wt) {
  return StructOp(this, [&](Layer* l) { return l->ProbAddCons(p_add_con, init_wt); });
}

int Network::LesionCons(float p_lesion, bool permute) {
  return StructOp(this, [&](Layer* l) { return l->LesionCons(p_lesion, permute); });
}

int Network::LesionUnits(float p_lesion, bool permute) {
  return StructOp(this, [&](Layer* l) { return l->LesionUnits(p_lesion, permute); });
}

void Network::UnLesionUnits() {
  StructOp(this, [](Layer* l) { l->UnLesionUnits(); return 0; });
}

// ---------------------------------------------------------------- unit variables

bool Network::VarToVal(const taString& dest_var, float val) {
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->VarToVal(dest_var, val);
  }
  return true;
}

bool Network::VarToVarCopy(const taString& dest_var, const taString& src_var) {
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->VarToVarCopy(dest_var, src_var);
  }
  return true;
}

bool Network::Snapshot(const taString& variable, SimpleMathSpec& math_op, bool arg_is_snap) {
  taString var = variable;
  if (var.empty()) var = GetViewVar();
  if (TestError(var.empty(), "Snapshot", "No view variable found!")) return false;
  if (TestError((var.startsWith("r.") || var.startsWith("s.")) && !GetViewSrcU(), "Snapshot",
                "For r. or s. variables, must have a selected unit in the network view!"))
    return false;
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    if (!lay->Snapshot(var, math_op, arg_is_snap)) return false;
  }
  UpdateAllViews();
  return true;
}

static SimpleMathSpec SnapOp(SimpleMathSpec::MathOpr opr, double arg = 0.0) {
  SimpleMathSpec sm;
  sm.opr = opr;
  sm.arg = arg;
  sm.lw = 0.0;
  sm.hi = 1.0;
  return sm;
}

bool Network::SnapVar() {
  SimpleMathSpec sm = SnapOp(SimpleMathSpec::NONE);
  return Snapshot("", sm, false);
}

bool Network::SnapAnd() {
  SimpleMathSpec sm = SnapOp(SimpleMathSpec::MIN);
  return Snapshot("", sm, true);
}

bool Network::SnapOr() {
  SimpleMathSpec sm = SnapOp(SimpleMathSpec::MAX);
  return Snapshot("", sm, true);
}

bool Network::SnapThresh(float thresh_val) {
  SimpleMathSpec sm = SnapOp(SimpleMathSpec::THRESH, thresh_val);
  return Snapshot("", sm, false);
}

// ---------------------------------------------------------------- weight projection

namespace {

struct WtProjector {
  Network* net;
  bool swt;

  // the layer at the other end of cg, or null when the group is not to be followed:
  // no projection, a self projection or a lesioned other end
  Layer* OtherEnd(BaseCons* cg) const {
    Projection* p = cg->prjn;
    if (!p || !p->layer || !p->from.ptr() || p->layer == p->from.ptr()) return nullptr;
    Layer* oth = swt ? p->layer : p->from.ptr();
    return oth->lesioned() ? nullptr : oth;
  }
  int NGroups(Unit* u) const { return swt ? u->send.size : u->recv.size; }
  BaseCons* Group(Unit* u, int g) const {
    return swt ? (BaseCons*)u->send.FastEl(g) : (BaseCons*)u->recv.FastEl(g);
  }

  void Start(Unit* un) {
    for (int g = 0; g < NGroups(un); ++g) {
      BaseCons* cg = Group(un, g);
      Layer* oth = OtherEnd(cg);
      if (!oth) continue;
      oth->SetLayerFlag(Layer::PROJECT_WTS_NEXT);
      for (int j = 0; j < cg->size; ++j) {
        Unit* ou = cg->Un(j, net);
        if (!ou) continue;
        ou->wt_prjn += cg->SafeFastCn(j, BaseCons::WT, net);
        ou->tmp_calc1 += 1.0f;
      }
    }
  }

  // u's value flows on into layers not done yet; true when some group qualified
  bool PassOn(Unit* u) {
    bool passed = false;
    for (int g = 0; g < NGroups(u); ++g) {
      BaseCons* cg = Group(u, g);
      Layer* oth = OtherEnd(cg);
      if (!oth || oth->HasLayerFlag(Layer::PROJECT_WTS_DONE)) continue;
      oth->SetLayerFlag(Layer::PROJECT_WTS_NEXT);
      passed = true;
      for (int j = 0; j < cg->size; ++j) {
        Unit* ou = cg->Un(j, net);
        if (ou) ou->wt_prjn += cg->SafeFastCn(j, BaseCons::WT, net) * u->wt_prjn;
      }
    }
    return passed;
  }

  static float KthLargest(const std::vector<float>& v, int k) {
    return taMath_float::vec_kwta(v.data(), (int)v.size(), k, true);
  }

  bool Process(Layer* lay, int top_k_un, int top_k_gp, bool zero_sub_hiddens) {
    // averages over duplicate connections, then the largest magnitude for scaling
    std::vector<float> v;
    float b = 0.0f;
    FOREACH_LEAF(Unit, u, lay->units) {
      if (u->lesioned()) continue;
      if (u->tmp_calc1 > 0.0f) u->wt_prjn /= u->tmp_calc1;
      v.push_back(u->wt_prjn);
      b = std::max(b, std::fabs(u->wt_prjn));
    }
    if (v.empty() || b == 0.0f) b = 1.0f;
    const bool hidden = lay->layer_type == Layer::HIDDEN;
    const int n_gps = lay->units.gp.size;
    bool passed = false;
    if (!hidden || n_gps == 0 || top_k_gp <= 0) {
      const float k = KthLargest(v, top_k_un);
      FOREACH_LEAF(Unit, u, lay->units) {
        if (u->lesioned()) continue;
        const float x = u->wt_prjn;
        u->wt_prjn = x / b;
        if (top_k_un <= 0 || x >= k) passed |= PassOn(u);
        else if (hidden && zero_sub_hiddens) u->wt_prjn = 0.0f;
      }
      return passed;
    }
    const float k = KthLargest(v, n_gps * top_k_un);
    std::vector<float> gp_sum(n_gps, 0.0f);
    for (int g = 0; g < n_gps; ++g) {
      FOREACH_LEAF(Unit, u, *lay->units.FastGp(g)) {
        if (!u->lesioned() && u->wt_prjn > k) gp_sum[g] += u->wt_prjn;
      }
    }
    const float kg = KthLargest(gp_sum, top_k_gp);
    for (int g = 0; g < n_gps; ++g) {
      taGroup<Unit>* ug = lay->units.FastGp(g);
      std::vector<float> gv;
      FOREACH_LEAF(Unit, gu, *ug) {
        if (!gu->lesioned()) gv.push_back(gu->wt_prjn);
      }
      const float kk = KthLargest(gv, top_k_un);
      FOREACH_LEAF(Unit, u, *ug) {
        if (u->lesioned()) continue;
        const float x = u->wt_prjn;
        u->wt_prjn = x / b;
        if ((top_k_un <= 0 || x >= kk) && gp_sum[g] >= kg) passed |= PassOn(u);
        else if (zero_sub_hiddens) u->wt_prjn = 0.0f;
      }
    }
    return passed;
  }
};

}  // namespace

void Network::ProjectUnitWeights(Unit* un, int top_k_un, int top_k_gp, bool swt, bool zero_sub_hiddens) {
  if (!un) return;
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    lay->ClearLayerFlag(Layer::PROJECT_WTS_NEXT);
    lay->ClearLayerFlag(Layer::PROJECT_WTS_DONE);
    FOREACH_LEAF(Unit, u, lay->units) {
      if (u->lesioned()) continue;
      u->wt_prjn = 0.0f;
      u->tmp_calc1 = 0.0f;
    }
  }
  WtProjector wp{this, swt};
  wp.Start(un);
  // Each layer is processed once: a layer already done receives nothing more, and
  // processing it again would divide its values by the counts a second time.
  bool passed = true;
  while (passed) {
    passed = false;
    FOREACH_LEAF(Layer, lay, layers) {
      if (lay->lesioned() || !lay->HasLayerFlag(Layer::PROJECT_WTS_NEXT) ||
          lay->HasLayerFlag(Layer::PROJECT_WTS_DONE))
        continue;
      lay->SetLayerFlag(Layer::PROJECT_WTS_DONE);
      if (wp.Process(lay, top_k_un, top_k_gp, zero_sub_hiddens)) passed = true;
    }
  }
}
