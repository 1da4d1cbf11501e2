/*
 * Keeps a tree of parameter objects in step, so that a child spec takes its parent's value for
 * inheritable members it has not marked as its own. An edit arrives through UpdateAfterEdit_impl,
 * which bumps the owning network's state_gen and calls UpdateSpec; that pulls members from the
 * parent, then updates sub-specs, then the children, which repeat the same steps. The `unique`
 * list decides which members are left alone. Defaults and SetParam write values first and then
 * start the same update. Finding and making child specs is left to the `children` group.
 */
#include "BaseSpec.h"
#include "Network.h"
#include "SpecMemberBase.h"
#include "SpecPtr_impl.h"
#include "taArray_impl.h"
#include "taMisc.h"
#include "taSigLink.h"
#include "taSmartRef.h"
#include "TypeRegRef.h"

bool BaseSpec::nw_itm_def_arg = false;

TA_TYPE_REG(BaseSpec, taNBase, "  base specification class",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND ") {
  reg.Member(&BaseSpec::desc, "desc", "EDIT_DIALOG NO_INHERIT", " Description of what this variable is for");
  reg.Member(&BaseSpec::unique, "unique", "HIDDEN", " string list of unique members");
  reg.Member(&BaseSpec::min_obj_type, "min_obj_type", "READ_ONLY HIDDEN NO_SAVE TYPE_taBase",
             " mimimal object type required for spec");
  reg.Member(&BaseSpec::children, "children", "NO_INHERIT IN_GPMENU DIFF_LAST",
             " sub-specs descending from this one and inheriting values");

  reg.Method(&BaseSpec::SpecInheritsFrom, "SpecInheritsFrom", "",
             " returns true if this spec is the spec, or is one of its children", {"spec"});
  reg.Method(&BaseSpec::FindParent, "FindParent", "MENU USE_RVAL MENU_ON_Actions",
             " Find the parent spec of this one");
  reg.Method(static_cast<void (BaseSpec::*)(const taString&, bool)>(&BaseSpec::SetUnique), "SetUnique", "",
             " set inherit bit", {"memb", "on"});
  reg.Method(&BaseSpec::SetUnique_Idx, "SetUnique_Idx", "", " set inherit bit", {"memb_no", "on"});
  reg.Method(static_cast<bool (BaseSpec::*)(const taString&) const>(&BaseSpec::GetUnique), "GetUnique", "",
             " check inherit bit", {"memb"});
  reg.Method(&BaseSpec::GetUnique_Idx, "GetUnique_Idx", "", " check inherit bit", {"memb_no"});
  reg.Method(&BaseSpec::UpdateMember, "UpdateMember", "", " copy member from given parent", {"par", "memb_no"});
  reg.Method(&BaseSpec::UpdateSpec, "UpdateSpec", "", " update values from parent, and update children");
  reg.Method(&BaseSpec::UpdateChildren, "UpdateChildren", "", " update any children");
  reg.Method(&BaseSpec::UpdateSubSpecs, "UpdateSubSpecs", "", " update any subspec objects (overload me)");
  reg.Method(&BaseSpec::NewChild, "NewChild", "BUTTON TYPE_ON_children.el_base NO_SAVE_ARG_VAL CAT_Modify",
             " create a new child spec that inherits from this one but can have its own unique parameters",
             {"child_type"});
  reg.Method(&BaseSpec::CheckType, "CheckType", "",
             " checks typedef type, issues error and returns false if not sufficient", {"td"});
  reg.Method(&BaseSpec::CheckObjectType, "CheckObjectType", "",
             " checks object type, issues error and returns false if not sufficient", {"obj"});
  RegRefMethod(reg, &BaseSpec::FindMakeChild, "FindMakeChild", "",
               " find a child spec of given name, and if not, make it (if nm is not found and alt_nm != NULL, "
               "it is searched for; nw_itm: it was made)",
               {"nm", "td", "nw_itm", "alt_nm"}, {"NULL", "false", "\"\""});
  reg.Method(&BaseSpec::RemoveChild, "RemoveChild", "", " remove a child based on name or type", {"nm", "td"},
             {"NULL"});
  reg.Method(&BaseSpec::Defaults, "Defaults", "BUTTON CONFIRM CAT_ObjectMgmt",
             " restore specs to their default original parameter values, for parameters that have a strong "
             "default value -- WARNING: you will lose any unique parameters for anything that has a strong "
             "default value");
  reg.Method(&BaseSpec::WhereUsed, "WhereUsed", "BUTTON USE_RVAL", " returns a list of objects where this spec is used");
  reg.Method(&BaseSpec::SetParam, "SetParam", "DYN1",
             " Set parameter at given path to given value, for all the specs within this group, and all the "
             "child specs underneath these specs",
             {"param_path", "value"});
}

