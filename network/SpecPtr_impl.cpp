/*
 * Keeps a spec pointer filled with a spec of the wanted type, taken from the specs group of the
 * network that owns the pointer's owner. SetDefaultSpec sets up the owner and types and picks a
 * first spec; CheckSpec later repairs a missing or mismatched one through GetSpecOfType. The
 * stored pointer itself lives in the SpecPtr template, reached through GetSpec and SetSpec. The
 * last functions redirect the pointer when objects are replaced or copied to a new parent.
 */
#include "SpecPtr_impl.h"
#include "BaseSpec.h"
#include "taMisc.h"

// The network class is looked up by this name at run time, so this code needs no Network header.
taString SpecPtr_impl::net_type_name = "Network";

TA_TYPE_REG(SpecPtr_impl, taOBase, " magic pointer to a spec", "INLINE NO_UPDATE_AFTER CAT_Spec ") {
  reg.Member(&SpecPtr_impl::base_type, "base_type", "TYPE_BaseSpec HIDDEN NO_SAVE", " base type for type field");
  reg.Member(&SpecPtr_impl::type, "type", "TYPE_ON_base_type", " The type of the spec to use");
  reg.Method(&SpecPtr_impl::GetSpec, "GetSpec", "", " get the spec pointer");
  reg.Method(&SpecPtr_impl::SetSpec, "SetSpec", "", " set the spec pointer", {"sp"});
  reg.Method(&SpecPtr_impl::SetDefaultSpec, "SetDefaultSpec", "", " for class that owns ptr", {"own", "td"});
  reg.Method(&SpecPtr_impl::SetBaseType, "SetBaseType", "", " for overloaded classes", {"td"});
  reg.Method(&SpecPtr_impl::GetSpecGroup, "GetSpecGroup", "", " get the group where specs go");
  reg.Method(&SpecPtr_impl::GetSpecOfType, "GetSpecOfType", "",
             " get a spec of type type in GetSpecGroup group -- if existing one is not found, make a new one -- "
             "verbose = report about it",
             {"verbose"}, {"false"});
  reg.Method(&SpecPtr_impl::CheckSpec, "CheckSpec", "",
             " check the spec for !NULL and type match, and for proper type of object (obj_td) that is using "
             "this spec (if obj_td is null, it is set to owner type -- can be diff for various other cases) -- "
             "fix if out of whack -- this is what used to be called in the UpdateAfterEdit and is now called in "
             "the network CheckSpecs prior to build",
             {"obj_td"}, {"NULL"});
  reg.Method(&SpecPtr_impl::CheckObjTypeForSpec, "CheckObjTypeForSpec", "",
             " check that the object type obj_td (the owner's type when null) meets the spec's min_obj_type",
             {"obj_td"}, {"NULL"});
}


void SpecPtr_impl::Initialize() {
  // BaseSpec here means "not narrowed yet", the state SetDefaultSpec tests for. With type still
  // null, CheckSpec and GetSpecOfType return without doing anything.
  base_type = BaseSpec::StatTypeDef();
  type = nullptr;
}

// Null when there is no owner, when the network type is not registered, or when the owner is not
// inside a network.
taBase* SpecPtr_impl::GetOwnerNetwork() const {
  taBase* own = GetOwner();
  if (!own) return nullptr;
  TypeDef* net_td = TypeDef::FindGlobalTypeName(net_type_name);
  if (!net_td) return nullptr;
  return own->GetOwner(net_td);
}

bool SpecPtr_impl::OwnerInLiveNetwork() const {
  taBase* net = GetOwnerNetwork();
  return net && !net->isDestroying();
}

BaseSpec_Group* SpecPtr_impl::GetSpecGroup() const {
  taBase* net = GetOwnerNetwork();
  if (!net) return nullptr;
  MemberDef* md = net->FindMemberName("specs");
  // The member is found by name only, so its type is verified before the cast; a static member has
  // no place inside the network object.
  if (!md || md->is_static || !md->type->InheritsFrom(BaseSpec_Group::StatTypeDef())) return nullptr;
  return static_cast<BaseSpec_Group*>(md->GetOff(net));
}

