// Checked and bulk access to the connection values of one group: what programs, menus and
// analysis code use instead of the unchecked kernel accessors.

#include "BaseCons.h"

#include "ConSpec.h"
#include "Network.h"
#include "Unit.h"
#include "Random.h"
#include "SimpleMathSpec.h"
#include "float_Array.h"
#include "float_Matrix.h"
#include "taMisc.h"

#include <algorithm>

namespace {

// the unit that holds cg and its network (either may be null)
Network* HolderNet(const BaseCons* cg, Unit** holder = nullptr) {
  Unit* u = cg->GetMyOwner<Unit>();
  if (holder) *holder = u;
  return u ? u->own_net() : nullptr;
}

int NVars(const BaseCons* cg) { return cg->con_type ? cg->con_type->MemberCount() : 0; }

taString ConTypeName(const BaseCons* cg) { return cg->con_type ? cg->con_type->name : taString("(none)"); }

// number of con_type's member named nm, or -1
int VarNo(const BaseCons* cg, const taString& nm) {
  if (!cg->con_type) return -1;
  MemberDef* md = cg->con_type->FindMemberName(nm);
  return md ? cg->con_type->FindMemberIdx(md) : -1;
}

float& NullRval() {
  BaseCons::null_rval = 0.0f;
  return BaseCons::null_rval;
}

}  // namespace

// A well-formed pointing group reaches its owner in one step; depth stops a cycle of
// misconfigured pointing groups.
static float& SafeCn_impl(const BaseCons* cg, int idx, int var_no, int depth) {
  if (cg->TestError(!cg->InRange(idx), "SafeCn", "index out of range:", taString(idx), "size:",
                    taString(cg->size)))
    return NullRval();
  const int nv = NVars(cg);
  if (cg->TestError(var_no < 0 || var_no >= nv, "SafeCn", "variable number out of range:", taString(var_no),
                    "number of variables:", taString(nv)))
    return NullRval();
  if (cg->OwnCons()) {
    if (var_no >= cg->NConVars()) return NullRval();   // storage not of this type
    return cg->OwnCn(idx, var_no);
  }
  Network* net = HolderNet(cg);
  if (!net || depth > 3) return NullRval();
  BaseCons* own = cg->SafeUnCons(idx, net);
  if (!own) return NullRval();
  return SafeCn_impl(own, cg->PtrCnIdx(idx), var_no, depth + 1);
}

float& BaseCons::SafeCn(int idx, int var_no) const { return SafeCn_impl(this, idx, var_no, 0); }

float& BaseCons::SafeCnName(int idx, const taString& var_nm) const {
  const int vno = VarNo(this, var_nm);
  if (TestError(vno < 0, "SafeCnName", "variable named:", var_nm, "not found in connection of type:",
                ConTypeName(this)))
    return NullRval();
  return SafeCn(idx, vno);
}

Unit* BaseCons::SafeUn(int idx) const {
  if (TestError(!InRange(idx), "SafeUn", "index out of range:", taString(idx), "size:", taString(size)))
    return nullptr;
  Network* net = HolderNet(this);
  if (!net) return nullptr;
  return net->units_flat.SafeEl(UnIdx(idx));
}

bool BaseCons::SetCnVal(float val, int idx, int var_no) {
  if (TestError(!InRange(idx), "SetCnVal", "index out of range:", taString(idx), "size:", taString(size)))
    return false;
  const int nv = NVars(this);
  if (TestError(var_no < 0 || var_no >= nv, "SetCnVal", "variable number out of range:", taString(var_no),
                "number of variables:", taString(nv)))
    return false;
  Network* net = HolderNet(this);
  if (!net) return false;
  // checked path to the owner: a stale or half-built pointing group must not write wild
  float& dst = SafeFastCn(idx, var_no, net);
  if (&dst == &null_rval) return false;
  dst = val;
  return true;
}

bool BaseCons::SetCnValName(float val, int idx, const taString& var_nm) {
  const int vno = VarNo(this, var_nm);
  if (TestError(vno < 0, "SetCnValName", "variable named:", var_nm, "not found in connection of type:",
                ConTypeName(this)))
    return false;
  return SetCnVal(val, idx, vno);
}

// --- bulk copies

// number of the float member named variable, or -1 after the warning under fun
static int FloatVarNo(const BaseCons* cg, const taString& variable, const char* fun) {
  MemberDef* md = cg->con_type ? cg->con_type->FindMemberName(variable) : nullptr;
  const bool ok = md && md->type && md->type->kind == TypeDef::TK_FLOAT;
  if (cg->TestWarning(!ok, fun, "Variable:", variable, "not found or not a float on units of type:",
                      ConTypeName(cg)))
    return -1;
  return cg->con_type->FindMemberIdx(md);
}