namespace {
taString TypeName(const TypeDef* td) { return td ? td->name : taString("NULL"); }
}  // namespace

void BaseSpec::Initialize() { min_obj_type = taBase::StatTypeDef(); }

void BaseSpec::Copy_(const BaseSpec& cp) {
  desc = cp.desc;
  unique = cp.unique;
  children = cp.children;
  // Set again after the group is assigned, so that el_typ is this object's own type whatever the
  // assignment did to it.
  children.SetBaseType(GetTypeDef());
}

void BaseSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(GetTypeDef());
  // During a load the parent's members may not have been read yet, so nothing is pulled here.
  if (taMisc::is_loading) return;
  // a spec cloned while its parent is being copied already holds what it inherits, and the
  // parent's own members are not all copied yet: pulling now would undo the copy
  BaseSpec* par = FindParent();
  if (par && par->HasBaseFlag(COPYING)) return;
  StructUpdate(true);
  UpdateSpec();
  StructUpdate(false);
}

void BaseSpec::CutLinks() {
  children.CutLinks();
  inherited::CutLinks();
}

void BaseSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // what a network keeps from one trial to the next may depend on any spec setting
  if (Network* net = GetMyOwner<Network>()) ++net->state_gen;
  // The pull runs after each edit, so a changed member that is not marked unique goes back to the
  // parent's value; MemberUpdateAfterEdit is what sets that mark.
  UpdateSpec();
}

void BaseSpec::MemberUpdateAfterEdit(MemberDef* md, bool edit_dialog) {
  // Only a direct edit of one member marks it unique. Without the mark the next UpdateSpec would
  // overwrite the new value with the parent's.
  if (edit_dialog || !md) return;
  SetUnique(md->name, true);
}

void BaseSpec::CheckChildConfig_impl(bool quiet, bool& ok) {
  inherited::CheckChildConfig_impl(quiet, ok);
  if (!children.CheckConfig(quiet)) ok = false;
}

// ---------------------------------------------------------------- tree

BaseSpec* BaseSpec::FindParent() const { return static_cast<BaseSpec*>(GetOwner(BaseSpec::StatTypeDef())); }

bool BaseSpec::SpecInheritsFrom(BaseSpec* spec) const {
  if (spec == this) return true;
  if (!spec) return false;
  return spec->children.FindLeafEl(this) >= 0;
}

BaseSpec* BaseSpec::NewChild(TypeDef* child_type) {
  // a child inherits this spec's values, so it is of this spec's kind (null: this very type)
  if (TestError(child_type && !child_type->InheritsFrom(GetTypeDef()), "NewChild", "child type:",
                child_type ? child_type->name : taString(), "is not a kind of", GetTypeDef()->name))
    return nullptr;
  BaseSpec* rval = children.New(1, child_type, "(default name)");
  if (rval) rval->UpdateSpec();
  return rval;
}

BaseSpec* BaseSpec::FindMakeChild(const taString& nm, TypeDef* td, bool& nw_itm, const taString& alt_nm) {
  // el_typ was set to this spec's own type by SetBaseType, so a child made without a type matches
  // its parent.
  if (!td) td = children.el_typ;
  return children.FindMakeSpec(nm, td, nw_itm, alt_nm);
}


bool BaseSpec::RemoveChild(const taString& nm, TypeDef* td) {
  if (!td) td = children.el_typ;
  return children.RemoveSpec(nm, td);
}

taBase* BaseSpec::Elem(const Variant& idx) const {
  if (idx.isStringType()) return children.FindName(idx.toString());
  return children.SafeEl(idx.toInt());
}

taBase* BaseSpec::ChooseNew(taBase* origin, const taString& choice_text) {
  if (!origin || !origin->InheritsFrom(SpecPtr_impl::StatTypeDef())) return nullptr;
  SpecPtr_impl* sp = static_cast<SpecPtr_impl*>(origin);
  BaseSpec_Group* gp = sp->GetSpecGroup();
  if (!gp || !sp->type) return nullptr;
  return gp->New(1, sp->type, "(default name)");
}