TypeDef* SpecPtr_impl::SpecKind() const { return BaseSpec::StatTypeDef(); }

// a spec of another kind is never set (SetSpec refuses it), so a type outside the kind would
// leave the pointer making and refusing specs
bool SpecPtr_impl::TypeInKind(TypeDef* td, const char* fun) const {
  const TypeDef* kind = SpecKind();
  return !TestError(!td || !td->InheritsFrom(kind), fun, "spec type:", td ? td->name : taString("NULL"),
                    "is not a kind of", kind->name);
}

// Both types are set together, so type still inherits from base_type; a refused type changes
// neither.
void SpecPtr_impl::SetBaseType(TypeDef* td) {
  if (!TypeInKind(td, "SetBaseType")) return;
  type = td;
  base_type = td;
}

void SpecPtr_impl::SetDefaultSpec(taBase* own, TypeDef* td) {
  if (td && !TypeInKind(td, "SetDefaultSpec")) return;
  // A type chosen earlier is kept; td only fills an empty one.
  if (!type) type = td;
  if (base_type == BaseSpec::StatTypeDef() && td) base_type = td;
  // The owner must be set before GetSpecGroup and SetSpec, which both work through it.
  owner = own;
  // Taken only at a count of zero, so repeated calls do not add references.
  if (GetRefn() == 0) taBase::Ref(this);
  BaseSpec* cur = GetSpec();
  if (!type || (cur && cur->GetTypeDef() == type)) return;
  BaseSpec_Group* gp = GetSpecGroup();
  if (!gp) return;
  // share the first fitting spec of the tree; make one only when none fits
  BaseSpec* sp = gp->FindSpecInherits(type, owner);
  // The found spec may be of a derived type; SetSpec then copies that type into this pointer's
  // type, so the exact comparison in CheckSpec still holds.
  if (!sp || !sp->InheritsFrom(type)) sp = gp->NewEl(1, type);
  if (!sp) return;
  SetSpec(sp);
}

void SpecPtr_impl::GetSpecOfType(bool verbose) {
  BaseSpec_Group* gp = GetSpecGroup();
  if (!gp || !type) return;
  BaseSpec* cur = GetSpec();
  // The match here is exact, unlike SetDefaultSpec, which accepts a derived spec when it searches.
  if (cur && cur->GetTypeDef() == type) return;
  bool rval = true;
  BaseSpec* sp = gp->FindSpecType(type);
  if (sp && sp->GetTypeDef() == type) {
    SetSpec(sp);
    // CheckError serves only to report here: its condition is always true and rval is not passed
    // back to the caller.
    if (verbose)
      taMisc::CheckError(true, false, rval, "GetSpecOfType for object:", owner->GetPathNames(),
                         "set spec pointer to existing spec named:", sp->GetName(), "of correct type:", type->name);
  } else {
    sp = gp->NewEl(1, type);
    if (!sp) return;
    SetSpec(sp);
    if (verbose)
      taMisc::CheckError(true, false, rval, "GetSpecOfType for object:", owner->GetPathNames(),
                         "set spec pointer to NEW spec I just created, named:", sp->GetName(), "of type:",
                         type->name);
  }
  SigEmitUpdated();
}

// Callers must make sure that type and base_type are both non-null.
void SpecPtr_impl::CheckTypeFitsBase(const char* fun) {
  if (type->InheritsFrom(base_type)) return;
  TestError(true, fun, "spec type:", type->name, "does not inherit from base_type:", base_type->name,
            "this should not happen (programmer error).", "Reverting type to base_type");
  type = base_type;
}

