/*
 * Keeps a script's variables, named objects, `this` and root, and answers the engine's lookups
 * from them. Values are converted to the declared type on the way in, by AddVar and SetVar here or
 * by the slot FindVar hands out, which points straight at the stored value. Global and root
 * lookups fall back to ZscHost.
 */
#include "ZscStandaloneHost.h"
#include "TypeRegistry.h"
#include "ZscNum.h"
#include "taBase.h"

ZscStandaloneHost::~ZscStandaloneHost() = default;

int ZscStandaloneHost::FindVarIdx(const taString& nm) const {
  for (size_t i = 0; i < vars_.size(); ++i)
    if (vars_[i].name == nm) return (int)i;
  return -1;
}

bool ZscStandaloneHost::AddVar(const taString& nm, TypeDef* td, const Variant& val) {
  if (!td) return false;
  // Converting before the lookup means a refused value adds no variable and leaves an existing one
  // unchanged.
  Variant cv;
  if (val.isInvalid()) cv = ZscVarSlot::ZeroOf(td);
  else if (!ZscVarSlot::Convert(val, td, cv)) return false;
  int i = FindVarIdx(nm);
  if (i < 0) {
    vars_.emplace_back();
    i = (int)vars_.size() - 1;
  }
  Var& v = vars_[i];
  v.name = nm;
  v.type = td;
  // An int given "12" is held as 12 in num; a String goes into val, with Variant as its store.
  v.store = ZscNum::OfType(td) != ZscNum::NONE ? td : TypeOf<Variant>();
  v.val = Variant();
  v.store->SetValVar(cv, v.addr());
  return true;
}

Variant ZscStandaloneHost::GetVar(const taString& nm) const {
  int i = FindVarIdx(nm);
  if (i < 0) return Variant();
  Var& v = const_cast<Var&>(vars_[i]);
  return v.store->GetValVar(v.addr());
}

bool ZscStandaloneHost::SetVar(const taString& nm, const Variant& val) {
  int i = FindVarIdx(nm);
  if (i < 0) return false;
  Variant cv;
  // "2.5" for an int is refused, and the old value stays.
  if (!ZscVarSlot::Convert(val, vars_[i].type, cv)) return false;
  return vars_[i].store->SetValVar(cv, vars_[i].addr());
}

// Ends the storage behind every slot FindVar gave out.
void ZscStandaloneHost::ClearVars() { vars_.clear(); }

void ZscStandaloneHost::SetGlobalObj(const taString& nm, taBase* obj) {
  for (auto& g : globals_)
    if (g.first == nm) { g.second = Variant(obj); return; }
  globals_.emplace_back(nm, Variant(obj));
}

void ZscStandaloneHost::SetThis(taBase* obj) { this_ = Variant(obj); }
void ZscStandaloneHost::SetRoot(taBase* obj) { root_ = obj ? Variant(obj) : Variant(); }

taBase* ZscStandaloneHost::ThisObj() { return this_.toBase(); }

bool ZscStandaloneHost::FindVar(const taString& nm, ZscVarSlot& slot) {
  int i = FindVarIdx(nm);
  if (i < 0) return false;
  Var& v = vars_[i];
  slot.type = v.type;
  slot.store = v.store;
  slot.addr = v.addr();
  slot.owner = nullptr;
  slot.read_only = false;
  return true;
}

taBase* ZscStandaloneHost::FindGlobalObj(const taString& nm) {
  // A name registered with null still ends the search here.
  for (auto& g : globals_)
    if (g.first == nm) return g.second.toBase();
  return ZscHost::FindGlobalObj(nm);
}

taBase* ZscStandaloneHost::RootObj() {
  if (taBase* r = root_.toBase()) return r;
  return ZscHost::RootObj();
}