// ---------------------------------------------------------------- unique flags

void BaseSpec::SetUnique(const taString& memb_nm, bool on) {
  MemberDef* md = FindMemberName(memb_nm);
  if (TestError(!md, "SetUnique", "Member named:", memb_nm, "not found")) return;
  SetUnique(GetTypeDef()->FindMemberIdx(md), on);
}

void BaseSpec::SetUnique(int memb_no, bool on) {
  // BaseSpec's own members are never inherited, so a mark on them would have no effect and is
  // silently dropped. If BaseSpec had 10 members, numbers 0 to 9 would be ignored and 10 would be
  // the first that can be marked.
  if (memb_no < BaseSpec::StatTypeDef()->MemberCount()) return;
  MemberDef* md = GetTypeDef()->Member(memb_no);
  if (TestError(!md, "SetUnique", "Member number:", taString(memb_no), "not found")) return;
  if (on) {
    unique.AddUnique(md->name);
  } else {
    // A list that was loaded or copied may hold a name twice, and a single removal would leave the
    // member unique.
    while (unique.RemoveEl(md->name)) {}
  }
}

// The list is asked directly, so a name that is no member gives false without the error that the
// numbered form reports.
bool BaseSpec::GetUnique(const taString& memb_nm) const { return unique.FindEl(memb_nm) >= 0; }

bool BaseSpec::GetUnique(int memb_no) const {
  if (memb_no < BaseSpec::StatTypeDef()->MemberCount()) return false;
  MemberDef* md = GetTypeDef()->Member(memb_no);
  if (TestError(!md, "GetUnique", "Member number:", taString(memb_no), "not found")) return false;
  return unique.FindEl(md->name) >= 0;
}

// ---------------------------------------------------------------- inheritance

void BaseSpec::UpdateMember(BaseSpec* par, int memb_no) {
  if (!par) return;
  if (memb_no < BaseSpec::StatTypeDef()->MemberCount()) return;
  TypeDef* ptd = par->GetTypeDef();
  // The parent may be of a base type with fewer members: with 15 there and 18 here, numbers 15 to
  // 17 have no source.
  if (memb_no >= ptd->MemberCount()) return;
  MemberDef* md = GetTypeDef()->Member(memb_no);
  // Equal numbers are not enough, because two types derived from one base can each have a
  // different member at the same number. The same MemberDef on both sides proves that both specs
  // hold the same member, so the copy cannot mix types.
  if (!md || md != ptd->Member(memb_no)) return;
  if (GetUnique(memb_no)) return;
  // These options are given where a member is registered and keep it out of inheritance whatever
  // the unique list says.
  if (md->HasOption("READ_ONLY") || md->HasOption("HIDDEN") || md->HasOption("NO_INHERIT")) return;
  if (md->is_static) return;
  // The container is brought to the parent's length before the copy: with 5 elements here and 3 in
  // the parent, the last 2 go, so no leftovers trail the copied ones.
  if (md->type->IsList()) {
    static_cast<taList_impl*>(md->GetOff(this))->SetSize(static_cast<taList_impl*>(md->GetOff(par))->size);
  } else if (md->type->IsArray()) {
    static_cast<taArray_impl*>(md->GetOff(this))->SetSize(static_cast<taArray_impl*>(md->GetOff(par))->size);
  }
  MemberCopyFrom(memb_no, par);
}

void BaseSpec::UpdateSpec() {
  if (BaseSpec* par = FindParent()) {
    int n = GetTypeDef()->MemberCount();
    for (int i = BaseSpec::StatTypeDef()->MemberCount(); i < n; ++i) UpdateMember(par, i);
  }
  // Sub-specs and children read from this spec, so its own members must be settled first. If the
  // root changes from 0.1 to 0.2, its child copies 0.2 before the grandchild copies from that
  // child.
  UpdateSubSpecs();
  UpdateChildren();
}

void BaseSpec::UpdateChildren() {
  // Calling UpdateAfterEdit rather than UpdateSpec gives a child the full treatment of an edit,
  // and the child then passes its values further down.
  FOREACH_LEAF(BaseSpec, kid, children) kid->UpdateAfterEdit();
}