void SpecPtr_impl::CheckSpec(TypeDef* obj_td) {
  taBase* own = GetOwner();
  if (!own || !type || !base_type || own->isDestroying()) return;
  if (!obj_td) obj_td = own->GetTypeDef();
  if (!OwnerInLiveNetwork()) return;
  // Done first because it may change type, which the spec is compared with next.
  CheckTypeFitsBase("CheckSpec");
  BaseSpec* sp = GetSpec();
  // Clearing the spec leaves type as it was, so GetSpecOfType below still knows what to fetch.
  if (sp && (sp->isDestroying() || sp->GetTypeDef() != type)) SetSpec(nullptr);
  bool rval = true;
  if (!GetSpec()) {
    taMisc::CheckError(true, false, rval, "CheckSpec: spec is NULL in object:", own->GetPathNames(),
                       "getting a new spec of type:", type->name);
    GetSpecOfType(true);
  }
  sp = GetSpec();
  // A wrong object type is only reported; the spec stays set.
  if (sp && sp->min_obj_type && !obj_td->InheritsFrom(sp->min_obj_type)) {
    // the last two pieces share one argument: the report takes eight
    taMisc::CheckError(true, false, rval, "CheckSpec: incorrect type of object:", obj_td->name,
                       "for spec of type:", sp->GetTypeDef()->name, "should be at least:",
                       sp->min_obj_type->name, "in object:",
                       own->GetPathNames() + " DO NOT RUN NETWORK until fixed! (Use ChangeMyType on offending object)");
  }
}

// Reports and changes nothing. A missing spec, or one without min_obj_type, counts as a pass,
// while a pointer without owner or types, or whose owner is being destroyed, fails.
bool SpecPtr_impl::CheckObjTypeForSpec(TypeDef* obj_td) {
  taBase* own = GetOwner();
  if (!own || !type || !base_type || own->isDestroying()) return false;
  if (!obj_td) obj_td = own->GetTypeDef();
  BaseSpec* sp = GetSpec();
  if (!sp || !sp->min_obj_type) return true;
  return obj_td->InheritsFrom(sp->min_obj_type);
}

void SpecPtr_impl::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // An edit only brings type back under base_type; finding or making a spec is left to CheckSpec.
  if (type && base_type && OwnerInLiveNetwork()) CheckTypeFitsBase("UpdateAfterEdit");
}

int SpecPtr_impl::UpdatePointers_NewObj(taBase* old_ptr, taBase* new_ptr) {
  if (!old_ptr || GetSpec() != old_ptr) return 0;
  if (IsChildOf(old_ptr)) return 0;   // this pointer goes with the old object
  // Guards the cast below. A null new_ptr passes and clears the pointer.
  if (new_ptr && !new_ptr->InheritsFrom(BaseSpec::StatTypeDef())) return 0;
  SetSpec(static_cast<BaseSpec*>(new_ptr));
  return 1;
}

taBase* SpecPtr_impl::FindSamePathNew(taBase* old_targ, taBase* old_par, taBase* new_par) {
  if (!old_targ || !old_par || !new_par || !old_targ->IsChildOf(old_par)) return nullptr;
  MemberDef* md = nullptr;
  // The path is taken relative to old_par and followed from new_par, so a target outside old_par
  // has no counterpart and gave null above.
  taBase* r = new_par->FindFromPath(old_targ->GetPath(old_par), md);
  if (r && md && !md->type->IsClass()) return nullptr;   // a value member, not an object
  return r;
}

taBase* SpecPtr_impl::UpdatePointers_NewPar_FindNew(taBase* old_targ, taBase* old_par, taBase* new_par) {
  taBase* rval = FindSamePathNew(old_targ, old_par, new_par);
  if (!old_targ || !old_targ->InheritsFrom(BaseSpec::StatTypeDef()) || !old_targ->GetOwner()) return rval;
  // The same path can hold a different spec in the new parent, so the name must agree as well;
  // otherwise the group is searched by name, and a clone is the last resort.
  if (rval && rval->GetName() == old_targ->GetName()) return rval;
  BaseSpec_Group* gp = GetSpecGroup();
  if (!gp) return rval;
  taString nm = old_targ->GetName();
  if (BaseSpec* found = gp->FindSpecName(nm)) return found;
  BaseSpec* cl = static_cast<BaseSpec*>(old_targ->Clone());
  if (!cl) return rval;
  gp->Add(cl);
  // With the old name on the copy, the next pointer to the same spec finds it through FindSpecName
  // instead of cloning it again.
  cl->SetName(nm);
  cl->SigEmitUpdated();
  taMisc::Info("Note: copied Spec:", nm, "into .specs on new network because it was not otherwise found");
  return cl;
}