// A pointing group without a network cannot reach any value: the copy is refused silently,
// as the checked accessors are, instead of reading or writing the scratch value.
static bool ValuesReachable(const BaseCons* cg, Network* net) { return cg->OwnCons() || net; }

bool BaseCons::ConValuesToArray(float_Array& ary, const taString& variable) {
  const int vno = FloatVarNo(this, variable, "ConValuesToArray");
  if (vno < 0) return false;
  Network* net = HolderNet(this);
  if (!ValuesReachable(this, net)) return false;
  for (int i = 0; i < size; ++i) ary.Add(SafeFastCn(i, vno, net));
  return true;
}

bool BaseCons::ConValuesToMatrix(float_Matrix& mat, const taString& variable) {
  const int vno = FloatVarNo(this, variable, "ConValuesToMatrix");
  if (vno < 0) return false;
  if (TestWarning(mat.size < size, "ConValuesToMatrix", "matrix size too small")) return false;
  Network* net = HolderNet(this);
  if (!ValuesReachable(this, net)) return false;
  for (int i = 0; i < size; ++i) mat.FastEl_Flat(i) = SafeFastCn(i, vno, net);
  return true;
}

// sets variable vno of connections 0 .. n-1 from vals, then the spec's post-initialisation
static void SetValuesFrom(BaseCons* cg, int vno, const float* vals, int n_vals, Unit* un, Network* net) {
  const int n = std::min(cg->size, n_vals);
  for (int i = 0; i < n; ++i) cg->SafeFastCn(i, vno, net) = vals[i];
  if (ConSpec* cs = cg->GetConSpec()) cs->Init_Weights_post(cg, un, net);
}

bool BaseCons::ConValuesFromArray(float_Array& ary, const taString& variable) {
  const int vno = FloatVarNo(this, variable, "ConValuesFromArray");
  if (vno < 0) return false;
  Unit* un = nullptr;
  Network* net = HolderNet(this, &un);
  if (!ValuesReachable(this, net)) return false;
  SetValuesFrom(this, vno, ary.el(), ary.size, un, net);
  return true;
}

bool BaseCons::ConValuesFromMatrix(float_Matrix& mat, const taString& variable) {
  const int vno = FloatVarNo(this, variable, "ConValuesFromMatrix");
  if (vno < 0) return false;
  Unit* un = nullptr;
  Network* net = HolderNet(this, &un);
  if (!ValuesReachable(this, net)) return false;
  SetValuesFrom(this, vno, mat.el, mat.size, un, net);
  return true;
}

// --- script forms

bool BaseCons::ConValuesToArray_Script(float_Array* ary, const taString& variable) {
  if (TestError(!ary, "ConValuesToArray", "no array given")) return false;
  return ConValuesToArray(*ary, variable);
}
bool BaseCons::ConValuesToMatrix_Script(float_Matrix* mat, const taString& variable) {
  if (TestError(!mat, "ConValuesToMatrix", "no matrix given")) return false;
  return ConValuesToMatrix(*mat, variable);
}
bool BaseCons::ConValuesFromArray_Script(float_Array* ary, const taString& variable) {
  if (TestError(!ary, "ConValuesFromArray", "no array given")) return false;
  return ConValuesFromArray(*ary, variable);
}
bool BaseCons::ConValuesFromMatrix_Script(float_Matrix* mat, const taString& variable) {
  if (TestError(!mat, "ConValuesFromMatrix", "no matrix given")) return false;
  return ConValuesFromMatrix(*mat, variable);
}
void BaseCons::TransformWeights_Script(SimpleMathSpec* trans) {
  if (!TestError(!trans, "TransformWeights", "no transform given")) TransformWeights(*trans);
}
void BaseCons::AddNoiseToWeights_Script(Random* noise_spec) {
  if (!TestError(!noise_spec, "AddNoiseToWeights", "no noise spec given")) AddNoiseToWeights(*noise_spec);
}
int BaseCons::PruneCons_Script(Unit* un, SimpleMathSpec* pre_proc, Relation::Relations rel, float cmp_val) {
  if (TestError(!pre_proc, "PruneCons", "no pre-processing spec given")) return 0;
  return PruneCons(un, *pre_proc, rel, cmp_val);
}