// ---------------------------------------------------------------- defaults and parameters

void BaseSpec::Defaults() {
  // nested records first, then this spec's own strong values
  DefaultsMembers();
  Defaults_impl();
  // The update pulls from the parent again, so a member not marked unique ends with the parent's
  // value: with 0.1 as the default and 0.3 in the parent, it ends at 0.3.
  UpdateAfterEdit();
}

void BaseSpec::DefaultsMembers() {
  TypeDef* td = GetTypeDef();
  TypeDef* bs_td = BaseSpec::StatTypeDef();
  TypeDef* sm_td = SpecMemberBase::StatTypeDef();
  // Starting past BaseSpec's own members keeps this loop away from the `children` group.
  for (int i = bs_td->MemberCount(); i < td->MemberCount(); ++i) {
    MemberDef* md = td->Member(i);
    if (md->is_static || !md->type->IsClass()) continue;
    if (md->type->InheritsFrom(bs_td)) static_cast<BaseSpec*>(md->GetOff(this))->Defaults();
    if (md->type->InheritsFrom(sm_td)) static_cast<SpecMemberBase*>(md->GetOff(this))->Defaults();
  }
}

void BaseSpec::SetParam(const taString& param_path, const taString& value) {
  // the path comes from program text: resolve it through the type, never write on a miss
  MemberPath mp = GetTypeDef()->FindMemberPathStatic(param_path);
  if (TestError(!mp.valid(), "SetParam", "parameter path:", param_path, "does not name a member of type:",
                GetTypeDef()->name))
    return;
  // A refused value returns before the update, so neither the children nor the network's state_gen
  // are touched.
  if (TestError(!mp.md->type->SetValStr(value, mp.GetAddr(this)), "SetParam", "value:", value,
                "is not valid for parameter:", param_path, "in spec:", GetName()))
    return;
  UpdateAfterEdit();
  // Inheritance does not reach a child that has this member marked unique, so the value is also
  // written to the children outright. Passing BaseSpec's type lets every child through the group's
  // type filter.
  children.SetParam(BaseSpec::StatTypeDef(), param_path, value);
}

taString BaseSpec::WhereUsed() {
  taString rval;
  taSigLink* dl = sig_link();
  if (!dl) return rval;
  taSigLinkItr itr;
  while (taSmartRef* ref = itr.NextEl<taSmartRef>(dl)) {
    taBase* ptr = ref->GetOwner();
    // Only references held by a spec pointer count as use. The path listed is that of the
    // pointer's owner, so an owner with two pointers to this spec appears twice.
    if (!ptr || !ptr->InheritsFrom(SpecPtr_impl::StatTypeDef())) continue;
    taBase* holder = ptr->GetOwner();
    if (!holder) continue;
    rval += holder->GetPathNames() + "\n";
  }
  return rval;
}

// ---------------------------------------------------------------- type checks

bool BaseSpec::CheckType_impl(TypeDef* td) {
  // Specs pass whatever min_obj_type says, and a null min_obj_type accepts everything. td must not
  // be null; CheckType tests that first.
  return td->InheritsFrom(BaseSpec::StatTypeDef()) || !min_obj_type || td->InheritsFrom(min_obj_type);
}

// Answers without a warning, so a group search can try one spec after another with it. obj must
// not be null.
bool BaseSpec::CheckObjectType_impl(taBase* obj) {
  return obj->InheritsFrom(BaseSpec::StatTypeDef()) || !min_obj_type || obj->InheritsFrom(min_obj_type);
}

bool BaseSpec::CheckType(TypeDef* td) {
  if (TestWarning(!td, "CheckType", "type is null, should be at least:", TypeName(min_obj_type))) return false;
  if (CheckType_impl(td)) return true;
  TestWarning(true, "CheckType", "incorrect type:", td->name, "should be at least:", TypeName(min_obj_type));
  return false;
}

bool BaseSpec::CheckObjectType(taBase* obj) {
  if (TestWarning(!obj, "CheckObjectType", "object is null", "should be at least:", TypeName(min_obj_type)))
    return false;
  if (CheckObjectType_impl(obj)) return true;
  TestWarning(true, "CheckObjectType", "incorrect type of obj:", obj->GetTypeDef()->name, "should be at least:",
              TypeName(min_obj_type));
  return false;
}
